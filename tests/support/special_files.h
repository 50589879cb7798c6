// Things in the file system that are not files, made where a test's input should be.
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

}  // namespace quillmere::testing
