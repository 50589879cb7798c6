// quillmere-setup-support.exe: what the Windows installer and uninstaller do that NSIS's own
// instructions cannot do safely. They extract it to their temporary plug-ins folder and run
// it there; it is not installed. Each command prints what a user should read, if anything,
// and tells its outcome by its exit code:
//
//   add-to-path FOLDER          FOLDER added at the end of the user's PATH (HKCU\Environment,
//                               value Path): 0 added, 1 there already, 2 added as a new value
//   remove-from-path FOLDER [--delete-if-empty]
//                               every entry naming FOLDER taken out: 0 removed, 1 none there,
//                               2 removed and the value, empty then, deleted (only with
//                               --delete-if-empty: the installer created it)
//   running PROGRAM...          which of these program files run: 0 none, 1 some (their
//                               names printed, one a line)
//   remove-after-exit PID [--file FILE | --folder FOLDER | --folder-and-parents FOLDER TOP]...
//                               once process PID has ended, each FILE deleted and each
//                               FOLDER removed if it is empty, in order; with its parents
//                               up to TOP, each if empty, where TOP is one of them (the
//                               highest folder the installer created): what a program
//                               cannot do to the folder it runs from. Returns at once (0)
//                               and leaves nothing behind, itself included.
//
// 3: the PATH cannot be read whole and is left as it was; 4: a call of the system failed
// (nothing changed); 5: the command line is wrong.
//
// NSIS's own strings hold 1,024 characters in Debian's build: it cut a longer PATH, or lost
// it, when it edited it. Here a value of any length is read whole and written back with its
// kind (REG_EXPAND_SZ or REG_SZ) and its bytes as they were, but for the one entry.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "setup_support/folders.h"
#include "setup_support/user_path.h"

namespace quillmere::setup_support {
namespace {

enum ExitCode : int {
    changed = 0,
    unchanged = 1,
    changed_value = 2,  // the value created, or deleted
    none_running = 0,
    some_running = 1,
    started = 0,
    unreadable = 3,
    system_failure = 4,
    usage = 5,
};

// A failed call of the system, with its message: a clause, which the installer puts in
// its own sentence, as it does the texts of UnreadablePath.
class SystemFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text for the installer, which reads the output in the system's ANSI code page.
std::string narrow(std::wstring_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    return narrow(message);
}

[[noreturn]] void fail(const std::string& what, DWORD code) {
    throw SystemFailure(what + ": " + system_message(code));
}

class Handle {
  public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (valid())
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

class RegistryKey {
  public:
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() { RegCloseKey(key_); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY get() const { return key_; }

  private:
    HKEY key_;
};

// ---- The user's PATH --------------------------------------------------------------------

constexpr const wchar_t* environment_key = L"Environment";
constexpr const wchar_t* path_value = L"Path";

// The user's environment key, to read and write; none when there is none and `create` is
// false (nothing to take out then).
std::optional<HKEY> open_environment(bool create) {
    HKEY key = nullptr;
    LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, environment_key, 0, nullptr, 0,
                                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
                            : RegOpenKeyExW(HKEY_CURRENT_USER, environment_key, 0,
                                            KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND && !create)
        return std::nullopt;
    if (status != ERROR_SUCCESS)
        fail("the user's environment cannot be opened in the registry", static_cast<DWORD>(status));
    return key;
}

// The value as stored, of whatever length; none when there is no such value.
std::optional<StoredValue> read_path(HKEY key) {
    DWORD size = 0;
    std::vector<std::uint8_t> data;
    for (;;) {
        DWORD type = REG_NONE;
        DWORD got = static_cast<DWORD>(data.size());
        const LSTATUS status =
            RegQueryValueExW(key, path_value, nullptr, &type, data.empty() ? nullptr : data.data(), &got);
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        // Asked for the size, or the value grew in between: read again with room for it.
        if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && data.empty() && got > 0)) {
            size = got;
            data.resize(size);
            continue;
        }
        if (status != ERROR_SUCCESS)
            fail("the user's PATH cannot be read", static_cast<DWORD>(status));
        data.resize(got);
        const ValueKind kind = type == REG_EXPAND_SZ ? ValueKind::expandable_string
                               : type == REG_SZ      ? ValueKind::string
                                                     : ValueKind::other;
        return StoredValue{kind, std::move(data)};
    }
}

void write_path(HKEY key, const PathValue& value) {
    const StoredValue stored = encode(value);
    const LSTATUS status = RegSetValueExW(
        key, path_value, 0, stored.kind == ValueKind::expandable_string ? REG_EXPAND_SZ : REG_SZ,
        stored.data.data(), static_cast<DWORD>(stored.data.size()));
    if (status != ERROR_SUCCESS)
        fail("the user's PATH cannot be written", static_cast<DWORD>(status));
}

void delete_path(HKEY key) {
    const LSTATUS status = RegDeleteValueW(key, path_value);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        fail("the user's PATH cannot be deleted", static_cast<DWORD>(status));
}

// Programs started from now on, Explorer's among them, see the new PATH.
void announce_environment_change() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, nullptr);
}

