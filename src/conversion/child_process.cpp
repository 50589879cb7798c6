/*
 * Runs another program as a child with its output and error streams on pipes, once with the
 * Windows API and once with POSIX calls. The constructor starts the child, the caller repeats
 * wait_for_output until both pipes have closed, and wait then gives how the child ended. That
 * order matters, because wait has no deadline and reads nothing: a child blocked on a full pipe
 * would hold it up for good. stop ends a child early, and the destructor does the same for one not
 * yet waited for. Two free functions concern the calling process itself: one finds its directory,
 * the other caps its memory.
 */
#include "conversion/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "conversion/build_features.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <psapi.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace quillmere {

#ifdef _WIN32

std::optional<std::filesystem::path> own_executable_directory() {
    std::wstring buffer(32768, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that does not fit is cut short and the returned length equals the buffer size, so
    // that case counts as a failure too.
    if (length == 0 || length >= buffer.size())
        return std::nullopt;
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
}

void limit_memory_of_this_process(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    // The job's limit covers everything the process has committed, so what it holds already is
    // added: with 20 MB committed and 100 MB asked for, the limit is 120 MB.
    limit.ProcessMemoryLimit = static_cast<SIZE_T>(counters.PagefileUsage + bytes);
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr &&
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit)) {
        AssignProcessToJobObject(job, GetCurrentProcess());
    }
#else
    static_cast<void>(bytes);
#endif
}

struct ChildProcess::Handles {
    PROCESS_INFORMATION process{};
    HANDLE out = nullptr;
    HANDLE err = nullptr;
};

