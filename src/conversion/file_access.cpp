/*
 * Opens, reads and replaces files through small wrappers that hide the difference between Windows
 * and POSIX descriptor calls. Input files are opened once, checked not to be directories and read
 * from the start on request, until their descriptor is handed on. Replacement goes through a
 * temporary file in the target's directory: it is created, filled by the caller's function,
 * flushed to disk and renamed over the target, so the target holds either its old content or the
 * complete new one. Errors are thrown as runtime errors that name the path, and the temporary file
 * is removed first.
 */
#include "conversion/file_access.h"

#include <cerrno>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace quillmere {
namespace {

std::string describe_errno(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void fail(std::string_view action, const std::filesystem::path& path,
                       const std::string& description) {
    throw std::runtime_error(std::string(action) + " " + path_to_utf8(path) + ": " + description);
}

[[noreturn]] void fail(std::string_view action, const std::filesystem::path& path, int error) {
    fail(action, path, describe_errno(error));
}

#ifdef _WIN32
using native_size = unsigned int;
int open_for_reading(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_RDONLY | _O_BINARY);
}
// Fails with EEXIST when the name is taken instead of opening that file, which
// create_temporary_beside() uses to try another name.
int create_exclusive(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
// _read takes an unsigned int and rejects counts above INT_MAX, so a request is cut to 1 GiB. The
// caller has to expect short reads.
long long read_some(int fd, char* data, std::size_t size) {
    return _read(fd, data, static_cast<native_size>(size > 1U << 30 ? 1U << 30 : size));
}
int flush_to_disk(int fd) {
    return _commit(fd);
}
int open_for_flushing(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_BINARY);
}
long long read_at(int fd, char* data, std::size_t size, std::size_t offset) {
    if (_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0)
        return -1;
    return read_some(fd, data, size);
}
int close_file(int fd) {
    return _close(fd);
}
bool is_directory(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFDIR) != 0;
}
#else
int open_for_reading(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
}
// The mode 0666 is narrowed by the process's umask, as for an ordinary new file.
int create_exclusive(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int flush_to_disk(int fd) {
    return ::fsync(fd);
}
int open_for_flushing(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
}
// pread leaves the descriptor's own position alone, so after head() a released descriptor still
// stands at the start.
long long read_at(int fd, char* data, std::size_t size, std::size_t offset) {
    return ::pread(fd, data, size, static_cast<off_t>(offset));
}
int close_file(int fd) {
    return ::close(fd);
}
// A failing fstat counts as "not a directory", which leaves the error to the first read.
bool is_directory(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}
#endif

// Owns one open file descriptor.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    // A copy would close the same descriptor twice, and by then its number might belong to another
    // file.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0)
            close_file(fd_);
    }
    int get() const { return fd_; }
    // Passes ownership to the caller; the -1 left behind keeps the destructor from closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes now and reports the result; the destructor then has nothing left to do.
    int close() {
        const int result = close_file(fd_);
        // Cleared even when closing failed, so the destructor does not try the same descriptor
        // again.
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// The name is 15 characters long: ".qm", eight base-36 digits and ".tmp". Staying in the target's
// directory keeps both on one file system, which the final rename depends on.
std::filesystem::path temporary_name_beside(const std::filesystem::path& target) {
    // Short on purpose: a target whose name is near the file system's length limit must
    // still leave room for its temporary sibling.
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".qm";
    std::uint64_t value = generator();
    for (int i = 0; i < 8; ++i) {
        // Takes the lowest base-36 digit first: a value of 46 gives 'a' (46 % 36 = 10), then '1'.
        name.push_back(digits[value % 36]);
        value /= 36;
    }
    name += ".tmp";
    return target.parent_path() / name;
}

}  // namespace

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // u8string() yields char8_t, a type of its own in C++20, so the bytes are copied over into a
    // plain string.
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

