// This process: its closed standard streams, SIGPIPE, its own folder, its memory limit and
// its heap, each for POSIX and for Windows.
#include "conversion/platform/this_process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "conversion/model/system_failure.h"
#include "conversion/platform/build_features.h"

#ifdef _WIN32
#include <windows.h>
// psapi.h needs the types that windows.h declares.
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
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

#ifdef QUILLMERE_ADDRESS_SANITIZER
// AddressSanitizer's allocator serves every allocation, and tells what it holds.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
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

void remember_invocation(const char* /*program_name*/) {}

std::optional<std::filesystem::path> shipped_data_folder(std::string_view name) {
    const auto programs = own_executable_directory();
    if (!programs)
        return std::nullopt;
    return programs->parent_path() / "share" / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

bool process_file_system_mounted() {
    return false;
}

std::optional<std::uint64_t> address_space_left() {
    return std::nullopt;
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
    throw SystemFailure(SystemOperation::limit_memory, {},
                        std::error_code(static_cast<int>(error), std::system_category()));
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

namespace {

// The memory this process has committed, which its job's memory limit counts.
std::uint64_t committed_memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.PagefileUsage;
}

}  // namespace

std::uint64_t memory_in_use_of_this_process() {
    return committed_memory();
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

namespace {

// How this program was started, for finding its executable where /proc cannot say.
struct Invocation {
    std::string name;                 // argv[0]
    std::filesystem::path directory;  // the working directory at the start
};

Invocation& invocation() {
    static Invocation started;
    return started;
}

bool is_executable_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// The executable that argv[0] names: a path with a slash from the working directory at the
// start, a bare name as the shell found it on the search path.
std::optional<std::filesystem::path> executable_from_invocation() {
    const Invocation& started = invocation();
    if (started.name.empty())
        return std::nullopt;
    if (started.name.find('/') != std::string::npos) {
        const std::filesystem::path named = started.directory / started.name;
        return is_executable_file(named) ? std::optional(named) : std::nullopt;
    }
    const char* search_path = std::getenv("PATH");
    std::string folders = search_path != nullptr ? search_path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path folder =
            end > start ? std::filesystem::path(folders.substr(start, end - start)) : ".";
        const std::filesystem::path candidate = started.directory / folder / started.name;
        if (is_executable_file(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

void remember_invocation(const char* program_name) {
    std::error_code error;
    invocation() = {program_name != nullptr ? program_name : "",
                    std::filesystem::current_path(error)};
}

std::optional<std::filesystem::path> own_executable_directory() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return executable.parent_path();
    // Without /proc (some chroots and sandboxes): from how the program was started.
    if (const auto named = executable_from_invocation()) {
        const auto resolved = std::filesystem::weakly_canonical(*named, error);
        return (error ? *named : resolved).parent_path();
    }
    return std::nullopt;
}

bool process_file_system_mounted() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

std::optional<std::filesystem::path> shipped_data_folder(std::string_view /*name*/) {
    return std::nullopt;
}

namespace {

// The address space this process uses now, as /proc says: the program, its libraries, and
// what it holds.
std::optional<std::uint64_t> address_space_from_proc() {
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

int add_loaded_segments(dl_phdr_info* object, std::size_t /*size*/, void* total) {
    for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
        if (object->dlpi_phdr[i].p_type == PT_LOAD)
            *static_cast<std::uint64_t*>(total) += object->dlpi_phdr[i].p_memsz;
    }
    return 0;
}

// The same without /proc, from above: the program's and its libraries' segments, the heap,
// the stack at its largest, and a margin for the mappings these miss (the system's own
// pages, a thread's stack, a font cache mapped in). A budget above it is a little loose,
// never too tight.
std::uint64_t address_space_estimated() {
    std::uint64_t total = 0;
    ::dl_iterate_phdr(add_loaded_segments, &total);
    rlimit stack{};
    const std::uint64_t stack_size =
        ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
            ? std::min<std::uint64_t>(stack.rlim_cur, std::uint64_t{64} << 20)
            : std::uint64_t{8} << 20;
    return total + heap_in_use() + stack_size + (std::uint64_t{64} << 20);
}

std::uint64_t address_space_in_use() {
    return address_space_from_proc().value_or(address_space_estimated());
}

#ifndef QUILLMERE_ADDRESS_SANITIZER
[[noreturn]] void fail_memory_budget(int error) {
    throw SystemFailure(SystemOperation::limit_memory, {}, errno_code(error));
}
#endif

}  // namespace

std::optional<std::uint64_t> address_space_left() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const std::uint64_t in_use = address_space_in_use();
    return limit.rlim_cur > in_use ? limit.rlim_cur - in_use : 0;
}

std::uint64_t memory_in_use_of_this_process() {
    const std::uint64_t in_use = address_space_in_use();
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
    const std::uint64_t in_use = address_space_in_use();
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

std::size_t open_files_in_use() {
    return 0;
}

std::uint64_t this_process_id() {
    return GetCurrentProcessId();
}

void end_with_parent(std::uint64_t /*parent*/) {}

std::uint64_t times_continued() {
    return 0;
}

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

std::size_t open_files_in_use() {
    // The kernel's list of this process's descriptors, less the one that reads it; where
    // there is none (no /proc), every descriptor below the limit is looked at, which costs
    // some milliseconds at a limit of tens of thousands.
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (entry->d_name[0] != '.')
                ++entries;
        }
        ::closedir(listing);
        if (entries > 0)
            return entries - 1;
    }
    rlimit limit{};
    const rlim_t highest =
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, 1 << 16) : 1024;
    std::size_t open = 0;
    for (rlim_t fd = 0; fd < highest; ++fd) {
        if (::fcntl(static_cast<int>(fd), F_GETFD) != -1)
            ++open;
    }
    return open;
}

std::uint64_t this_process_id() {
    return static_cast<std::uint64_t>(::getpid());
}

namespace {

std::atomic<std::uint64_t> continued{0};

void on_continue(int /*signal*/) {
    continued.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t times_continued() {
    // Counted from the first look on: whoever keeps a clock looks before it can be stopped.
    static const bool counting = [] {
        struct sigaction action {};
        action.sa_handler = on_continue;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return ::sigaction(SIGCONT, &action, nullptr) == 0;
    }();
    static_cast<void>(counting);
    return continued.load(std::memory_order_relaxed);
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

// Puts the file's position at `offset` bytes from its start.
bool seek_to(std::FILE* file, std::uint64_t offset) {
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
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
bool seek_to(std::FILE* file, std::uint64_t offset) {
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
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

std::optional<ScratchFile> ScratchFile::create() {
    std::FILE* file = temporary_file();
    if (file == nullptr)
        return std::nullopt;
    return ScratchFile(file);
}

ScratchFile::~ScratchFile() {
    if (file_ != nullptr)
        std::fclose(file_);
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), size_(other.size_) {}

std::optional<std::uint64_t> ScratchFile::append(std::string_view bytes) {
    const std::uint64_t offset = size_;
    // What part of failed bytes went in is written over by the next ones. They are flushed
    // at once, so that a full disk fails these bytes and no others.
    if (!write_at(offset, bytes) || std::fflush(file_) != 0) {
        std::clearerr(file_);
        size_ = offset;
        return std::nullopt;
    }
    return offset;
}

bool ScratchFile::write_at(std::uint64_t offset, std::string_view bytes) {
    if (offset > size_ || !seek_to(file_, offset) ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        std::clearerr(file_);
        return false;
    }
    size_ = std::max<std::uint64_t>(size_, offset + bytes.size());
    return true;
}

std::string ScratchFile::read(std::uint64_t offset, std::size_t length) const {
    std::string bytes(length, '\0');
    if (!seek_to(file_, offset) || std::fread(bytes.data(), 1, length, file_) != length) {
        std::clearerr(file_);
        throw std::runtime_error("a temporary file cannot be read back");
    }
    return bytes;
}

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

std::uint64_t heap_in_use() {
#if defined(QUILLMERE_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
#elif defined(_WIN32)
    return committed_memory();
#else
    return 0;
#endif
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