namespace {

std::wstring quote_argument(const std::wstring& argument) {
    // The quoting rules of CommandLineToArgvW: backslashes double before a quote.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of backslashes is held back until the next character shows its meaning. Before a
        // quote, one backslash becomes three (two for itself, one to escape the quote); before any
        // other character it stays one.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

[[noreturn]] void fail_start(DWORD error) {
    throw std::runtime_error("Cannot start the PDF reader: " +
                             std::system_category().message(static_cast<int>(error)));
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
    : handles_(new Handles) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_write = nullptr;
    HANDLE err_write = nullptr;
    if (!CreatePipe(&handles_->out, &out_write, &inherit, 0) ||
        !CreatePipe(&handles_->err, &err_write, &inherit, 0)) {
        // The code is saved first, since later calls may overwrite it. The destructor does not run
        // for a constructor that throws, so handles_ is deleted here.
        const DWORD error = GetLastError();
        delete handles_;
        fail_start(error);
    }
    // Both ends were created inheritable; the child needs only the write ends, so the read ends
    // are withdrawn.
    SetHandleInformation(handles_->out, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(handles_->err, HANDLE_FLAG_INHERIT, 0);
    std::wstring command_line = quote_argument(program.wstring());
    for (const std::string& argument : arguments) {
        // Arguments are taken as UTF-8; going through char8_t keeps path from reading them in the
        // system's code page.
        const std::u8string utf8(argument.begin(), argument.end());
        command_line += L" " + quote_argument(std::filesystem::path(utf8).wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    // CreateProcessW may write into the command line, hence the mutable data(). Handle inheritance
    // has to be on for the pipes to reach the child.
    const BOOL started =
        CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &handles_->process);
    const DWORD error = GetLastError();
    // While the parent kept a write end open, the pipes would never appear closed and
    // wait_for_output could never return finished.
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (!started) {
        CloseHandle(handles_->out);
        CloseHandle(handles_->err);
        delete handles_;
        fail_start(error);
    }
}

ChildProcess::~ChildProcess() {
    if (!ended_) {
        stop();
        wait();
    }
    CloseHandle(handles_->out);
    CloseHandle(handles_->err);
    CloseHandle(handles_->process.hProcess);
    CloseHandle(handles_->process.hThread);
    delete handles_;
}

ChildProcess::Wait ChildProcess::wait_for_output(Clock::time_point deadline, std::string& out,
                                                 std::string& err) {
    // Anonymous pipes have no waitable read on Windows: look at both every few milliseconds.
    for (;;) {
        bool open = false;
        bool got = false;
        for (auto [pipe, target] :
             {std::pair{handles_->out, &out}, std::pair{handles_->err, &err}}) {
            DWORD available = 0;
            if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
                continue;  // closed by the child
            open = true;
            if (available == 0)
                continue;
            char buffer[65536];
            // Asking for no more than the peek found keeps ReadFile from blocking.
            DWORD read = 0;
            if (ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) &&
                read > 0) {
                target->append(buffer, read);
                got = true;
            }
        }
        // Output comes before the deadline: bytes that arrived are handed over even when time is
        // up.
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
    // The child's exit code becomes 1, so wait reports a stopped child as an ordinary exit with 1,
    // not as a crash.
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

std::optional<std::filesystem::path> own_executable_directory() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return executable.parent_path();
}

void limit_memory_of_this_process(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    // The address space in use now: the program, its libraries, and what it holds.
    std::uint64_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0;
        if (std::fscanf(statm, "%llu", &size) == 1)
            pages = size;
        std::fclose(statm);
    }
    const auto in_use = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    rlimit limit{};
    // RLIMIT_AS counts the whole address space, so the part in use is added: 10,000 pages of 4,096
    // bytes plus 100,000,000 gives 140,960,000. Setting the hard limit too keeps an unprivileged
    // process from raising it again.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(in_use + bytes);
    ::setrlimit(RLIMIT_AS, &limit);
#else
    // AddressSanitizer reserves a vast address range for itself, which no useful limit would leave
    // room for.
    static_cast<void>(bytes);
#endif
}

// A descriptor of -1 means closed; poll skips negative descriptors, so one stream can end before
// the other.
struct ChildProcess::Handles {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

namespace {

[[noreturn]] void fail_start(int error) {
    throw std::runtime_error("Cannot start the PDF reader: " +
                             std::generic_category().message(error));
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
    : handles_(new Handles) {
    int out[2];
    int err[2];
    // Close-on-exec keeps these ends out of children started meanwhile on other threads, which
    // would otherwise hold the pipe open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        const int error = errno;
        delete handles_;
        fail_start(error);
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(out[0]);
        ::close(out[1]);
        delete handles_;
        fail_start(error);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made as 1 and 2 lose the close-on-exec flag, so only they survive into the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<std::string> argv_storage{program.string()};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    // These pointers lead into argv_storage, which must not change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : argv_storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // posix_spawn returns its error number instead of setting errno, so the cleanup below cannot
    // disturb it.
    const int error =
        ::posix_spawn(&handles_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (error != 0) {
        ::close(out[0]);
        ::close(err[0]);
        delete handles_;
        fail_start(error);
    }
    handles_->out = out[0];
    handles_->err = err[0];
}

ChildProcess::~ChildProcess() {
    if (!ended_) {
        stop();
        wait();
    }
    if (handles_->out >= 0)
        ::close(handles_->out);
    if (handles_->err >= 0)
        ::close(handles_->err);
    delete handles_;
}

ChildProcess::Wait ChildProcess::wait_for_output(Clock::time_point deadline, std::string& out,
                                                 std::string& err) {
    for (;;) {
        pollfd fds[2] = {{handles_->out, POLLIN, 0}, {handles_->err, POLLIN, 0}};
        if (handles_->out < 0 && handles_->err < 0)
            return Wait::finished;
        // Rounding up turns a remaining 0.4 ms into 1 ms, not into an early timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::timed_out;
        // The cap keeps the wait within an int; a deadline 150 seconds off takes rounds of 60, 60
        // and 30.
        const int ready =
            ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("Cannot read from the PDF reader: " +
                                     std::generic_category().message(errno));
        }
        if (ready == 0)
            continue;
        bool got = false;
        for (auto [fd, target] :
             {std::pair{&handles_->out, &out}, std::pair{&handles_->err, &err}}) {
            // Any event counts, not just POLLIN: a hang-up may come alone, and the read then
            // returns 0 and closes the descriptor. An interrupted read leaves it open for the next
            // round.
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
        // When the round only closed pipes, the loop goes on, and its top returns finished once
        // both are gone.
        if (got)
            return Wait::output;
    }
}

void ChildProcess::stop() {
    // After wait has collected the child, its pid may belong to another process, so no signal is
    // sent then.
    if (!ended_ && handles_->pid > 0)
        ::kill(handles_->pid, SIGKILL);
}

ChildProcess::Ending ChildProcess::wait() {
    if (!ended_) {
        int status = 0;
        while (::waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by SIGKILL gives true and 9; one that exits with 3 gives false and 3. The
        // result is kept, as a child can be collected only once.
        ending_ = WIFSIGNALED(status) ? Ending{true, WTERMSIG(status)}
                                      : Ending{false, WEXITSTATUS(status)};
        ended_ = true;
    }
    return ending_;
}

#endif

}  // namespace quillmere
