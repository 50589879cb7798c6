// The default template: every part of a blank document but the body and the creation time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/docx/docx_package.h"

namespace quillmere::docx {

// The static parts of the default template, everything but word/document.xml and
// docProps/core.xml, in the order they go into the package.
std::vector<PackagePart> template_parts();

// docProps/core.xml, stamped with the given creation time (W3CDTF, UTC).
std::string core_properties_xml(std::string_view created_utc);

}  // namespace quillmere::docx
