// The platform seam for running another program: start it with its output and error
// output on pipes, wait for output until a deadline, stop it, and learn how it ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// How a child process starts, where it differs from this process.
struct ChildOptions {
    std::filesystem::path working_directory;  // empty: this process's own
    bool standard_output_closed = false;      // descriptor 1 closed, nothing captured
};

class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts `program` with `arguments` (not including the program itself), standard input
    // empty, standard output and error captured. Throws std::system_error when it cannot
    // be started.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options = {});
    // Stops the child if it still runs, and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    enum class Wait { output, finished, timed_out };

    // Waits until the child writes something (appended to `out` or `err`), has closed both
    // its outputs, or `deadline` passes. Throws std::system_error when its outputs cannot
    // be read.
    Wait wait_for_output(Clock::time_point deadline, std::string& out, std::string& err);

    // Stops reading the child's standard output: its writes there fail from now on.
    void close_output();

    void stop();

    struct Ending {
        bool by_signal = false;  // ended by a signal (POSIX) or terminated (Windows)
        int code = 0;            // exit code, or the signal's number
    };
    // Waits for the child to end.
    Ending wait();

  private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    bool ended_ = false;
    Ending ending_;
};

}  // namespace quillmere
