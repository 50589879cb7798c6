// Starting a program on Windows: CreateProcessW with anonymous pipes for its outputs and its
// input, a job object for the children that end with this process, and how they ended.
#include "conversion/platform/child_process.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/model/system_failure.h"

namespace quillmere {

// The child's process, our ends of its output pipes and of its input, closed when this goes.
struct ChildProcess::Handles {
    PROCESS_INFORMATION process{};
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    HANDLE in = nullptr;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        for (HANDLE handle : {out, err, in, process.hProcess, process.hThread}) {
            if (handle != nullptr)
                CloseHandle(handle);
        }
    }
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
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The program could not be started (`program`: where the failure was its own).
[[noreturn]] void fail_start(DWORD error, const std::filesystem::path& program = {}) {
    throw SystemFailure(SystemOperation::start_program, program,
                        std::error_code(static_cast<int>(error), std::system_category()));
}

// A pipe whose one end the child inherits; both ends closed when this goes unless taken.
struct InheritedPipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;

    // `child_reads`: the child gets the read end (its input); otherwise the write end.
    explicit InheritedPipe(bool child_reads) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inherit, 0))
            fail_start(GetLastError());
        SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
    InheritedPipe(const InheritedPipe&) = delete;
    InheritedPipe& operator=(const InheritedPipe&) = delete;
    ~InheritedPipe() {
        for (HANDLE handle : {read, write}) {
            if (handle != nullptr)
                CloseHandle(handle);
        }
    }
};

// The job of the children that end with this process: its handle stays open as long as
// this process runs, and the system closes it, killing them, when this process ends.
HANDLE children_ending_with_this_process() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made == nullptr)
            fail_start(GetLastError());
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            const DWORD error = GetLastError();
            CloseHandle(made);
            fail_start(error);
        }
        return made;
    }();
    return job;
}

// This process's environment block with `added` ("NAME=value") appended, each entry ended
// by a null character and the block by another; empty when nothing is added.
std::wstring child_environment(const std::vector<std::string>& added) {
    if (added.empty())
        return {};
    std::vector<std::wstring> wide_added;
    for (const std::string& variable : added) {
        const std::u8string utf8(variable.begin(), variable.end());
        wide_added.push_back(std::filesystem::path(utf8).wstring());
    }
    // Names are compared without regard to case, as Windows does.
    const auto same_name = [](std::wstring_view a, std::wstring_view b) {
        a = a.substr(0, a.find(L'=', 1));
        b = b.substr(0, b.find(L'=', 1));
        return a.size() == b.size() &&
               CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
    };
    std::wstring block;
    if (wchar_t* current = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const bool replaced =
                std::any_of(wide_added.begin(), wide_added.end(),
                            [&](const std::wstring& a) { return same_name(a, entry); });
            if (!replaced)
                block.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(current);
    }
    for (const std::wstring& variable : wide_added)
        block.append(variable).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// Reads what one pipe holds now into `target`; false when the pipe is closed.
bool read_available(HANDLE pipe, std::string& target, bool& got) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
        return false;
    if (available > 0) {
        char buffer[65536];
        DWORD read = 0;
        if (ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) &&
            read > 0) {
            target.append(buffer, read);
            got = true;
        }
    }
    return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
    if (options.passed_descriptor >= 0)
        fail_start(ERROR_NOT_SUPPORTED);
    InheritedPipe out(false);
    InheritedPipe err(false);
    std::unique_ptr<InheritedPipe> in;
    if (options.standard_input_from_parent)
        in = std::make_unique<InheritedPipe>(true);
    std::wstring command_line = quote_argument(program.wstring());
    for (const std::string& argument : arguments) {
        const std::u8string utf8(argument.begin(), argument.end());
        command_line += L" " + quote_argument(std::filesystem::path(utf8).wstring());
    }
    std::wstring environment = child_environment(options.environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in ? in->read : nullptr;
    // No handle at all: with a null one, some systems (Wine) hand the child one of theirs.
    startup.hStdOutput = options.standard_output_closed ? INVALID_HANDLE_VALUE : out.write;
    startup.hStdError = err.write;
    // A child that ends with this process joins the job before it runs a single instruction.
    const HANDLE job = options.ends_with_parent ? children_ending_with_this_process() : nullptr;
    // Starting a process now and then fails with an internal error under Wine when the
    // machine is busy; such a start is tried again, a few times.
    for (DWORD attempt = 1;; ++attempt) {
        const BOOL started = CreateProcessW(
            program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                (job != nullptr ? CREATE_SUSPENDED : 0),
            environment.empty() ? nullptr : environment.data(),
            options.working_directory.empty() ? nullptr : options.working_directory.c_str(),
            &startup, &handles_->process);
        DWORD error = started ? ERROR_SUCCESS : GetLastError();
        if (started && job != nullptr &&
            !AssignProcessToJobObject(job, handles_->process.hProcess)) {
            error = GetLastError();
            TerminateProcess(handles_->process.hProcess, 1);
            WaitForSingleObject(handles_->process.hProcess, INFINITE);
            CloseHandle(handles_->process.hThread);
            CloseHandle(handles_->process.hProcess);
            handles_->process = {};
        }
        if (error == ERROR_SUCCESS)
            break;
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            fail_start(error, program);
        Sleep(50 * attempt);
    }
    if (job != nullptr)
        ResumeThread(handles_->process.hThread);
    handles_->out = std::exchange(out.read, nullptr);
    handles_->err = std::exchange(err.read, nullptr);
    if (in)
        handles_->in = std::exchange(in->write, nullptr);
}

