// Opening the input PDF and replacing the output document atomically, with a POSIX and a
// Windows branch for the few calls that differ.
#include "conversion/platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "conversion/model/conversion_error.h"
#include "conversion/model/system_failure.h"
#include "conversion/platform/interruption.h"
#include "conversion/platform/this_process.h"

namespace quillmere {
namespace {

// Why the system refused a step: its error code, or a fact it gave instead (neither: it did
// not refuse).
struct Refusal {
    std::error_code code;
    SystemFact fact;

    bool refused() const { return code || fact.kind != SystemFact::Kind::none; }
};

Refusal errno_refusal(int error) {
    return {errno_code(error), {}};
}

Refusal fact_refusal(SystemFact::Kind kind) {
    SystemFact fact;
    fact.kind = kind;
    return {{}, fact};
}

Refusal name_refusal_of(SystemFact::Kind kind, NameProblem problem) {
    Refusal refusal = fact_refusal(kind);
    refusal.fact.name = std::move(problem);
    return refusal;
}

// The input PDF could not be opened or read (`operation`).
[[noreturn]] void fail_reading(SystemOperation operation, const std::filesystem::path& path,
                               Refusal why) {
    throw SystemFailure(operation, path, why.code, std::move(why.fact));
}

[[noreturn]] void fail_reading(SystemOperation operation, const std::filesystem::path& path,
                               int error) {
    fail_reading(operation, path, errno_refusal(error));
}

// The document could not be saved at `target`.
[[noreturn]] void fail_writing(const std::filesystem::path& target, Refusal why) {
    throw SystemFailure(SystemOperation::write_file, target, why.code, std::move(why.fact));
}

[[noreturn]] void fail_writing(const std::filesystem::path& target, int error) {
    fail_writing(target, errno_refusal(error));
}

// What an open file (or a path) is: a file on a disk, a folder, or something else, `kind`.
struct WhatItIs {
    enum Is { file, folder, other } is = file;
    FileKind kind = FileKind::other;
};

// Why a rename failed (nothing: it did not fail), and whether the system's answer is one it
// gives for a name its file system cannot hold.
struct RenameFailure {
    Refusal why;
    bool refusal_of_the_name = false;
};

#ifdef _WIN32
using native_size = unsigned int;
// Files are opened as O_CLOEXEC opens them on POSIX: no child inherits them (a reader
// started for one document while another is written would keep that one open, and its save
// would then meet a sharing violation).
int open_for_reading(const std::filesystem::path& p) {
    // Others may read the file meanwhile, but not change, rename or remove it.
    int fd = -1;
    const int flags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
    _doserrno = 0;  // the system's own reason, should the open fail
    return _wsopen_s(&fd, p.c_str(), flags, _SH_DENYWR, 0) == 0 ? fd : -1;
}
int create_exclusive(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
// What Windows reports of a file: another program's hold on it, the C library's errno value
// where one says what the system says (as the file's other failures are told), or else the
// system's own code.
Refusal system_refusal(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return fact_refusal(SystemFact::Kind::open_in_another_program);
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return errno_refusal(ENOENT);
        case ERROR_ACCESS_DENIED:
            return errno_refusal(EACCES);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return errno_refusal(EEXIST);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return errno_refusal(ENOSPC);
        case ERROR_FILENAME_EXCED_RANGE:
            return errno_refusal(ENAMETOOLONG);
        default:
            return {std::error_code(static_cast<int>(error), std::system_category()), {}};
    }
}
// Why open_for_reading failed: the C library's errno value says "Permission denied" for a
// file that another program holds open for writing as well, which the system's own reason
// tells apart; a name Windows does not allow is named instead of "Invalid argument".
Refusal open_refusal(const std::filesystem::path& path, int error) {
    const DWORD system = static_cast<DWORD>(_doserrno);
    if (system == ERROR_SHARING_VIOLATION || system == ERROR_LOCK_VIOLATION)
        return system_refusal(system);
    if (error == EINVAL || system == ERROR_INVALID_NAME) {
        if (std::optional<NameProblem> problem = name_refusal(path.filename()))
            return name_refusal_of(SystemFact::Kind::name_not_allowed, std::move(*problem));
    }
    return errno_refusal(error);
}
long long read_some(int fd, char* data, std::size_t size) {
    return _read(fd, data, static_cast<native_size>(size > 1U << 30 ? 1U << 30 : size));
}
int flush_to_disk(int fd) {
    return _commit(fd);
}
// NTFS logs a rename with the file system's other changes of its folders, and a program
// that is not an administrator has no call that flushes that log for one folder: the name
// is left to it (the file's bytes were flushed before the rename).
int flush_folder(const std::filesystem::path& /*folder*/) {
    return 0;
}
void start_writing_back(int /*fd*/) {}
long long read_at(int fd, char* data, std::size_t size, std::size_t offset) {
    if (_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0)
        return -1;
    return read_some(fd, data, size);
}
int close_file(int fd) {
    return _close(fd);
}
FileState state_of(int fd) {
    FILE_BASIC_INFO times{};
    FILE_STANDARD_INFO standard{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return {};
    return {static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
            times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart, standard.NumberOfLinks};
}
// What an open file is: a file on a disk, a folder, or something else.
WhatItIs what_it_is(int fd) {
    switch (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
        case FILE_TYPE_DISK: {
            struct _stat64 info {};
            return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFDIR) != 0
                       ? WhatItIs{WhatItIs::folder}
                       : WhatItIs{};
        }
        case FILE_TYPE_PIPE:
            return {WhatItIs::other, FileKind::pipe};
        case FILE_TYPE_CHAR:
            return {WhatItIs::other, FileKind::device};
        default:
            return {WhatItIs::other, FileKind::other};
    }
}
// The same for a path that could not be opened as a file (a file: none, or one that is a
// file).
WhatItIs what_it_is(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored) ? WhatItIs{WhatItIs::folder} : WhatItIs{};
}
void stop_waiting(int /*fd*/) {}
// Windows makes no file without a name: every temporary file is a named one.
int create_unnamed_in(const std::filesystem::path& /*folder*/) {
    return -1;
}
int name_unnamed(int /*fd*/, const std::filesystem::path& /*name*/) {
    return ENOTSUP;
}
long long write_some(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<native_size>(size > 1U << 30 ? 1U << 30 : size));
}
// The only permission Windows keeps is whether a file may be written, and a file that is
// replaced may be (check_writable): the new file is so already.
int copy_permissions(int /*fd*/, std::filesystem::perms /*permissions*/) {
    return 0;
}
// The file systems Windows writes (NTFS, exFAT, FAT) ignore case in every folder; the rare
// folder set to tell case apart is taken as one that ignores it, which costs no more than
// files converted one after another.
bool every_folder_folds_case() {
    return true;
}
// Why Windows would refuse to let a save replace the file at `path` (nothing: it would not):
// a name longer than a file name may be, the read-only attribute (which an administrator's
// open ignores under Wine), or another program that holds the file open. The file is opened
// as the save treats it, written and then removed by the rename: a program that keeps it
// open while it lets others read it (Word keeps its documents so) refuses both.
Refusal write_refusal(const std::filesystem::path& path,
                      const std::filesystem::file_status& status) {
    if (path.filename().native().size() > 255)
        return errno_refusal(ENAMETOOLONG);
    if (!std::filesystem::is_regular_file(status))
        return {};
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return fact_refusal(SystemFact::Kind::read_only);
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return {};
    }
    const DWORD error = GetLastError();
    // Gone meanwhile: the save makes a new one.
    return error == ERROR_FILE_NOT_FOUND ? Refusal{} : system_refusal(error);
}
// Whether Windows removes the open file when its last handle closes.
bool set_removed_on_close(HANDLE file, bool removed) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(removed ? TRUE : FALSE)};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}
// A new file of the name `p` for a save, hidden, that Windows removes when its last handle
// closes, however this process ends (Ctrl+C, the console closing, TerminateProcess, a crash):
// its disposition says so until the save puts it in place. Shared for removal alone, so
// that an interruption may also remove it by name should the system refuse that
// disposition. -1 when it cannot be made, with errno EEXIST for a name taken, and otherwise
// the system's reason in `why`.
int create_temporary(const std::filesystem::path& p, Refusal& why) {
    const HANDLE file = CreateFileW(p.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EIO;
        why = system_refusal(error);
        return -1;
    }
    set_removed_on_close(file, true);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        errno = EMFILE;
        return -1;
    }
    return fd;
}
// The attributes a new document gets: those of the document it replaces that say how it is
// kept (hidden, system, not indexed), and archive, as a file newly written has.
DWORD attributes_for_document(const std::filesystem::path& destination) {
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD old = GetFileAttributesW(destination.c_str());
    return (old != INVALID_FILE_ATTRIBUTES ? old & kept : 0) | FILE_ATTRIBUTE_ARCHIVE;
}
// Renames the open file to `destination`, over a file that is there. The rename takes a
// whole path; one that is whole already stays as it is (the C++ library takes one of the
// form \\?\ for a path from the drive's root, and would make it another).
bool rename_open_file(HANDLE file, const std::filesystem::path& destination) {
    std::error_code error;
    const bool whole = destination.native().starts_with(L"\\\\?\\") || destination.is_absolute();
    const std::wstring name =
        whole ? destination.native() : std::filesystem::absolute(destination, error).native();
    if (error) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.c_str(), name.c_str() + name.size() + 1, rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}