std::wstring expanded(std::wstring_view text) {
    const std::wstring source(text);
    const DWORD size = ExpandEnvironmentStringsW(source.c_str(), nullptr, 0);
    if (size == 0)
        return source;
    std::wstring result(size, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(source.c_str(), result.data(), size);
    if (length == 0 || length > size)
        return source;
    result.resize(length - 1);
    return result;
}

// As Windows compares file names: without regard to case.
bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Two entries of a PATH name one folder when their names, variables expanded, are the same.
bool same_folder(std::wstring_view a, std::wstring_view b) {
    return same_name(expanded(a), expanded(b));
}

int add_to_path(std::wstring_view folder) {
    RegistryKey key(*open_environment(true));
    const Edit edit = add_entry(read_path(key.get()), folder, same_folder);
    if (edit.outcome == Outcome::unchanged)
        return unchanged;
    write_path(key.get(), *edit.value);
    announce_environment_change();
    return edit.outcome == Outcome::created ? changed_value : changed;
}

int remove_from_path(std::wstring_view folder, bool delete_if_empty) {
    const std::optional<HKEY> opened = open_environment(false);
    if (!opened)
        return unchanged;
    RegistryKey key(*opened);
    const Edit edit = remove_entry(read_path(key.get()), folder, delete_if_empty, same_folder);
    if (edit.outcome == Outcome::unchanged)
        return unchanged;
    if (edit.outcome == Outcome::deleted)
        delete_path(key.get());
    else
        write_path(key.get(), *edit.value);
    announce_environment_change();
    return edit.outcome == Outcome::deleted ? changed_value : changed;
}

// ---- Running programs -------------------------------------------------------------------

// The long form of an existing file's full name, for comparing; the name itself otherwise.
std::wstring long_name(const std::wstring& name) {
    std::wstring full(32'768, L'\0');
    DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return name;
    full.resize(length);
    std::wstring result(32'768, L'\0');
    length = GetLongPathNameW(full.c_str(), result.data(), static_cast<DWORD>(result.size()));
    if (length == 0 || length >= result.size())
        return full;
    result.resize(length);
    return result;
}

std::wstring file_name_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int running(const std::vector<std::wstring>& programs) {
    std::vector<std::wstring> wanted;
    for (const auto& program : programs)
        wanted.push_back(long_name(program));
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        fail("the running programs cannot be listed", GetLastError());
    std::vector<bool> found(wanted.size(), false);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId())
            continue;
        Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process.valid())
            continue;
        std::wstring image(32'768, L'\0');
        DWORD length = static_cast<DWORD>(image.size());
        if (!QueryFullProcessImageNameW(process.get(), 0, image.data(), &length))
            continue;
        image.resize(length);
        image = long_name(image);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            found[i] = found[i] || same_name(image, wanted[i]);
    }
    int status = none_running;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (found[i]) {
            std::printf("%s\n", narrow(file_name_of(wanted[i])).c_str());
            status = some_running;
        }
    }
    return status;
}

// ---- Removal once a process has ended ---------------------------------------------------

struct Removal {
    bool folder = false;
    std::wstring path;
};

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// Starts a copy of this program in the temporary folder that waits for process `pid` to end
// and then removes what it is given. The copy is opened to be deleted once its last handle
// is closed, and that handle is the copy's own: Windows deletes it when the copy ends.
int remove_after_exit(DWORD pid, const std::vector<Removal>& removals) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Handle process(OpenProcess(SYNCHRONIZE, TRUE, pid));
    if (!process.valid())
        fail("the uninstaller's process cannot be waited for", GetLastError());

    std::wstring self(32'768, L'\0');
    const DWORD self_length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (self_length == 0 || self_length >= self.size())
        fail("this program's file cannot be found", GetLastError());
    self.resize(self_length);
    std::wstring temp(MAX_PATH + 1, L'\0');
    const DWORD temp_length = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (temp_length == 0 || temp_length > temp.size())
        fail("the temporary folder cannot be found", GetLastError());
    temp.resize(temp_length);
    std::wstring copy(MAX_PATH + 1, L'\0');
    if (GetTempFileNameW(temp.c_str(), L"qss", 0, copy.data()) == 0)
        fail("no temporary file can be made", GetLastError());
    copy.resize(std::wcslen(copy.c_str()));
    if (!CopyFileW(self.c_str(), copy.c_str(), FALSE)) {
        const DWORD error = GetLastError();
        DeleteFileW(copy.c_str());
        fail("this program cannot be copied to the temporary folder", error);
    }
    Handle deleting(CreateFileW(copy.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                &inherited, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!deleting.valid()) {
        const DWORD error = GetLastError();
        DeleteFileW(copy.c_str());
        fail("the copy in the temporary folder cannot be opened", error);
    }

    std::wstring command = quoted(copy) + L" wait-then-remove " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(process.get()));
    for (const Removal& removal : removals)
        command += (removal.folder ? L" --folder " : L" --file ") + quoted(removal.path);
    // The copy inherits the process and its own file, and not the standard streams: the
    // installer reads them to their end, and would wait for the copy as well.
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process_started{};
    // Out of the uninstaller's job, if it is in one that ends its processes with it.
    const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    bool created = CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE,
                                  flags | CREATE_BREAKAWAY_FROM_JOB, nullptr, temp.c_str(),
                                  &startup, &process_started);
    if (!created && GetLastError() == ERROR_ACCESS_DENIED)
        created = CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                                 nullptr, temp.c_str(), &startup, &process_started);
    if (!created)
        fail("the removal after the uninstaller cannot be started", GetLastError());
    CloseHandle(process_started.hThread);
    CloseHandle(process_started.hProcess);
    return started;
}

