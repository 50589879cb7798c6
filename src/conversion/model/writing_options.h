// What the .docx writer is told beside the page text. Nothing in it varies yet: every line
// becomes a paragraph in the one style of apply_style_to_paragraph. One type from the fronts
// through the batch to pages_to_docx, so that an option of the writer is a field here and
// its use there.
#pragma once

namespace quillmere {

struct WritingOptions {
    friend bool operator==(const WritingOptions&, const WritingOptions&) = default;
};

}  // namespace quillmere