#else
int open_for_reading(const std::filesystem::path& p) {
    // Without waiting: a named pipe would wait here for someone to write into it, and a
    // terminal would become this process's.
    return ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}
// Reads on the descriptor wait for their bytes again.
void stop_waiting(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}
int create_exclusive(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int flush_to_disk(int fd) {
    return ::fsync(fd);
}
// The new file's pages go to the disk now (on Linux the file system gives them their place
// on the disk in the journal's running transaction, which the first flush of several files
// then writes once for all); only a hint: the flush that follows is what makes them durable.
void start_writing_back(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    static_cast<void>(fd);
#endif
}
// A folder's names go to disk with the folder's own fsync: the fsync of a file covers its
// bytes, not the name a link or a rename gave it afterwards. Nothing is done where it cannot
// be: a folder this user may write but not read cannot be opened, and some file systems
// (FUSE ones, say) flush no folders.
int flush_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    if (error == EINVAL || error == ENOSYS || error == EROFS || error == EBADF ||
        error == EOPNOTSUPP)
        return 0;
#if ENOTSUP != EOPNOTSUPP
    if (error == ENOTSUP)
        return 0;
#endif
    return error;
}
int open_existing_for_writing(const std::filesystem::path& p) {
    // Without waiting, should the file turn out to be a FIFO by now.
    return ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}
