// Windows keeps pipes and devices outside the folders a user picks files in.
#include "support/pdf_fixtures.h"
#include "support/special_files.h"

namespace quillmere::testing {

void make_special_file(const std::filesystem::path& /*path*/, SpecialFile /*kind*/) {
    throw Unavailable("Windows has no named pipes, sockets or devices among files");
}

}  // namespace quillmere::testing
