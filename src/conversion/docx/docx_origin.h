// What a document on disk says of where it came from: whether this program wrote it, and
// from which PDF (the source tag of template_parts).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::docx {

struct DocumentOrigin {
    bool written_here = false;  // docProps/app.xml names this program
    std::string source_tag;     // empty when the package holds none
};

// The origin of the package at `path`; none when there is no readable package there.
std::optional<DocumentOrigin> origin_of(const std::filesystem::path& path);

}  // namespace quillmere::docx