long long read_at(int fd, char* data, std::size_t size, std::size_t offset) {
    return ::pread(fd, data, size, static_cast<off_t>(offset));
}
int close_file(int fd) {
    return ::close(fd);
}
FileState state_of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim), static_cast<std::uint64_t>(info.st_nlink)};
}
// What a file of this mode is.
WhatItIs what_mode_says(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return {WhatItIs::folder};
    if (S_ISFIFO(mode))
        return {WhatItIs::other, FileKind::named_pipe};
    if (S_ISSOCK(mode))
        return {WhatItIs::other, FileKind::socket};
    if (S_ISCHR(mode))
        return {WhatItIs::other, FileKind::character_device};
    if (S_ISBLK(mode))
        return {WhatItIs::other, FileKind::block_device};
    return {WhatItIs::other, FileKind::other};
}
WhatItIs what_it_is(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? what_mode_says(info.st_mode) : WhatItIs{};
}
// The same for a path that could not be opened (a socket cannot be): a file when it is none.
WhatItIs what_it_is(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? what_mode_says(info.st_mode) : WhatItIs{};
}
// A new file in `folder` that has no name yet (O_TMPFILE): an interrupted save leaves
// nothing behind. -1 where the system or the file system cannot make one.
int create_unnamed_in(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    // It is named through /proc/self/fd when complete: without /proc, it could not be.
    static const bool can_be_named = process_file_system_mounted();
    if (!can_be_named)
        return -1;
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    static_cast<void>(folder);
    return -1;
#endif
}
// Gives a file made by create_unnamed_in the name `name`; returns 0 or the errno value.
int name_unnamed(int fd, const std::filesystem::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}
long long write_some(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
// Where the file system keeps no permission bits (FAT and exFAT, NTFS through FUSE), it
// refuses to set them with ENOSYS, EOPNOTSUPP or EPERM (the new file is this process's own,
// so EPERM cannot mean another owner's file): the new file then has the bits that file
// system gives every file, as the old one had, and the save goes on.
int copy_permissions(int fd, std::filesystem::perms permissions) {
    if (::fchmod(fd, static_cast<mode_t>(permissions)) == 0)
        return 0;
    const int error = errno;
    if (error == ENOSYS || error == EOPNOTSUPP || error == EPERM)
        return 0;
#if ENOTSUP != EOPNOTSUPP
    if (error == ENOTSUP)
        return 0;
#endif
    return error;
}
// Folders that ignore case (FAT, exFAT, ext4 folders made so) sit beside folders that do
// not: each is asked (folder_folds_case).
bool every_folder_folds_case() {
    return false;
}
// A plain open for writing shows every refusal here: what it says of a file that is there
// (nothing: it refuses nothing).
Refusal write_refusal(const std::filesystem::path& path,
                      const std::filesystem::file_status& status) {
    if (!std::filesystem::is_regular_file(status))
        return {};
    const int fd = open_existing_for_writing(path);
    if (fd < 0)
        return errno_refusal(errno);
    close_file(fd);
    return {};
}
// A new file of the name `p` for a save; -1 when it cannot be made, with errno (EEXIST for a
// name taken).
int create_temporary(const std::filesystem::path& p, Refusal& /*why*/) {
    return create_exclusive(p);
}
Refusal open_refusal(const std::filesystem::path& /*path*/, int error) {
    return errno_refusal(error);
}
// Puts `from` in the place of `to` in one step. A name the file system cannot hold is
// refused with EINVAL (Linux's FAT) or EPERM (FUSE file systems, NTFS-3G).
RenameFailure rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return {};
    const int error = errno;
    return {errno_refusal(error), error == EINVAL || error == EPERM};
}
#endif