namespace {

// Opens a file for reading, with the messages every reader of input files gives.
int open_input(const std::filesystem::path& path) {
    FileHandle file(open_for_reading(path));
    if (file.get() < 0)
        fail("Cannot open", path, errno);
    // On POSIX a directory can be opened for reading and would fail only at the first read, so it
    // is turned away here with a clear message.
    if (is_directory(file.get()))
        fail("Cannot read", path, EISDIR);
    // Until this point the handle closes the descriptor if one of the checks throws.
    return file.release();
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : path_(path), descriptor_(open_input(path)) {}

InputFile::~InputFile() {
    if (descriptor_ >= 0)
        close_file(descriptor_);
}

// Returns the first `count` bytes, or the whole file if it is shorter. Each call starts at offset
// 0, so it can be repeated, but only before release() gives the descriptor away.
std::string InputFile::head(std::size_t count) const {
    std::string bytes(count, '\0');
    std::size_t used = 0;
    while (used < count) {
        const long long got = read_at(descriptor_, bytes.data() + used, count - used, used);
        if (got < 0) {
            // A signal interrupted the read before any data came, so the same range is asked for
            // again.
            if (errno == EINTR)
                continue;
            fail("Cannot read", path_, errno);
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    return bytes;
}

// The caller must close the descriptor from now on; the destructor skips it.
int InputFile::release() {
    return std::exchange(descriptor_, -1);
}

namespace {

// A new empty file with a short unique name beside `target`, open for writing.
FileHandle create_temporary_beside(const std::filesystem::path& target,
                                   std::filesystem::path& temporary) {
    // Only a name already in use is worth another try; any other error, such as a missing
    // directory, would come back each time. After 100 taken names it gives up with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporary_name_beside(target);
        const int fd = create_exclusive(temporary);
        if (fd >= 0)
            return FileHandle(fd);
        if (errno != EEXIST)
            fail("Cannot write", target, errno);
    }
    fail("Cannot write", target, EEXIST);
}

// Used while another error is being reported, which a failed removal must not replace.
void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Flushes the finished temporary file to disk and renames it over the target, giving it
// the permission bits of the file it replaces.
void commit_replacement(const std::filesystem::path& target, const std::filesystem::path& temporary,
                        FileHandle& file) {
    // The flush comes before the rename, so that a crash cannot leave the target's name on data
    // that never reached the disk. The close is checked too, because some file systems report
    // write errors only then.
    if (flush_to_disk(file.get()) != 0 || file.close() != 0) {
        // Saved first, since removing the file can change errno.
        const int error = errno;
        remove_quietly(temporary);
        fail("Cannot write", target, error);
    }
    std::error_code error;
    const auto existing = std::filesystem::status(target, error);
    // Skipped when there is no target yet; the new file then keeps the permissions it was created
    // with.
    if (!error && std::filesystem::is_regular_file(existing)) {
        std::filesystem::permissions(temporary, existing.permissions(),
                                     std::filesystem::perm_options::replace, error);
    }
    // The rename sets `error` afresh, so permissions that could not be copied do not stop the
    // replacement.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        remove_quietly(temporary);
        fail("Cannot write", target, error.message());
    }
}

}  // namespace

// `write` receives the path of an existing empty file and must have finished and closed its output
// when it returns, because the file is flushed and renamed right after.
void replace_file_atomically(const std::filesystem::path& target,
                             const std::function<void(const std::filesystem::path&)>& write) {
    std::filesystem::path temporary;
    // Closed at once: the empty file reserves the name, and `write` opens it by path itself.
    create_temporary_beside(target, temporary).close();
    try {
        write(temporary);
    } catch (const std::runtime_error& error) {
        remove_quietly(temporary);
        fail("Cannot write", target, std::string(error.what()));
    } catch (...) {
        remove_quietly(temporary);
        // Other exceptions, such as std::bad_alloc, keep their type.
        throw;
    }
    // Flushing needs a descriptor, and the one used by `write` is out of reach here.
    FileHandle file(open_for_flushing(temporary));
    if (file.get() < 0) {
        const int error = errno;
        remove_quietly(temporary);
        fail("Cannot write", target, error);
    }
    commit_replacement(target, temporary, file);
}

// Writing to a pipe whose reader has gone then fails with EPIPE, which can be handled, instead of
// ending the process. The setting applies to the whole process; on Windows the function does
// nothing.
void ignore_broken_pipe_signal() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace quillmere
