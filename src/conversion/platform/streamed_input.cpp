// Reading a file, a pipe or standard input from start to end, with a POSIX and a Windows
// branch for the few calls that differ.
#include "conversion/platform/streamed_input.h"

#include <cerrno>
#include <system_error>

#include "conversion/model/system_failure.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillmere {
namespace {

#ifdef _WIN32
constexpr int standard_input = 0;
// Others may go on writing the file meanwhile (a list still being made); no child inherits it.
int open_for_reading(const std::filesystem::path& path) {
    int fd = -1;
    if (_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) == 0)
        return fd;
    // Windows refuses to open a folder as a file, with "Permission denied".
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        errno = EISDIR;
    return -1;
}
long long read_some(int fd, char* data, std::size_t size) {
    return _read(fd, data, static_cast<unsigned int>(size > 1U << 30 ? 1U << 30 : size));
}
void close_file(int fd) {
    _close(fd);
}
#else
constexpr int standard_input = STDIN_FILENO;
// A named pipe waits here for its writer, as any reader of one does.
int open_for_reading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}
long long read_some(int fd, char* data, std::size_t size) {
    return ::read(fd, data, size);
}
void close_file(int fd) {
    ::close(fd);
}
#endif

}  // namespace

StreamedInput::StreamedInput(const std::filesystem::path& path) {
    if (path == "-") {
        descriptor_ = standard_input;
        return;
    }
    path_ = path;
    descriptor_ = open_for_reading(path);
    if (descriptor_ < 0) {
        const int error = errno;
        throw SystemFailure(
            error == EISDIR ? SystemOperation::read_file : SystemOperation::open_file, path_,
            errno_code(error));
    }
    owned_ = true;
}

StreamedInput::~StreamedInput() {
    if (owned_)
        close_file(descriptor_);
}

std::size_t StreamedInput::read(char* data, std::size_t size) {
    for (;;) {
        const long long got = read_some(descriptor_, data, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            throw SystemFailure(
                owned_ ? SystemOperation::read_file : SystemOperation::read_standard_input, path_,
                errno_code(errno));
        }
    }
}

}  // namespace quillmere
