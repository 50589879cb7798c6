// The zip container of a .docx package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::docx {

struct PackagePart {
    std::string name;  // e.g. "word/document.xml"
    std::string content;
};

// The static parts of the default template, everything but word/document.xml and
// docProps/core.xml, in the order they go into the package.
std::vector<PackagePart> template_parts();

// docProps/core.xml, stamped with the given creation time (W3CDTF, UTC).
std::string core_properties_xml(std::string_view created_utc);

// The zip archive that holds the parts, in the given order, as bytes.
// Throws std::runtime_error when the archive cannot be built.
std::string zip_parts(const std::vector<PackagePart>& parts);

}  // namespace quillmere::docx
