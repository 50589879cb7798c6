// Windows has no resource limits of this kind: nothing is set, and active() is false.
#include "support/process_limits.h"

namespace quillmere::testing {

FileSizeLimit::FileSizeLimit(std::uint64_t /*bytes*/) {}
FileSizeLimit::~FileSizeLimit() = default;

AddressSpaceCap::AddressSpaceCap(std::uint64_t /*bytes*/) {}
AddressSpaceCap::~AddressSpaceCap() = default;

}  // namespace quillmere::testing