// Owns one open file descriptor.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                close_file(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~FileHandle() {
        if (fd_ >= 0)
            close_file(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now and reports the result; the destructor then has nothing left to do.
    int close() {
        if (fd_ < 0)
            return 0;
        const int result = close_file(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

#ifdef _WIN32
// Puts the open new file `file` (named `temporary`) in the place of `destination` in one
// step, and closes it: renamed through its handle, so that it stays one that Windows
// removes on closing until the very rename (the disposition is cleared just before it, and
// set again should the rename fail). An interruption meanwhile waits for the rename; one that
// has begun already leaves the file to be removed.
RenameFailure put_in_place(FileHandle& file, const std::filesystem::path& /*temporary*/,
                           const std::filesystem::path& destination) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.get()));
    FILE_BASIC_INFO basic{};  // times of zero are left as they are
    basic.FileAttributes = attributes_for_document(destination);
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    DWORD error = ERROR_SUCCESS;
    {
        const InterruptionHeldOff held_off;
        if (held_off.interrupted())
            return {fact_refusal(SystemFact::Kind::interrupted)};
        set_removed_on_close(handle, false);
        if (!rename_open_file(handle, destination)) {
            error = GetLastError();
            set_removed_on_close(handle, true);
        }
    }
    // Once renamed, the document is in place: its bytes were flushed before.
    file.close();
    if (error == ERROR_SUCCESS)
        return {};
    return {system_refusal(error), error == ERROR_INVALID_NAME};
}
#else
// Closes the new file `file` and puts it (named `temporary`) in the place of `destination`
// in one step.
RenameFailure put_in_place(FileHandle& file, const std::filesystem::path& temporary,
                           const std::filesystem::path& destination) {
    if (file.close() != 0)
        return {errno_refusal(errno)};
    return rename_over(temporary, destination);
}
#endif


}  // namespace

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

