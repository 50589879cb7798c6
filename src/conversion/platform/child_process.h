// The platform seam for running other programs: start one with its output and error output
// captured (and, when asked, a channel to its standard input and a file handed down to it),
// wait for what one or several of them write until a deadline, stop one, and learn how it
// ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// How a child process starts, where it differs from this process.
struct ChildOptions {
    std::filesystem::path working_directory;  // empty: this process's own
    bool standard_output_closed = false;      // descriptor 1 closed, nothing captured
    bool standard_input_from_parent = false;  // write_input feeds it; otherwise it is empty
    // POSIX: an open descriptor of this process that the child gets as its descriptor 3
    // (-1: none). Not available on Windows, where it must stay -1.
    int passed_descriptor = -1;
    // Variables set for the child ("NAME=value"), beside this process's own environment.
    std::vector<std::string> environment;
    // Windows: the child is ended with this process, however this process ends (a job
    // object that kills its members when the last handle to it closes). POSIX offers no
    // such thing from the parent's side: a child that must not outlive this process asks
    // for it itself (end_with_parent in this_process.h).
    bool ends_with_parent = false;
};

class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts `program` with `arguments` (not including the program itself). Throws a
    // SystemFailure (start_program; a std::system_error) when it cannot be started.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options = {});
    // Stops the child if it still runs, and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    enum class Wait { output, finished, timed_out };

    // What the child has written so far and the caller has not taken away.
    std::string& output() { return out_; }
    std::string& error_output() { return err_; }

    // Whether the child has closed both its outputs (it has ended, or soon will).
    bool outputs_closed() const;

    // Waits until the child writes something (appended to output() or error_output()), has
    // closed both its outputs, or `deadline` passes. Throws a SystemFailure
    // (read_from_program) when its outputs cannot be read.
    Wait wait_for_output(Clock::time_point deadline);

    // The same for several children at once: returns as soon as any of them writes
    // something or has closed both its outputs (`finished`, which it returns at once while
    // such a child is among them), or when `deadline` passes.
    static Wait wait_for_any(std::span<ChildProcess* const> children, Clock::time_point deadline);

    // Writes to the child's standard input (started with standard_input_from_parent).
    // POSIX: `descriptor` (>= 0) goes along with the bytes, as a copy the child receives
    // with them (read_standard_input). Windows cannot pass open files this way: there it is
    // not sent, and the child opens the file by its name. Returns false when the child no
    // longer reads its input.
    bool write_input(std::string_view bytes, int descriptor = -1);
    // Closes the child's standard input: it reads the end of it.
    void close_input();

    // Stops reading the child's standard output: its writes there fail from now on.
    void close_output();

    void stop();

    // The processor time the child has used so far, in user and system mode: what its pages
    // cost, however many others share the cores meanwhile, and nothing while it is stopped.
    // Once it has ended, the last time that was read.
    Clock::duration processor_time();
    // Whether the system keeps children's processor time: POSIX and Windows do, Wine (which
    // gives every process the same few milliseconds) does not.
    static bool processor_times_known();

    struct Ending {
        bool by_signal = false;  // ended by a signal (POSIX) or terminated (Windows)
        int code = 0;            // exit code, or the signal's number

        // Whether it was killed outright (SIGKILL), as the system's out-of-memory killer
        // kills; never on Windows, where nothing tells such an end from others.
        bool killed() const;
    };
    // Waits for the child to end.
    Ending wait();

  private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::string out_;
    std::string err_;
    bool ended_ = false;
    Ending ending_;
    Clock::duration processor_time_{};
};

}  // namespace quillmere
