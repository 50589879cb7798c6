// Opening the input PDF and replacing the output document atomically, with a POSIX and a
// Windows branch for the few calls that differ.
#include "conversion/platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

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

#include "conversion/platform/interruption.h"
#include "conversion/platform/this_process.h"

namespace quillmere {
namespace {

std::string describe_errno(int error) {
    return std::generic_category().message(error);
}

// "Cannot open {path}: {description}" and its kin, for the input PDF.
[[noreturn]] void fail_reading(std::string_view action, const std::filesystem::path& path,
                               int error) {
    throw ConversionError(
        ErrorCategory::input_file,
        std::string(action) + " " + path_to_utf8(path) + ": " + describe_errno(error));
}

// "Cannot write {target}: {description}", for the document.
[[noreturn]] void fail_writing(const std::filesystem::path& target,
                               const std::string& description) {
    throw ConversionError(ErrorCategory::output_file,
                          "Cannot write " + path_to_utf8(target) + ": " + description);
}

[[noreturn]] void fail_writing(const std::filesystem::path& target, int error) {
    fail_writing(target, describe_errno(error));
}

// Why a rename failed: the system's description (empty: it did not fail), and whether the
// system's answer is one it gives for a name its file system cannot hold.
struct RenameFailure {
    std::string description;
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
    return _wsopen_s(&fd, p.c_str(), flags, _SH_DENYWR, 0) == 0 ? fd : -1;
}
int create_exclusive(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long long read_some(int fd, char* data, std::size_t size) {
    return _read(fd, data, static_cast<native_size>(size > 1U << 30 ? 1U << 30 : size));
}
int flush_to_disk(int fd) {
    return _commit(fd);
}
int open_existing_for_writing(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}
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
// What an open file is when it is no file on a disk: "" for a file, else its kind.
std::string kind_other_than_file(int fd) {
    switch (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
        case FILE_TYPE_DISK: {
            struct _stat64 info {};
            return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFDIR) != 0 ? "a folder" : "";
        }
        case FILE_TYPE_PIPE:
            return "a pipe";
        case FILE_TYPE_CHAR:
            return "a device";
        default:
            return "not a file";
    }
}
// The same for a path that could not be opened as a file ("": none, or one that is a file).
std::string kind_other_than_file(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored) ? "a folder" : "";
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
// Why Windows refuses to write `path`, as an errno value, where its refusal does not show
// in an attempt to open the file (0: no refusal): a name longer than a file name may be,
// and the read-only attribute, which an administrator's open ignores under Wine.
int write_refusal(const std::filesystem::path& path) {
    if (path.filename().native().size() > 255)
        return ENAMETOOLONG;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return EACCES;
    return 0;
}
// Puts `from` in the place of `to` in one step. A file already there is replaced with
// ReplaceFileW, which gives the new file the old one's attributes and security; a new name
// is made with MoveFileExW.
RenameFailure rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr))
        return {};
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    const DWORD error = GetLastError();
    return {std::system_category().message(static_cast<int>(error)), error == ERROR_INVALID_NAME};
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
// What a file of this mode is when it is not a regular file: "" for a regular file.
std::string kind_of_mode(mode_t mode) {
    if (S_ISREG(mode))
        return "";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a file";
}
std::string kind_other_than_file(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? kind_of_mode(info.st_mode) : "";
}
// The same for a path that could not be opened (a socket cannot be): "" when it is none.
std::string kind_other_than_file(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? kind_of_mode(info.st_mode) : "";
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
// A plain open for writing shows every refusal here.
int write_refusal(const std::filesystem::path& /*path*/) {
    return 0;
}
// Puts `from` in the place of `to` in one step. A name the file system cannot hold is
// refused with EINVAL (Linux's FAT) or EPERM (FUSE file systems, NTFS-3G).
RenameFailure rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return {};
    const int error = errno;
    return {describe_errno(error), error == EINVAL || error == EPERM};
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
        const int result = close_file(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};


}  // namespace

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