namespace {

// The device that a name of a file stands for on Windows ("" none): the part before its
// first dot, less the spaces it ends in, in upper case, when it is one of Windows' devices.
std::string device_named(std::string text) {
    text = text.substr(0, text.find('.'));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (text == "CON" || text == "PRN" || text == "AUX" || text == "NUL")
        return text;
    if (!text.starts_with("COM") && !text.starts_with("LPT"))
        return "";
    const std::string_view number = std::string_view(text).substr(3);
    const bool digit = number.size() == 1 && number[0] >= '1' && number[0] <= '9';
    // ¹ ² ³ in UTF-8.
    const bool superscript =
        number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
    return digit || superscript ? text : "";
}

}  // namespace

std::filesystem::path file_name_as_opened(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
#ifdef _WIN32
    if (path.native().starts_with(L"\\\\?\\"))
        return name;
    std::wstring text = name.native();
    while (!text.empty() && (text.back() == L'.' || text.back() == L' '))
        text.pop_back();
    return text;
#else
    return name;
#endif
}

std::optional<NameProblem> windows_name_problem(const std::filesystem::path& name, bool devices) {
    using Kind = NameProblem::Kind;
    const std::string text = path_to_utf8(name);
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            return NameProblem{Kind::control_character, {}};
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return NameProblem{Kind::character, std::string(1, c)};
    }
    if (devices) {
        if (std::string device = device_named(text); !device.empty())
            return NameProblem{Kind::device, std::move(device)};
    }
    if (!text.empty() && text.back() == '.')
        return NameProblem{Kind::ends_in_dot, {}};
    if (!text.empty() && text.back() == ' ')
        return NameProblem{Kind::ends_in_space, {}};
    return std::nullopt;
}

std::optional<NameProblem> name_refusal(const std::filesystem::path& name) {
#ifdef _WIN32
    return windows_name_problem(name);
#else
    static_cast<void>(name);
    return std::nullopt;
#endif
}

namespace {

// Opens a file for reading, with the failures every reader of input files gives.
// Refuses what is not a file on a disk, saying what it is (a folder as the system does).
void refuse_unless_file(const WhatItIs& found, const std::filesystem::path& path) {
    if (found.is == WhatItIs::file)
        return;
    if (found.is == WhatItIs::folder)
        fail_reading(SystemOperation::read_file, path, EISDIR);
    Refusal why = fact_refusal(SystemFact::Kind::not_a_file);
    why.fact.file_kind = found.kind;
    fail_reading(SystemOperation::read_file, path, std::move(why));
}

int open_input(const std::filesystem::path& path) {
    FileHandle file(open_for_reading(path));
    if (file.get() < 0) {
        Refusal why = open_refusal(path, errno);
        // What cannot be opened as a file at all (a socket; a folder on Windows) is named.
        refuse_unless_file(what_it_is(path), path);
        fail_reading(SystemOperation::open_file, path, std::move(why));
    }
    refuse_unless_file(what_it_is(file.get()), path);
    stop_waiting(file.get());
    return file.release();
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : path_(path), descriptor_(open_input(path)) {}

InputFile::InputFile(int descriptor, const std::filesystem::path& path)
    : path_(path), descriptor_(descriptor) {
    try {
        refuse_unless_file(what_it_is(descriptor_), path);
    } catch (...) {
        close_file(descriptor_);
        throw;
    }
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

InputFile::~InputFile() {
    if (descriptor_ >= 0)
        close_file(descriptor_);
}

std::string InputFile::head(std::size_t count) const {
    std::string bytes(count, '\0');
    std::size_t used = 0;
    while (used < count) {
        const long long got = read_at(descriptor_, bytes.data() + used, count - used, used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail_reading(SystemOperation::read_file, path_, errno);
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    return bytes;
}

FileState InputFile::state() const {
    return state_of(descriptor_);
}

int InputFile::release() {
    return std::exchange(descriptor_, -1);
}

#ifdef _WIN32

MappedFile::MappedFile(const InputFile& file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor()));
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size))
        fail_reading(SystemOperation::read_file, file.path(), EBADF);
    size_ = static_cast<std::size_t>(size.QuadPart);
    if (size_ == 0)
        return;
    mapping_ = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_ != nullptr)
        data_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (data_ == nullptr) {
        if (mapping_ != nullptr)
            CloseHandle(mapping_);
        fail_reading(SystemOperation::read_file, file.path(), ENOMEM);
    }
}

