// What the .docx writer is told beside the page text: every line becomes a paragraph in the
// one style of apply_style_to_paragraph, and the document may say which PDF it came from. One type from the fronts
// through the batch to pages_to_docx, so that an option of the writer is a field here and
// its use there.
#pragma once

#include <string>

namespace quillmere {

struct WritingOptions {
    // What tells the PDF the document is made from from others, kept in the document (its
    // docProps/custom.xml) so that a later batch can tell whether the document there is this
    // PDF's; empty: none. The batch sets it for each file.
    std::string source_tag;

    friend bool operator==(const WritingOptions&, const WritingOptions&) = default;
};

}  // namespace quillmere
