// Starting a program with its output on pipes, waiting for what it writes, and how it
// ended: posix_spawn and poll, or CreateProcessW and anonymous pipes on Windows.
#include "conversion/platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one child program and captures what it writes, in two implementations of the same class
// chosen by _WIN32. The constructor makes the pipes, starts the child and lets go of this
// process's writing ends, because a pipe reports its end only when no writer is left.
// wait_for_output then appends what arrives to the caller's strings until both pipes have ended or
// the deadline passes. wait collects the ending once and keeps it; from then on ended_ keeps stop
// and the destructor away from the process.
extern char** environ;
#endif

namespace quillmere {

#ifdef _WIN32

// The child's process and our ends of its output pipes, closed when this goes.
struct ChildProcess::Handles {
    PROCESS_INFORMATION process{};
    HANDLE out = nullptr;
    HANDLE err = nullptr;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles();
};

namespace {

// Puts one argument in quotes so that the child's parser gives it back unchanged, even when it is
// empty or holds spaces.
std::wstring quote_argument(const std::wstring& argument) {
    // The quoting rules of CommandLineToArgvW: backslashes double before a quote.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are counted until the next character shows what they mean. Before a quote, n
        // of them become 2n + 1, the last one escaping the quote; before anything else they stay
        // as they are. One backslash and a quote thus become three backslashes and a quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Trailing backslashes end up before the closing quote and would escape it unless doubled.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

[[noreturn]] void fail_start(DWORD error) {
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "Cannot start a program");
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_write = nullptr;
    HANDLE err_write = nullptr;
    if (!CreatePipe(&handles_->out, &out_write, &inherit, 0))
        fail_start(GetLastError());
    if (!CreatePipe(&handles_->err, &err_write, &inherit, 0)) {
        // Saved first, since CloseHandle may replace the thread's last error.
        const DWORD error = GetLastError();
        CloseHandle(out_write);
        fail_start(error);
    }
    // CreatePipe made both ends inheritable. If the child held a copy of a reading end, its writes
    // would go on succeeding after close_output.
    SetHandleInformation(handles_->out, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(handles_->err, HANDLE_FLAG_INHERIT, 0);
    std::wstring command_line = quote_argument(program.wstring());
    for (const std::string& argument : arguments) {
        // Arguments are taken as UTF-8: a path built from char8_t text converts them to UTF-16
        // whatever the system's code page.
        const std::u8string utf8(argument.begin(), argument.end());
        command_line += L" " + quote_argument(std::filesystem::path(utf8).wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = options.standard_output_closed ? nullptr : out_write;
    startup.hStdError = err_write;
    // The TRUE turns on handle inheritance, without which the pipe ends would not reach the child.
    // The command line is passed as a writable buffer because CreateProcessW may change it.
    const BOOL started = CreateProcessW(
        program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
        options.working_directory.empty() ? nullptr : options.working_directory.c_str(), &startup,
        &handles_->process);
    const DWORD error = GetLastError();
    // Our copies of the writing ends are closed whether or not the start succeeded; with one still
    // open, PeekNamedPipe would go on succeeding after the child had ended.
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (!started)
        fail_start(error);
}

ChildProcess::~ChildProcess() {
    if (!ended_ && handles_->process.hProcess != nullptr) {
        // Stopping comes first because wait has no deadline and would otherwise last as long as
        // the child runs.
        stop();
        wait();
    }
}

ChildProcess::Handles::~Handles() {
    for (HANDLE handle : {out, err, process.hProcess, process.hThread}) {
        if (handle != nullptr)
            CloseHandle(handle);
    }
}

void ChildProcess::close_output() {
    // Nulling the member while closing it makes a second call harmless and keeps ~Handles from
    // closing the handle twice.
    if (handles_->out != nullptr)
        CloseHandle(std::exchange(handles_->out, nullptr));
}

// Each round looks at both pipes before judging: output comes before the end, and the end before
// the deadline. Data already waiting is therefore returned even when the deadline has passed.
ChildProcess::Wait ChildProcess::wait_for_output(Clock::time_point deadline, std::string& out,
                                                 std::string& err) {
    // Anonymous pipes have no waitable read on Windows: look at both every few milliseconds.
    for (;;) {
        bool open = false;
        bool got = false;
        for (auto [pipe, target] :
             {std::pair{handles_->out, &out}, std::pair{handles_->err, &err}}) {
            if (pipe == nullptr)
                continue;
            DWORD available = 0;
            if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
                continue;  // closed by the child
            open = true;
            if (available == 0)
                continue;
            char buffer[65536];
            DWORD read = 0;
            // Asking for no more than the peek reported keeps ReadFile from blocking; what exceeds
            // the buffer is left for the next call.
            if (ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) &&
                read > 0) {
                target->append(buffer, read);
                got = true;
            }
        }
        if (got)
            return Wait::output;
        if (!open)
            return Wait::finished;
        if (Clock::now() >= deadline)
            return Wait::timed_out;
        Sleep(5);
    }
}

void ChildProcess::stop() {
    if (!ended_)
        TerminateProcess(handles_->process.hProcess, 1);
}

ChildProcess::Ending ChildProcess::wait() {
    if (!ended_) {
        WaitForSingleObject(handles_->process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(handles_->process.hProcess, &code);
        // Crashes end with an NTSTATUS code such as 0xC0000005.
        ending_ = Ending{(code & 0xC0000000U) == 0xC0000000U, static_cast<int>(code)};
        ended_ = true;
    }
    return ending_;
}

#else

// The child's process id and our ends of its output pipes, closed when this goes.
struct ChildProcess::Handles {
    // Here -1 stands for "none", since 0 is a valid descriptor.
    pid_t pid = -1;
    int out = -1;
    int err = -1;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        for (const int fd : {out, err}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

namespace {

// Takes the error number as an argument because the callers get it differently: pipe2 leaves it in
// errno, posix_spawn returns it.
[[noreturn]] void fail_start(int error) {
    throw std::system_error(error, std::generic_category(), "Cannot start a program");
}

// Both ends of a pipe, each closed when this goes unless taken.
struct Pipe {
    int read = -1;
    int write = -1;

    Pipe() {
        int ends[2];
        // Close-on-exec keeps these descriptors out of every program started by this process. The
        // child keeps only the copies that SpawnActions makes with dup2, which do not carry the
        // flag.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            fail_start(errno);
        read = ends[0];
        write = ends[1];
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        for (const int fd : {read, write}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

// What the child starts with: standard input empty, output and error on the pipes.
class SpawnActions {
  public:
    // The actions are carried out in the child, in the order they are added here, before the
    // program is loaded.
    SpawnActions(const Pipe& out, const Pipe& err, const ChildOptions& options) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        if (options.standard_output_closed) {
            // With no writer left once the constructor is done, our reading end of this pipe
            // reports its end at the first read.
            posix_spawn_file_actions_addclose(&actions_, 1);
        } else {
            posix_spawn_file_actions_adddup2(&actions_, out.write, 1);
        }
        posix_spawn_file_actions_adddup2(&actions_, err.write, 2);
        // The directory changes before the program is executed, so a relative program path is
        // looked up in the new directory.
        if (!options.working_directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions_, options.working_directory.c_str());
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }

    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
    Pipe out;
    Pipe err;
    // posix_spawn wants pointers to writable strings. They point into argv_storage, which must not
    // change between here and the call.
    std::vector<std::string> argv_storage{program.string()};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argv_storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The temporary SpawnActions lives until the end of this full expression, and so until
    // posix_spawn has returned.
    const int error =
        ::posix_spawn(&handles_->pid, program.c_str(), SpawnActions(out, err, options).get(),
                      nullptr, argv.data(), environ);
    if (error != 0)
        fail_start(error);
    // Taking the reading ends leaves -1 behind, so the Pipe destructors close just the writing
    // ends. If one stayed open here, read would never return 0.
    handles_->out = std::exchange(out.read, -1);
    handles_->err = std::exchange(err.read, -1);
}

ChildProcess::~ChildProcess() {
    if (!ended_) {
        stop();
        wait();
    }
}

void ChildProcess::close_output() {
    if (handles_->out >= 0)
        ::close(std::exchange(handles_->out, -1));
}

ChildProcess::Wait ChildProcess::wait_for_output(Clock::time_point deadline, std::string& out,
                                                 std::string& err) {
    for (;;) {
        // poll skips negative descriptors and reports no events for them, so a closed pipe can
        // keep its place in the array.
        pollfd fds[2] = {{handles_->out, POLLIN, 0}, {handles_->err, POLLIN, 0}};
        if (handles_->out < 0 && handles_->err < 0)
            return Wait::finished;
        // Rounded up so that a remainder below one millisecond still counts: 0.3 ms becomes 1, not
        // 0, which would end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::timed_out;
        // The cap keeps a distant deadline within an int. With 150 seconds left and a silent
        // child, the loop polls for 60, 60 and then 30 seconds.
        const int ready =
            ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "Cannot read from a program");
        }
        if (ready == 0)
            continue;
        bool got = false;
        for (auto [fd, target] :
             {std::pair{&handles_->out, &out}, std::pair{&handles_->err, &err}}) {
            // A hang-up or error counts as an event too; the read below tells remaining data from
            // the end of the pipe.
            const short events = fd == &handles_->out ? fds[0].revents : fds[1].revents;
            if (*fd < 0 || events == 0)
                continue;
            char buffer[65536];
            const ssize_t read = ::read(*fd, buffer, sizeof buffer);
            if (read > 0) {
                target->append(buffer, static_cast<std::size_t>(read));
                got = true;
            } else if (read == 0 || errno != EINTR) {
                ::close(*fd);
                *fd = -1;
            }
        }
        // If a pipe only closed, the loop goes round again: it returns finished when both are gone
        // and otherwise waits for the other.
        if (got)
            return Wait::output;
    }
}

void ChildProcess::stop() {
    // Until waitpid has collected the child, its process id cannot be given to another process;
    // after that, a signal could hit a stranger.
    if (!ended_ && handles_->pid > 0)
        ::kill(handles_->pid, SIGKILL);
}

ChildProcess::Ending ChildProcess::wait() {
    if (!ended_) {
        int status = 0;
        while (::waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by stop gives {true, 9}, the number of SIGKILL; one that returns 3 from
        // main gives {false, 3}.
        ending_ = WIFSIGNALED(status) ? Ending{true, WTERMSIG(status)}
                                      : Ending{false, WEXITSTATUS(status)};
        ended_ = true;
    }
    return ending_;
}

#endif

}  // namespace quillmere
