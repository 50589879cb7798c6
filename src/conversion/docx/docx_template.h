// The default template: every part of a blank document but the body and the creation time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/docx/docx_package.h"

namespace quillmere::docx {

// The custom property that names the PDF a document was made from (its source tag).
inline constexpr std::string_view source_property = "QuillmereSource";

// The static parts of the default template, everything but word/document.xml and
// docProps/core.xml, in the order they go into the package; with a source tag, also
// docProps/custom.xml holding it as the property `source_property`.
std::vector<PackagePart> template_parts(std::string_view source_tag = {});

// docProps/custom.xml with the source tag (hexadecimal digits).
std::string custom_properties_xml(std::string_view source_tag);

// docProps/core.xml, stamped with the given creation time (W3CDTF, UTC).
std::string core_properties_xml(std::string_view created_utc);

}  // namespace quillmere::docx