namespace {

// Opens a file for reading, with the messages every reader of input files gives.
// Refuses what is not a file on a disk, naming what it is (a folder keeps the system's
// own words).
void refuse_unless_file(const std::string& kind, const std::filesystem::path& path) {
    if (kind.empty())
        return;
    if (kind == "a folder")
        fail_reading("Cannot read", path, EISDIR);
    throw ConversionError(ErrorCategory::input_file, "Cannot read " + path_to_utf8(path) +
                                                         ": it is " + kind + ", not a file");
}

int open_input(const std::filesystem::path& path) {
    FileHandle file(open_for_reading(path));
    if (file.get() < 0) {
        const int error = errno;
        // What cannot be opened as a file at all (a socket; a folder on Windows) is named.
        refuse_unless_file(kind_other_than_file(path), path);
        fail_reading("Cannot open", path, error);
    }
    refuse_unless_file(kind_other_than_file(file.get()), path);
    stop_waiting(file.get());
    return file.release();
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : path_(path), descriptor_(open_input(path)) {}

InputFile::InputFile(int descriptor, const std::filesystem::path& path)
    : path_(path), descriptor_(descriptor) {
    try {
        refuse_unless_file(kind_other_than_file(descriptor_), path);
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
            fail_reading("Cannot read", path_, errno);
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
        fail_reading("Cannot read", file.path(), EBADF);
    size_ = static_cast<std::size_t>(size.QuadPart);
    if (size_ == 0)
        return;
    mapping_ = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_ != nullptr)
        data_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (data_ == nullptr) {
        if (mapping_ != nullptr)
            CloseHandle(mapping_);
        fail_reading("Cannot read", file.path(), ENOMEM);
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
        fail_reading("Cannot read", file.path(), errno);
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ == 0)
        return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (mapped == MAP_FAILED)
        fail_reading("Cannot read", file.path(), errno);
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

// Whether `name` is one that FAT forbids, and Windows with it: it holds one of
// \ : * ? " < > | or a control character, or it ends in a dot or a space.
bool name_fat_forbids(const std::filesystem::path& name) {
    const std::string text = path_to_utf8(name);
    if (text.empty())
        return false;
    if (text.back() == '.' || text.back() == ' ')
        return true;
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos;
    });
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
        if (!name_.empty() && !committed_)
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

    // Flushes the file to disk and puts it in the destination's place, with the permission
    // bits of the file it replaces where the file system keeps them.
    void commit() {
        std::error_code error;
        const auto existing = std::filesystem::status(destination_, error);
        if (!error && std::filesystem::is_regular_file(existing)) {
            if (const int failure = copy_permissions(file_.get(), existing.permissions()))
                fail_writing(target_, failure);
        }
        if (flush_to_disk(file_.get()) != 0)
            fail_writing(target_, errno);
        if (name_.empty())
            give_name();
        if (file_.close() != 0)
            fail_writing(target_, errno);
        const RenameFailure failure = rename_over(name_, destination_);
        if (!failure.description.empty()) {
            // With nothing at the destination, the refusal was of its name: one that the
            // system's own words would not explain (FAT's forbidden characters) is named.
            if (failure.refusal_of_the_name && !std::filesystem::exists(existing) &&
                name_fat_forbids(destination_.filename()))
                fail_writing(target_, "the file system of its folder does not allow this name");
            fail_writing(target_, failure.description);
        }
        committed_ = true;
    }

  private:
    // Gives the file a free name beside the destination: `claim` takes the name offered (0)
    // or says why not (EEXIST: taken meanwhile, so another is tried).
    template <typename Claim>
    void claim_free_name(Claim claim) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path name = temporary_name_in(destination_.parent_path());
            auto listed = std::make_unique<ListedTemporaryFile>(name);
            const int failure = claim(name);
            if (failure == 0) {
                name_ = name;
                listed_ = std::move(listed);
                return;
            }
            if (failure != EEXIST)
                fail_writing(target_, failure);
        }
        fail_writing(target_, EEXIST);
    }

    void create_named() {
        claim_free_name([this](const std::filesystem::path& name) {
            const int fd = create_exclusive(name);
            if (fd < 0)
                return errno;
            file_ = FileHandle(fd);
            return 0;
        });
    }

    void give_name() {
        claim_free_name([this](const std::filesystem::path& name) {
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
            fail_writing(target, error.message());
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    fail_writing(target, ELOOP);
}

// Refuses a destination that a plain write would refuse too: a folder, or a file this user
// may not write (on Windows, one with the read-only attribute).
void check_writable(const std::filesystem::path& destination, const std::filesystem::path& target) {
    std::error_code error;
    const auto status = std::filesystem::status(destination, error);
    if (std::filesystem::is_directory(status))
        fail_writing(target, EISDIR);
    if (const int refusal = write_refusal(destination))
        fail_writing(target, refusal);
    if (!std::filesystem::is_regular_file(status))
        return;
    FileHandle file(open_existing_for_writing(destination));
    if (file.get() < 0)
        fail_writing(target, errno);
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
    } catch (const ConversionError&) {
        return target;  // a loop of links: its save fails anyway
    }
}

void replace_file_atomically(const std::filesystem::path& target,
                             const std::function<void(const WriteBytes&)>& write) {
    // A link at the target stays a link: the file it leads to is what gets replaced.
    const std::filesystem::path destination = final_target(target);
    check_writable(destination, target);
    NewFile file(destination, target);
    try {
        write([&file](std::string_view bytes) { file.write(bytes); });
    } catch (const ConversionError&) {
        throw;
    } catch (const std::runtime_error& error) {
        fail_writing(target, std::string(error.what()));
    }
    file.commit();
}

}  // namespace quillmere
