// Lines to standard output and standard error, with write failures reported.
#include "conversion/platform/console.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "conversion/model/conversion_error.h"

namespace quillmere {
namespace {

[[noreturn]] void fail_standard_output(int error) {
    throw ConversionError(
        ErrorCategory::standard_output,
        "Cannot write to standard output" +
            (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
}

}  // namespace

void StandardOutput::write_line(std::string_view line) {
    if (closed_at_start_)
        fail_standard_output(EBADF);
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                         std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
    if (!written) {
        const int error = errno;
        std::clearerr(stdout);
        fail_standard_output(error);
    }
}

void StandardError::write_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace quillmere
