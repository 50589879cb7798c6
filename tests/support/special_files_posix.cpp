// Named pipes, sockets and a link to a device, with the POSIX calls that make them.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "support/special_files.h"

namespace quillmere::testing {
namespace {

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void make_socket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below takes along.
    if (path.native().size() >= sizeof address.sun_path)
        throw std::invalid_argument("socket path too long: " + path.native());
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        fail("socket");
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // close may change errno, so bind's value is kept and put back before fail reads it.
    const int error = errno;
    ::close(fd);  // the file stays, though nobody listens
    if (bound != 0) {
        errno = error;
        fail("bind");
    }
}

}  // namespace

// Nothing already at `path` is replaced: the call that makes the entry fails then, and the failure
// comes out as a std::system_error, of which filesystem_error is a kind. An overlong socket path
// gives std::invalid_argument instead.
void make_special_file(const std::filesystem::path& path, SpecialFile kind) {
    switch (kind) {
        case SpecialFile::named_pipe:
            if (::mkfifo(path.c_str(), 0600) != 0)
                fail("mkfifo");
            break;
        case SpecialFile::socket:
            make_socket(path);
            break;
        case SpecialFile::character_device:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
    }
}

std::filesystem::path verbatim(const std::filesystem::path& path) {
    return path;
}

}  // namespace quillmere::testing
