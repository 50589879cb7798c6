// Windows has no resource limits of this kind: nothing is set, and active() is false; nor
// does it keep the peak size of finished children.
#include "support/process_limits.h"

#include <utility>

#include "support/pdf_fixtures.h"

namespace quillmere::testing {

FileSizeLimit::FileSizeLimit(std::uint64_t /*bytes*/) {}
FileSizeLimit::~FileSizeLimit() = default;

AddressSpaceCap::AddressSpaceCap(std::uint64_t /*bytes*/) {}
AddressSpaceCap::~AddressSpaceCap() = default;

std::optional<std::uint64_t> children_peak_resident_bytes() {
    return std::nullopt;
}

ControlGroup ControlGroup::with_processor_quota(double /*processors*/) {
    throw Unavailable("Windows has no control groups");
}

ControlGroup ControlGroup::with_memory_limit(std::uint64_t /*bytes*/) {
    throw Unavailable("Windows has no control groups");
}

ControlGroup::ControlGroup(ControlGroup&& other) noexcept
    : folder_(std::exchange(other.folder_, {})) {}

ControlGroup::~ControlGroup() = default;

std::vector<std::string> ControlGroup::run_inside(std::vector<std::string> argv) const {
    return argv;
}

}  // namespace quillmere::testing
