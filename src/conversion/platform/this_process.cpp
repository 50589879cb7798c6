// This process: its closed standard streams, SIGPIPE, its own folder and its memory limit,
// each for POSIX and for Windows.
#include "conversion/platform/this_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "conversion/platform/build_features.h"

#ifdef _WIN32
#include <windows.h>
// psapi.h needs the types that windows.h declares.
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <csignal>
#include <cstring>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillmere {

#ifdef _WIN32

ClosedStandardStreams open_null_device_on_closed_standard_streams() {
    // A standard descriptor without a handle behind it (a program built for the windowed
    // subsystem starts that way, and so does one started with no standard handles) gets the
    // null device, and the standard handle with it. The program writes its lines through
    // the descriptors (console.cpp), which the C library's streams for these, left without
    // a descriptor, do not follow.
    const auto reopen_if_closed = [](int fd, DWORD standard_handle, int flags) {
        const intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2 && handle != 0)
            return false;
        const int null_device = _wopen(L"NUL", flags | _O_BINARY);
        if (null_device >= 0) {
            _dup2(null_device, fd);
            _close(null_device);
            SetStdHandle(standard_handle, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
        }
        return true;
    };
    ClosedStandardStreams closed;
    closed.input = reopen_if_closed(0, STD_INPUT_HANDLE, _O_RDONLY);
    closed.output = reopen_if_closed(1, STD_OUTPUT_HANDLE, _O_WRONLY);
    closed.error = reopen_if_closed(2, STD_ERROR_HANDLE, _O_WRONLY);
    return closed;
}

std::size_t read_standard_input(std::string& into, std::vector<int>& /*descriptors*/) {
    char chunk[4096];
    const int got = _read(0, chunk, sizeof chunk);
    if (got <= 0)
        return 0;
    into.append(chunk, static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
}

std::optional<std::filesystem::path> own_executable_directory() {
    std::wstring buffer(32768, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return std::nullopt;
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
}

namespace {

[[noreturn]] void fail_memory_budget(DWORD error) {
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "cannot limit this process's memory");
}

}  // namespace

void limit_memory_of_this_process(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        fail_memory_budget(GetLastError());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    const std::uint64_t in_use = counters.PagefileUsage;
    limit.ProcessMemoryLimit =
        static_cast<SIZE_T>(bytes > UINT64_MAX - in_use ? UINT64_MAX : in_use + bytes);
    // The job lives as long as the process, which is its only member: the handle is left
    // open on purpose.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        fail_memory_budget(GetLastError());
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
        !AssignProcessToJobObject(job, GetCurrentProcess())) {
        const DWORD error = GetLastError();
        CloseHandle(job);
        fail_memory_budget(error);
    }
#else
    static_cast<void>(bytes);
#endif
}

std::uint64_t memory_in_use_of_this_process() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.PagefileUsage;
}

#else

ClosedStandardStreams open_null_device_on_closed_standard_streams() {
    // Descriptors are handed out lowest first, and those below are open by the time each
    // one is looked at, so the null device lands on the closed one itself.
    const auto reopen_if_closed = [](int fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            return false;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        return true;
    };
    ClosedStandardStreams closed;
    closed.input = reopen_if_closed(STDIN_FILENO);
    closed.output = reopen_if_closed(STDOUT_FILENO);
    closed.error = reopen_if_closed(STDERR_FILENO);
    return closed;
}

std::size_t read_standard_input(std::string& into, std::vector<int>& descriptors) {
    // A raw read returns whatever has come, where stdio would wait for a whole buffer; the
    // message form also takes the descriptors that came with it (none on a pipe).
    char chunk[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    for (;;) {
        iovec data{chunk, sizeof chunk};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t got = ::recvmsg(STDIN_FILENO, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == ENOTSOCK)
            got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        if (got > 0 && message.msg_controllen > 0) {
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                    continue;
                const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int descriptor = -1;
                    std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                    descriptors.push_back(descriptor);
                }
            }
        }
        into.append(chunk, static_cast<std::size_t>(got));
        return static_cast<std::size_t>(got);
    }
}

std::optional<std::filesystem::path> own_executable_directory() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return executable.parent_path();
}

