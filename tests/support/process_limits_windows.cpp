// Windows has no resource limits of this kind: nothing is set, and active() is false; nor
// does it keep the peak size of finished children.
#include "support/process_limits.h"

namespace quillmere::testing {

FileSizeLimit::FileSizeLimit(std::uint64_t /*bytes*/) {}
FileSizeLimit::~FileSizeLimit() = default;

AddressSpaceCap::AddressSpaceCap(std::uint64_t /*bytes*/) {}
AddressSpaceCap::~AddressSpaceCap() = default;

std::optional<std::uint64_t> children_peak_resident_bytes() {
    return std::nullopt;
}

}  // namespace quillmere::testing
