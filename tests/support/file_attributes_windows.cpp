// A file's attributes, set as Explorer's properties and `attrib +h` set them.
#include <windows.h>

#include <stdexcept>

#include "conversion/platform/files.h"
#include "support/file_attributes.h"

namespace quillmere::testing {

void add_file_attribute(const std::filesystem::path& path, FileAttribute attribute) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const DWORD added =
        attribute == FileAttribute::hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesW(path.c_str(), (attributes & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | added))
        throw std::runtime_error("cannot set the attributes of " + path_to_utf8(path));
}

}  // namespace quillmere::testing
