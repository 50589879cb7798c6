// The platform seam for the running program itself: where its executable lives, its
// standard streams, the broken-pipe signal, and the memory limit the reader program sets
// on itself.
#pragma once

#include <cstdint>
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
// fail. A tighter limit it was started under stays. Throws a ConversionError
// (reader_unavailable) when the limit cannot be set. Not done in builds with
// AddressSanitizer, which needs a vast address space; those set its own resident-memory
// limit instead.
void limit_memory_of_this_process(std::uint64_t bytes);

}  // namespace quillmere