void MappedFile::release_resident_pages() const {
    if (data_ != nullptr)
        VirtualUnlock(const_cast<char*>(data_), size_);  // takes unlocked pages out of the set
}

MappedFile::~MappedFile() {
    if (data_ != nullptr)
        UnmapViewOfFile(data_);
    if (mapping_ != nullptr)
        CloseHandle(mapping_);
}

#else

MappedFile::MappedFile(const InputFile& file) {
    struct stat info {};
    if (::fstat(file.descriptor(), &info) != 0)
        fail_reading(SystemOperation::read_file, file.path(), errno);
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ == 0)
        return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (mapped == MAP_FAILED)
        fail_reading(SystemOperation::read_file, file.path(), errno);
    data_ = static_cast<const char*>(mapped);
}

void MappedFile::release_resident_pages() const {
    if (data_ != nullptr)
        ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr)
        ::munmap(const_cast<char*>(data_), size_);
}

#endif

namespace {

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::mutex flush_listener_mutex;
FlushListener flush_listener;

void tell_of_flush(const std::filesystem::path& flushed) {
    const std::lock_guard lock(flush_listener_mutex);
    if (flush_listener)
        flush_listener(flushed);
}

// A name for a temporary file in `folder`, hidden, and free as likely as not: ".qm", eight
// random letters and digits, ".tmp". Short on purpose: a destination whose name is near the
// file system's length limit must still leave room for its temporary sibling.
std::filesystem::path temporary_name_in(const std::filesystem::path& folder) {
    // One generator per thread: files may be saved from several threads at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".qm";
    std::uint64_t value = generator();
    for (int i = 0; i < 8; ++i) {
        name.push_back(digits[value % 36]);
        value /= 36;
    }
    return folder / (name + ".tmp");
}

// The new file of a save, beside its destination: without a name until it is complete
// where the system allows (nothing is left should the program end meanwhile, however it
// ends), otherwise with a short hidden one that an interruption removes. Removed unless it
// took the destination's place. Failures name `target`, the path the caller asked for.
class NewFile {
  public:
    NewFile(const std::filesystem::path& destination, const std::filesystem::path& target)
        : destination_(destination), target_(target),
          file_(create_unnamed_in(destination.parent_path())) {
        if (file_.get() < 0)
            create_named();
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (committed_)
            return;
        // Closed first: Windows removes no file that is open.
        file_.close();
        if (!name_.empty())
            remove_quietly(name_);
    }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            const long long written = write_some(file_.get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                fail_writing(target_, written < 0 ? errno : EIO);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void start_flushing() { start_writing_back(file_.get()); }

    // Flushes the file to disk and puts it in the destination's place, with the permission
    // bits of the file it replaces where the file system keeps them. A file without a name
    // where nothing is at the destination is given the destination's name at once (a link
    // never replaces a file: one that came there meanwhile is replaced as any other).
    void commit() {
        std::error_code error;
        const auto existing = std::filesystem::status(destination_, error);
        if (!error && std::filesystem::is_regular_file(existing)) {
            if (const int failure = copy_permissions(file_.get(), existing.permissions()))
                fail_writing(target_, failure);
        }
        if (flush_to_disk(file_.get()) != 0)
            fail_writing(target_, errno);
        tell_of_flush(destination_);
        if (name_.empty() && existing.type() == std::filesystem::file_type::not_found &&
            name_unnamed(file_.get(), destination_) == 0) {
            committed_ = true;
            if (file_.close() != 0)
                fail_writing(target_, errno);
            return;
        }
        if (name_.empty())
            give_name();
        const RenameFailure failure = put_in_place(file_, name_, destination_);
        if (failure.why.refused()) {
            // With nothing at the destination, the refusal was of its name: one that the
            // system's own words would not explain (FAT's forbidden characters) is named.
            if (failure.refusal_of_the_name && !std::filesystem::exists(existing)) {
                if (auto problem = windows_name_problem(destination_.filename(), false)) {
                    fail_writing(target_,
                                 name_refusal_of(SystemFact::Kind::name_not_allowed_by_file_system,
                                                 std::move(*problem)));
                }
            }
            fail_writing(target_, failure.why);
        }
        committed_ = true;
    }

  private:
    // Gives the file a free name beside the destination: `claim` takes the name offered (0)
    // or says why not (EEXIST: taken meanwhile, so another is tried), with the system's own
    // reason when it gives one.
    template <typename Claim>
    void claim_free_name(Claim claim) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path name = temporary_name_in(destination_.parent_path());
            auto listed = std::make_unique<ListedTemporaryFile>(name);
            Refusal why;
            const int failure = claim(name, why);
            if (failure == 0) {
                name_ = name;
                listed_ = std::move(listed);
                return;
            }
            if (failure != EEXIST)
                fail_writing(target_, why.refused() ? std::move(why) : errno_refusal(failure));
        }
        fail_writing(target_, EEXIST);
    }

