// Things in the file system that are not files, made where a test's input should be, and
// paths that reach files of the names a system treats otherwise.
#pragma once

#include <filesystem>

namespace quillmere::testing {

enum class SpecialFile {
    named_pipe,         // a FIFO nobody writes into
    socket,             // a bound UNIX-domain socket
    character_device,   // a symbolic link to /dev/zero
};

// Makes one at `path`; throws Unavailable where the system has no such thing (Windows).
void make_special_file(const std::filesystem::path& path, SpecialFile kind);

// `path` in the form that the system takes as it is: on Windows absolute, after \\?\, so
// that "con.pdf" names a file and not the console, and "x.pdf." keeps its dot; elsewhere the
// path itself.
std::filesystem::path verbatim(const std::filesystem::path& path);

}  // namespace quillmere::testing