bool ChildProcess::outputs_closed() const {
    return handles_->out == nullptr && handles_->err == nullptr;
}

bool ChildProcess::write_input(std::string_view bytes, int /*descriptor*/) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (handles_->in == nullptr ||
            !WriteFile(handles_->in, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

void ChildProcess::close_input() {
    if (handles_->in != nullptr)
        CloseHandle(std::exchange(handles_->in, nullptr));
}

void ChildProcess::close_output() {
    if (handles_->out != nullptr)
        CloseHandle(std::exchange(handles_->out, nullptr));
}

ChildProcess::Wait ChildProcess::wait_for_any(std::span<ChildProcess* const> children,
                                              Clock::time_point deadline) {
    // Anonymous pipes have no waitable read on Windows: look at all of them every few
    // milliseconds.
    for (;;) {
        bool got = false;
        bool finished = false;
        for (ChildProcess* child : children) {
            for (auto [pipe, target] : {std::pair{&child->handles_->out, &child->out_},
                                        std::pair{&child->handles_->err, &child->err_}}) {
                if (*pipe != nullptr && !read_available(*pipe, *target, got))
                    CloseHandle(std::exchange(*pipe, nullptr));
            }
            finished = finished || child->outputs_closed();
        }
        if (got)
            return Wait::output;
        if (finished)
            return Wait::finished;
        if (Clock::now() >= deadline)
            return Wait::timed_out;
        Sleep(2);
    }
}

void ChildProcess::stop() {
    if (!ended_)
        TerminateProcess(handles_->process.hProcess, 1);
}

ChildProcess::Clock::duration ChildProcess::processor_time() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (handles_->process.hProcess != nullptr &&
        GetProcessTimes(handles_->process.hProcess, &created, &exited, &kernel, &user)) {
        const auto ticks = [](const FILETIME& time) {
            return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        // In units of 100 nanoseconds.
        processor_time_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100));
    }
    return processor_time_;
}

bool ChildProcess::Ending::killed() const {
    return false;
}

bool ChildProcess::processor_times_known() {
    // Wine's own library says so by a function of its own.
    static const bool known = [] {
        const HMODULE system = GetModuleHandleW(L"ntdll.dll");
        return system == nullptr || GetProcAddress(system, "wine_get_version") == nullptr;
    }();
    return known;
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

ChildProcess::~ChildProcess() {
    if (!ended_) {
        stop();
        wait();
    }
}

ChildProcess::Wait ChildProcess::wait_for_output(Clock::time_point deadline) {
    ChildProcess* self = this;
    return wait_for_any(std::span<ChildProcess* const>(&self, 1), deadline);
}

}  // namespace quillmere
