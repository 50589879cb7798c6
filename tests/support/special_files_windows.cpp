// Windows keeps pipes and devices outside the folders a user picks files in; \\?\ paths
// reach the files whose names it would otherwise take for devices or trim.
#include "support/pdf_fixtures.h"
#include "support/special_files.h"

namespace quillmere::testing {

void make_special_file(const std::filesystem::path& /*path*/, SpecialFile /*kind*/) {
    throw Unavailable("Windows has no named pipes, sockets or devices among files");
}

std::filesystem::path verbatim(const std::filesystem::path& path) {
    // An absolute path as it is: making one absolute asks Windows, which would read its
    // name as Windows does.
    std::filesystem::path full = path.is_absolute() ? path : std::filesystem::absolute(path);
    return L"\\\\?\\" + full.make_preferred().native();
}

}  // namespace quillmere::testing