    void create_named() {
        claim_free_name([this](const std::filesystem::path& name, Refusal& why) {
            const int fd = create_temporary(name, why);
            if (fd < 0)
                return errno;
            file_ = FileHandle(fd);
            return 0;
        });
    }

    void give_name() {
        claim_free_name([this](const std::filesystem::path& name, Refusal& /*why*/) {
            return name_unnamed(file_.get(), name);
        });
    }

    std::filesystem::path destination_;
    std::filesystem::path target_;
    FileHandle file_;
    std::filesystem::path name_;  // empty while the file has no name
    std::unique_ptr<ListedTemporaryFile> listed_;
    bool committed_ = false;
};

// The file that `target` finally names: symbolic links followed, through chains of them, to
// their last target, which need not exist.
std::filesystem::path final_target(const std::filesystem::path& target) {
    std::filesystem::path path = target;
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) || error)
            return path;
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error)
            fail_writing(target, Refusal{error, {}});
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    fail_writing(target, ELOOP);
}

// Refuses a destination that a plain write would refuse too: a name the system does not
// allow, a folder, or a file this user may not write (on Windows, one with the read-only
// attribute, or one that another program holds open).
void check_writable(const std::filesystem::path& destination, const std::filesystem::path& target) {
    if (std::optional<NameProblem> problem = name_refusal(destination.filename()))
        fail_writing(target,
                     name_refusal_of(SystemFact::Kind::name_not_allowed, std::move(*problem)));
    std::error_code error;
    const auto status = std::filesystem::status(destination, error);
    if (std::filesystem::is_directory(status))
        fail_writing(target, EISDIR);
    if (Refusal refusal = write_refusal(destination, status); refusal.refused())
        fail_writing(target, std::move(refusal));
}

}  // namespace

