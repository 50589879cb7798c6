// Running programs from tests, through the project's own process seam.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillmere {
class ChildProcess;
}

namespace quillmere::testing {

struct CommandResult {
    int exit_code = -1;  // -1 when the program was ended by a signal
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path working_directory;  // empty: the test's own
    bool standard_output_closed = false;      // started with descriptor 1 closed
    bool standard_output_unread = false;      // a pipe nobody reads: writes to it fail
    std::vector<std::string> environment;     // "NAME=value" set for the program
    std::string standard_input = {};          // what the program reads there, then its end
};

// What starts a program given as argv: the program file and its arguments. A name without
// a folder is looked for on the search path, as a shell would.
struct ProgramCall {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};
ProgramCall program_call(const std::vector<std::string>& argv);

// Runs a program with arguments (no shell), standard input holding options.standard_input,
// and captures its standard output and standard error.
CommandResult run_command(const std::vector<std::string>& argv, const RunOptions& options = {});

// The same, in `working_dir`.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::filesystem::path& working_dir);

// A program left running while the test goes on, to be interrupted by a signal (POSIX;
// Windows throws Unavailable). Killed and waited for when this goes, if it still runs.
class BackgroundProgram {
  public:
    // Starts argv (a program path first) with `environment` ("NAME=value") added to this
    // process's, its output and error output going nowhere.
    BackgroundProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Sends the signal of that name ("SIGTERM").
    void interrupt(const std::string& signal_name);

    struct Ending {
        bool by_signal = false;
        int code = 0;  // exit status, or the signal's number
    };
    Ending wait();
    // Whether it still runs, without waiting.
    bool running();
    // Its process id.
    long long id() const { return pid_; }

  private:
    long long pid_ = -1;
    bool ended_ = false;
    Ending ending_;
};

// Another program that holds a file open, as a word processor keeps the document it has
// open or a program the file it writes, until this goes (or let_go). Windows, through the
// test program hold_file; elsewhere throws Unavailable, as POSIX keeps no file from others.
class FileHeldOpen {
  public:
    enum class Sharing {
        none,     // nobody else may open it
        reading,  // others may read it meanwhile (Word keeps its documents so)
    };
    FileHeldOpen(const std::filesystem::path& path, Sharing sharing);
    ~FileHeldOpen();
    FileHeldOpen(const FileHeldOpen&) = delete;
    FileHeldOpen& operator=(const FileHeldOpen&) = delete;

    // Closes the file, and waits for the program to end.
    void let_go();

  private:
    std::unique_ptr<ChildProcess> holder_;
};

// How a converter interrupted during a save ended.
struct SaveInterruption {
    bool seen = false;          // its temporary file was seen (otherwise it ended first)
    bool hidden = false;        // that file was hidden
    std::string temporary;      // its name
    int exit_code = -1;
};

// Runs `argv` (the converter and its arguments), and interrupts it once a save's temporary
// file (.qm*.tmp) shows in `folder`: "ctrl-c", a Ctrl+C on its console, or "terminate", an
// end from outside (TerminateProcess, as taskkill /f). Windows, through the test program
// interrupt_during_save; elsewhere throws Unavailable (signals interrupt the converter there,
// and its documents are written without a name until they are whole).
SaveInterruption interrupt_during_save(const std::string& how, const std::filesystem::path& folder,
                                       const std::vector<std::string>& argv);

// The signal's number ("SIGHUP": 1); throws Unavailable where there are no signals.
int signal_number(const std::string& name);

// How many processes have `entry` ("NAME=value") in their environment (Linux, from /proc),
// this one aside.
std::size_t processes_with_environment(const std::string& entry);

// How many processes that `parent` started run the program of that file name (Linux,
// from /proc): its own children, not theirs (such as a sanitizer's helper process).
std::size_t children_running(long long parent, const std::string& program_file_name);

// Kills those processes (SIGKILL).
void kill_processes_with_environment(const std::string& entry);

// Sends those processes the signal of that name ("SIGSTOP").
void signal_processes_with_environment(const std::string& entry, const std::string& signal_name);

// Sends this process SIGCONT, as after it was stopped and continued (POSIX; Windows throws
// Unavailable).
void continue_this_process();

// `argv` run under a limit of `bytes` of address space, as `ulimit -v` sets it (POSIX,
// through prlimit; Windows throws Unavailable).
std::vector<std::string> with_address_space_limit(std::vector<std::string> argv,
                                                  std::uint64_t bytes);

// `argv` run as a user of its own, whom no other process on the machine runs as, allowed
// at most `processes` processes and threads at once (RLIMIT_NPROC, which holds for every
// user but root). POSIX, when the tests run as root (setpriv); elsewhere throws Unavailable.
// The files such a program uses must be open to every user (open_to_every_user).
std::vector<std::string> as_user_with_process_limit(std::vector<std::string> argv, int processes);

// Lets every user read and write `folder` and everything in it.
void open_to_every_user(const std::filesystem::path& folder);

// `argv` run where /proc is not mounted, as in some chroots and sandboxes: in a mount
// namespace of its own with an empty folder over /proc (Linux, as root, through unshare;
// elsewhere throws Unavailable).
std::vector<std::string> without_proc(std::vector<std::string> argv);

// `argv` run where the PDF engine's encoding data (poppler-data, in /usr/share/poppler) is
// not installed: in a mount namespace of its own with an empty folder over it (Linux, as
// root, through unshare; elsewhere throws Unavailable).
std::vector<std::string> without_encoding_data(std::vector<std::string> argv);

// `argv` run on one processor core only, one of those this process may use (Linux, through
// taskset; elsewhere throws Unavailable).
std::vector<std::string> on_one_core(std::vector<std::string> argv);

// `entry` ("NAME=value") set in this process's environment while this lives, for the
// processes it starts meanwhile.
class EnvironmentEntry {
  public:
    explicit EnvironmentEntry(const std::string& entry);
    ~EnvironmentEntry();
    EnvironmentEntry(const EnvironmentEntry&) = delete;
    EnvironmentEntry& operator=(const EnvironmentEntry&) = delete;

  private:
    std::string name_;
};

// `argv` run with at most `files` open files, hard limit and soft (POSIX, through prlimit;
// Windows throws Unavailable).
std::vector<std::string> with_open_file_limit(std::vector<std::string> argv, int files);

// Writes a program at `path` that prints `message` on its standard error and exits with
// `status` at once, as one whose libraries are missing does (a shell script; Windows throws
// Unavailable).
void write_failing_program(const std::filesystem::path& path, const std::string& message,
                           int status);

// Whether the tests run as root (POSIX), who may write anything; never on Windows.
bool running_as_root();

// `argv` run as the unprivileged user "nobody" when this process is root (through setpriv),
// otherwise unchanged. Files the test makes for such a program must be nobody's.
std::vector<std::string> as_unprivileged_user(std::vector<std::string> argv);

// Whether as_unprivileged_user switches users here: the tests run as root, and the user
// nobody exists and may run programs.
bool can_switch_to_unprivileged_user();

// Gives `path` (and, for a folder, everything inside it) to the user "nobody", when
// as_unprivileged_user switches to that user.
void give_to_unprivileged_user(const std::filesystem::path& path);

}  // namespace quillmere::testing
