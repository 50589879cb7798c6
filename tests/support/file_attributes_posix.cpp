// POSIX files have no hidden or system attribute: a name that starts with a dot is the
// shell's rule there.
#include "support/file_attributes.h"
#include "support/pdf_fixtures.h"

namespace quillmere::testing {

void add_file_attribute(const std::filesystem::path& /*path*/, FileAttribute /*attribute*/) {
    throw Unavailable("files have no hidden or system attribute here");
}

}  // namespace quillmere::testing