// A file just released by a process that ended, or a folder just emptied, may take a moment
// to be free: each is tried for some seconds.
constexpr int attempts = 100;
constexpr DWORD pause_ms = 100;

bool remove_when_free(const Removal& removal) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (removal.folder ? RemoveDirectoryW(removal.path.c_str()) : DeleteFileW(removal.path.c_str()))
            return true;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return true;
        // A folder that holds what is not ours stays, and so do the folders above it.
        if (error != ERROR_DIR_NOT_EMPTY && error != ERROR_SHARING_VIOLATION &&
            error != ERROR_ACCESS_DENIED)
            return false;
        if (error == ERROR_DIR_NOT_EMPTY && attempt >= 20)
            return false;
        Sleep(pause_ms);
    }
    return false;
}

int wait_then_remove(HANDLE process, const std::vector<Removal>& removals) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    for (const Removal& removal : removals) {
        if (!remove_when_free(removal))
            break;
    }
    return changed;
}

// ---- The command line -------------------------------------------------------------------

int usage_error() {
    std::fprintf(stderr,
                 "usage: quillmere-setup-support add-to-path FOLDER\n"
                 "       quillmere-setup-support remove-from-path FOLDER [--delete-if-empty]\n"
                 "       quillmere-setup-support running PROGRAM...\n"
                 "       quillmere-setup-support remove-after-exit PID [--file FILE | --folder FOLDER |\n"
                 "                               --folder-and-parents FOLDER TOP]...\n");
    return usage;
}

std::optional<std::vector<Removal>> removals_of(int argc, wchar_t** argv, int first) {
    std::vector<Removal> removals;
    for (int i = first; i < argc;) {
        const std::wstring_view option = argv[i];
        if ((option == L"--file" || option == L"--folder") && i + 1 < argc) {
            removals.push_back({option == L"--folder", argv[i + 1]});
            i += 2;
        } else if (option == L"--folder-and-parents" && i + 2 < argc) {
            for (std::wstring& folder : folder_and_parents_up_to(argv[i + 1], argv[i + 2], same_name))
                removals.push_back({true, std::move(folder)});
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return removals;
}

int run(int argc, wchar_t** argv) {
    if (argc < 2)
        return usage_error();
    const std::wstring_view command = argv[1];
    if (command == L"add-to-path" && argc == 3)
        return add_to_path(argv[2]);
    if (command == L"remove-from-path" && (argc == 3 || argc == 4)) {
        if (argc == 4 && std::wstring_view(argv[3]) != L"--delete-if-empty")
            return usage_error();
        return remove_from_path(argv[2], argc == 4);
    }
    if (command == L"running" && argc >= 3)
        return running(std::vector<std::wstring>(argv + 2, argv + argc));
    if ((command == L"remove-after-exit" || command == L"wait-then-remove") && argc >= 3) {
        const auto removals = removals_of(argc, argv, 3);
        if (!removals)
            return usage_error();
        wchar_t* end = nullptr;
        const unsigned long long number = std::wcstoull(argv[2], &end, 10);
        if (end == argv[2] || *end != L'\0')
            return usage_error();
        if (command == L"remove-after-exit")
            return remove_after_exit(static_cast<DWORD>(number), *removals);
        return wait_then_remove(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number)), *removals);
    }
    return usage_error();
}

}  // namespace
}  // namespace quillmere::setup_support

int wmain(int argc, wchar_t** argv) {
    using namespace quillmere::setup_support;
    try {
        return run(argc, argv);
    } catch (const UnreadablePath& e) {
        std::printf("%s\n", e.what());
        return unreadable;
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return system_failure;
    }
}
