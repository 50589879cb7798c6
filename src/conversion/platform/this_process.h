// The platform seam for the running program itself: where its executable lives, its
// standard streams, the broken-pipe signal, the memory limit the reader program sets on
// itself and the memory its heap holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// Which of the standard streams were closed when the program started.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens the null device on each of standard input, output and error that is closed (on
// Windows, that leads nowhere, as in a program without a console), so that no file the
// program opens later can take its place. Called first thing by every program.
ClosedStandardStreams open_null_device_on_closed_standard_streams();

// Makes writing to a closed pipe an ordinary write error instead of the end of the process.
void ignore_broken_pipe_signal();

// Reads what has come on standard input, at least one byte unless it has ended, appending
// it to `into`; POSIX: descriptors sent along with it (ChildProcess::write_input) are
// appended to `descriptors`, now open in this process. Returns the number of bytes read, 0
// at the end of the input.
std::size_t read_standard_input(std::string& into, std::vector<int>& descriptors);

// Gives the memory this process has freed back to the system where the allocator keeps it
// (glibc), so that a process that stays on between tasks holds only what it uses.
void return_free_memory();

// The memory this process holds in its heap now, for telling what some work left held: the
// growth of this across it, in a process that does nothing else meanwhile. glibc: the bytes
// its allocator has handed out and not had back (mallinfo2), in its arenas and in blocks
// mapped for themselves. Windows: the process's committed private memory, which its memory
// budget counts too; the heap commits memory in steps, so a little work may show as none or
// as a step, while a large block is committed for itself and shows as it is. Under
// AddressSanitizer, whose allocator serves every allocation: what it has handed out. 0
// where the system cannot say.
std::uint64_t heap_in_use();

// Keeps how this program was started (argv[0], and the working directory then), so that
// its executable can be found where the system does not say where it is (POSIX without
// /proc). Called by the programs' entry point; Windows: nothing.
void remember_invocation(const char* program_name);

// Where this program's own executable lives, if the platform says: /proc/self/exe on
// Linux, or else argv[0] as given from the working directory at the start, or as found on
// the search path.
std::optional<std::filesystem::path> own_executable_directory();

// The folder of data named `name` that the programs' installation ships beside them, in
// share/<name> beside the folder of the programs (Windows, in the build tree as installed);
// none where the system's packages provide such data instead (POSIX).
std::optional<std::filesystem::path> shipped_data_folder(std::string_view name);

// Whether /proc is there to tell this process about itself (Linux; Windows: never), as some
// chroots and sandboxes have it not.
bool process_file_system_mounted();

// How much more address space this process may take under the limit it runs under
// (`ulimit -v`); none when no such limit holds (and always on Windows).
std::optional<std::uint64_t> address_space_left();

// Holds this process to `bytes` more memory than it uses now; beyond that, allocations
// fail. A tighter limit it was started under stays. Throws a SystemFailure (limit_memory)
// when the limit cannot be set. Not done in builds with
// AddressSanitizer, which needs a vast address space; those set its own resident-memory
// limit instead.
void limit_memory_of_this_process(std::uint64_t bytes);

// The memory this process uses now, as that limit counts it (Linux: its address space;
// Windows: the memory committed to it), less what its allocator holds free to hand out
// again (glibc), which a freed picture may leave behind; 0 where the system does not say.
std::uint64_t memory_in_use_of_this_process();

// While this lives, what this process writes to its standard error (the messages libraries
// print there) is kept instead of shown; text() gives what came so far.
class StandardErrorCapture {
  public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() const;

  private:
    int saved_ = -1;        // the standard error to put back
    std::FILE* kept_ = nullptr;  // where it goes meanwhile
};

// A file of this process's own, without a name where the system allows it, that goes when
// this does (or, however the program ends, when its last handle closes: Linux, Windows):
// room on disk for bytes that need not stay in memory. Bytes are appended and read back by
// where they begin.
class ScratchFile {
  public:
    // A new empty file in the system's temporary folder; none when it cannot be made.
    static std::optional<ScratchFile> create();
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&&) = delete;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Appends `bytes` and returns where they begin; none when they cannot be written (a full
    // disk), the file then being as long as before.
    std::optional<std::uint64_t> append(std::string_view bytes);
    // Writes `bytes` at `offset` (at most the file's size), over what is there; false when
    // they cannot be written. They may wait in a buffer, whose failure to be written fails a
    // later write or read.
    bool write_at(std::uint64_t offset, std::string_view bytes);
    // The bytes written so far: the end of the furthest write.
    std::uint64_t size() const { return size_; }
    // The `length` bytes that begin at `offset`. Throws a std::runtime_error when they cannot
    // be read back.
    std::string read(std::uint64_t offset, std::size_t length) const;

  private:
    explicit ScratchFile(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    std::uint64_t size_ = 0;
};

// Raises this process's limit of open files as far as the system lets it (POSIX: the soft
// limit to the hard one), and returns the limit now in force (Windows: none to speak of).
std::size_t raise_open_file_limit();

// How many files this process holds open now (POSIX: its open descriptors; Windows: 0, as
// no limit holds them there).
std::size_t open_files_in_use();

// The processor cores this process may use, at least 1: those of its affinity mask, or
// fewer where a processor quota holds it to less (Linux: the cgroup's cpu.max, or
// cpu.cfs_quota_us over cpu.cfs_period_us, of its own cgroup and those above it; Windows:
// the CPU rate limit of a job it runs in), a part of a core counting as a core. A container
// given one CPU, or a program started under `taskset -c 0`, gets 1 however many cores the
// machine has.
std::size_t usable_processor_cores();

// How many times this process has been continued after it was stopped (SIGCONT, as after
// Ctrl-Z and `fg`); a clock that runs while the process is stopped can be set back by
// looking at it. Always 0 on Windows, where a console program is not stopped so.
std::uint64_t times_continued();

// This process's id, as its children know their parent.
std::uint64_t this_process_id();

// Ends this process when `parent`, the process that started it, ends, however it ends
// (Linux: PR_SET_PDEATHSIG); when `parent` has ended already, this process ends now.
// Windows: nothing is done here, as the starting process holds its children in a job that
// ends them with it (ChildOptions::ends_with_parent).
void end_with_parent(std::uint64_t parent);

// Holds this process to `seconds` more processor time than it has used so far (RLIMIT_CPU);
// past that the system ends it. A backstop for the budgets that a process above it keeps,
// should that process be gone. Windows: nothing (see end_with_parent).
void limit_processor_time_from_now(std::chrono::seconds seconds);

}  // namespace quillmere
