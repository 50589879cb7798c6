// The attributes Windows keeps beside a file's name, which its wildcards heed.
#pragma once

#include <filesystem>

namespace quillmere::testing {

enum class FileAttribute {
    hidden,  // FILE_ATTRIBUTE_HIDDEN
    system,  // FILE_ATTRIBUTE_SYSTEM
};

// Gives the file at `path` the attribute, beside those it has; throws Unavailable where
// files have no such attributes (POSIX).
void add_file_attribute(const std::filesystem::path& path, FileAttribute attribute);

}  // namespace quillmere::testing
