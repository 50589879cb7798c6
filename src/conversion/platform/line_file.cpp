/*
 * Writes lines to a file opened empty and in append mode, through small wrappers that give the
 * Windows and POSIX calls one shape, failure being a negative result with the reason in errno.
 */
#include "conversion/platform/line_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace quillmere {

namespace {

#ifdef _WIN32
// Binary mode keeps each line feed from being written as a carriage return and a line feed.
int open_for_lines(const std::filesystem::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long write_some(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(size));
}
int close_file(int descriptor) {
    return _close(descriptor);
}
#else
int open_for_lines(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
}
long write_some(int descriptor, const char* data, std::size_t size) {
    return ::write(descriptor, data, size);
}
int close_file(int descriptor) {
    return ::close(descriptor);
}
#endif

}  // namespace

LineFile::LineFile(const std::filesystem::path& path) : descriptor_(open_for_lines(path)) {
    // When the constructor throws, the destructor does not run, so close_file is only given a
    // descriptor that was opened.
    if (descriptor_ < 0)
        throw std::system_error(errno, std::generic_category());
}

LineFile::~LineFile() {
    close_file(descriptor_);
}

void LineFile::append(std::string_view line) {
    std::string whole(line);
    whole += '\n';
    std::size_t done = 0;
    while (done < whole.size()) {
        const long wrote = write_some(descriptor_, whole.data() + done, whole.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category());
        }
        // A write may take fewer bytes than asked: if 2 of the 3 bytes of "ab" and its line feed
        // go, the next call starts at offset 2 with 1 left.
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace quillmere