#ifdef _WIN32

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    // Opened for nothing but its attributes, folders too.
    const HANDLE file = CreateFileW(path.c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                            information.nFileIndexLow};
}

#else

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    struct stat information {};
    if (::stat(path.c_str(), &information) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(information.st_dev),
                        static_cast<std::uint64_t>(information.st_ino)};
}

#endif

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

bool folder_folds_case(const std::filesystem::path& folder) {
    if (every_folder_folds_case())
        return true;
    // A file of a fresh name, looked up by that name in upper case: found only where the
    // file system takes the two for one.
    const auto exists = [](const std::filesystem::path& path) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name = temporary_name_in(folder);
        std::string upper = path_to_utf8(name.filename());
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
        const std::filesystem::path other = folder / path_from_utf8(upper);
        if (exists(other))
            continue;
        const ListedTemporaryFile listed(name);
        FileHandle file(create_exclusive(name));
        if (file.get() < 0) {
            if (errno == EEXIST)
                continue;
            return true;  // cannot tell; no save can write there either
        }
        file.close();
        const bool folds = exists(other);
        remove_quietly(name);
        return folds;
    }
    return true;
}

std::filesystem::path file_written_for(const std::filesystem::path& target) {
    try {
        const std::filesystem::path file = final_target(target);
        std::error_code error;
        const std::filesystem::path folder =
            std::filesystem::weakly_canonical(std::filesystem::absolute(file).parent_path(), error);
        return error ? std::filesystem::absolute(file, error) : folder / file.filename();
    } catch (const SystemFailure&) {
        return target;  // a loop of links: its save fails anyway
    }
}

struct WrittenFile::Parts {
    Parts(const std::filesystem::path& target, const std::filesystem::path& destination)
        : folder(destination.has_parent_path() ? destination.parent_path()
                                               : std::filesystem::path(".")),
          file(destination, target) {}
    std::filesystem::path folder;
    NewFile file;
};

WrittenFile::WrittenFile(const std::filesystem::path& target,
                         const std::function<void(const WriteBytes&)>& write) {
    // A link at the target stays a link: the file it leads to is what gets replaced.
    const std::filesystem::path destination = final_target(target);
    check_writable(destination, target);
    parts_ = std::make_unique<Parts>(target, destination);
    NewFile& file = parts_->file;
    try {
        write([&file](std::string_view bytes) { file.write(bytes); });
    } catch (const SystemFailure&) {
        throw;
    } catch (const ConversionError&) {
        throw;  // a writer's failure of its own, worded already
    } catch (const std::runtime_error& error) {
        // The writer's own words (libzip's), as the reason.
        Refusal why = fact_refusal(SystemFact::Kind::described);
        why.fact.text = error.what();
        fail_writing(target, std::move(why));
    }
}

WrittenFile::~WrittenFile() = default;
WrittenFile::WrittenFile(WrittenFile&& other) noexcept = default;
WrittenFile& WrittenFile::operator=(WrittenFile&& other) noexcept = default;

void WrittenFile::start_flushing() {
    parts_->file.start_flushing();
}

void WrittenFile::put_in_place() {
    parts_->file.commit();
}

const std::filesystem::path& WrittenFile::folder() const {
    return parts_->folder;
}

std::error_code flush_names_in(const std::filesystem::path& folder) {
    if (const int error = flush_folder(folder))
        return errno_code(error);
    tell_of_flush(folder);
    return {};
}

void listen_to_flushes(FlushListener listener) {
    const std::lock_guard lock(flush_listener_mutex);
    flush_listener = std::move(listener);
}

void replace_file_atomically(const std::filesystem::path& target,
                             const std::function<void(const WriteBytes&)>& write) {
    WrittenFile file(target, write);
    file.put_in_place();
    if (const std::error_code error = flush_names_in(file.folder()))
        fail_writing(target, Refusal{error, {}});
}

}  // namespace quillmere
