// The platform seam for the running program itself: where its executable lives, its
// standard streams, the broken-pipe signal, and the memory limit the reader program sets
// on itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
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

// Where this program's own executable lives, if the platform says.
std::optional<std::filesystem::path> own_executable_directory();

// Holds this process to `bytes` more memory than it uses now; beyond that, allocations
// fail. A tighter limit it was started under stays. Throws std::system_error when the
// limit cannot be set. Not done in builds with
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

// Raises this process's limit of open files as far as the system lets it (POSIX: the soft
// limit to the hard one), and returns the limit now in force (Windows: none to speak of).
std::size_t raise_open_file_limit();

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
