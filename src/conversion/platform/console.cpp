// Lines to standard output and standard error, with write failures reported.
#include "conversion/platform/console.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "conversion/model/system_failure.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace quillmere {
namespace {

[[noreturn]] void fail_standard_output(int error) {
    throw SystemFailure(SystemOperation::write_standard_output, {}, errno_code(error));
}

bool standard_error_is_terminal() {
#ifdef _WIN32
    return _isatty(2) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

// The terminal's width in columns; 80 when it does not say.
std::size_t terminal_width() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

#ifdef _WIN32

// The errno value that stands for a failed write's Windows error.
int errno_of_write_error(DWORD error) {
    switch (error) {
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
            return EPIPE;  // the reader of the pipe has gone
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// Writes UTF-8 text to a standard stream's descriptor (1 or 2); returns 0 or the failure's
// errno value. A Windows console shows text in its own code page, not in UTF-8: there the
// text goes as UTF-16 (WriteConsoleW); files and pipes get the UTF-8 bytes, as everywhere
// else.
int write_text(int fd, std::string_view text) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return EBADF;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const int length = static_cast<int>(text.size());
        const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
        if (size > 0)
            MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
        DWORD written = 0;
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr)
                   ? 0
                   : errno_of_write_error(GetLastError());
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return errno_of_write_error(GetLastError());
        text.remove_prefix(written);
    }
    return 0;
}

#else

// Writes UTF-8 text to a standard stream's descriptor (1 or 2); returns 0 or the failure's
// errno value.
int write_text(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

#endif

void write_to_standard_error(std::string_view text) {
    write_text(2, text);
}

}  // namespace

void StandardOutput::write_line(std::string_view line) {
    if (closed_at_start_)
        fail_standard_output(EBADF);
    if (const int error = write_text(1, std::string(line) + '\n'))
        fail_standard_output(error);
}

void StandardError::write_line(std::string_view line) {
    write_text(2, std::string(line) + '\n');
}

StatusLine::StatusLine() : terminal_(standard_error_is_terminal()), width_(terminal_width()) {}

void StatusLine::show(std::string_view text) {
    // One column is left free, so that the cursor never wraps to the next line.
    const std::size_t room = width_ > 1 ? width_ - 1 : 1;
    if (text.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a character's UTF-8 sequence
        text = text.substr(0, cut);
    }
    std::string line(1, '\r');
    line.append(text);
    if (shown_ > text.size())
        line.append(shown_ - text.size(), ' ');
    line.push_back('\r');
    write_to_standard_error(line);
    shown_ = text.size();
}

void StatusLine::clear() {
    if (shown_ == 0)
        return;
    std::string line(shown_ + 2, ' ');
    line.front() = '\r';
    line.back() = '\r';
    write_to_standard_error(line);
    shown_ = 0;
}

}  // namespace quillmere