namespace {

// The address space this process uses now: the program, its libraries, and what it holds;
// nullopt where the system does not say.
std::optional<std::uint64_t> address_space_in_use() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return std::nullopt;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return std::nullopt;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

#ifndef QUILLMERE_ADDRESS_SANITIZER
[[noreturn]] void fail_memory_budget(int error) {
    throw std::system_error(error, std::generic_category(), "cannot limit this process's memory");
}
#endif

}  // namespace

std::uint64_t memory_in_use_of_this_process() {
    const std::uint64_t in_use = address_space_in_use().value_or(0);
#if defined(__GLIBC__)
    const struct mallinfo2 held = ::mallinfo2();
    const std::uint64_t free_to_reuse = held.fordblks;
    return in_use > free_to_reuse ? in_use - free_to_reuse : 0;
#else
    return in_use;
#endif
}

void limit_memory_of_this_process(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    const std::optional<std::uint64_t> measured = address_space_in_use();
    if (!measured)
        fail_memory_budget(errno != 0 ? errno : EIO);
    const std::uint64_t in_use = *measured;
    const std::uint64_t budget = bytes > UINT64_MAX - in_use ? UINT64_MAX : in_use + bytes;
    // A tighter limit that this process was started under stays: limits are only lowered,
    // which is always allowed, so the budget always holds.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        fail_memory_budget(errno);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(budget));
    limit.rlim_max = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(budget));
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        fail_memory_budget(errno);
#else
    static_cast<void>(bytes);
#endif
}

#endif

#ifdef _WIN32

std::size_t raise_open_file_limit() {
    return SIZE_MAX;
}

std::uint64_t this_process_id() {
    return GetCurrentProcessId();
}

void end_with_parent(std::uint64_t /*parent*/) {}

void limit_processor_time_from_now(std::chrono::seconds /*seconds*/) {}

#else

std::size_t raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        const rlim_t wanted = limit.rlim_max;
        limit.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

std::uint64_t this_process_id() {
    return static_cast<std::uint64_t>(::getpid());
}

void end_with_parent(std::uint64_t parent) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // A parent that ended before the request was made leaves this process to another.
    if (static_cast<std::uint64_t>(::getppid()) != parent)
        ::_exit(3);
}

void limit_processor_time_from_now(std::chrono::seconds seconds) {
    rusage usage{};
    rlimit limit{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || ::getrlimit(RLIMIT_CPU, &limit) != 0)
        return;
    const auto used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    const rlim_t wanted = used + static_cast<rlim_t>(seconds.count());
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_CPU, &limit);
}

#endif

#ifdef _WIN32

namespace {

// A file that goes when it is closed, in the user's temporary folder.
std::FILE* temporary_file() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"qm", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bD");
}

int duplicate(int fd) {
    return _dup(fd);
}
int duplicate_to(int fd, int to) {
    return _dup2(fd, to);
}
int close_descriptor(int fd) {
    return _close(fd);
}

}  // namespace

#else

namespace {

std::FILE* temporary_file() {
    return std::tmpfile();
}
int duplicate(int fd) {
    return ::dup(fd);
}
int duplicate_to(int fd, int to) {
    return ::dup2(fd, to);
}
int close_descriptor(int fd) {
    return ::close(fd);
}

}  // namespace

#endif

StandardErrorCapture::StandardErrorCapture() {
    std::fflush(stderr);
    kept_ = temporary_file();
    if (kept_ == nullptr)
        return;
    saved_ = duplicate(2);
    if (saved_ < 0 || duplicate_to(fileno(kept_), 2) < 0) {
        std::fclose(std::exchange(kept_, nullptr));
        if (saved_ >= 0)
            close_descriptor(std::exchange(saved_, -1));
    }
}

StandardErrorCapture::~StandardErrorCapture() {
    if (kept_ == nullptr)
        return;
    std::fflush(stderr);
    duplicate_to(saved_, 2);
    close_descriptor(saved_);
    std::fclose(kept_);
}

std::string StandardErrorCapture::text() const {
    if (kept_ == nullptr)
        return {};
    std::fflush(stderr);
    std::string text;
    std::rewind(kept_);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, kept_)) > 0;)
        text.append(chunk, got);
    std::fseek(kept_, 0, SEEK_END);
    return text;
}

void return_free_memory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void ignore_broken_pipe_signal() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace quillmere
