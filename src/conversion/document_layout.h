// Laying page text out as a Word document: one styled paragraph per line, a page break
// between pages.
#pragma once

#include <filesystem>

#include "conversion/docx/docx_document.h"
#include "conversion/model/pages_text.h"
#include "conversion/model/writing_options.h"
#include "conversion/reader_client/held_pages.h"

namespace quillmere {

// Builds the document for `pages_text` as `options` say and saves it at `docx_file_path`,
// replacing any file there; a failed save leaves that file as it was. Throws a
// ConversionError (output_file) when the document cannot be saved.
void pages_to_docx(const PagesText& pages_text, const std::filesystem::path& docx_file_path,
                   const WritingOptions& options = {});

// The same, for a caller that has no more use for the text: each page's text is released
// as soon as it is laid out, so that the text is never held twice.
void pages_to_docx(PagesText&& pages_text, const std::filesystem::path& docx_file_path,
                   const WritingOptions& options = {});

// The same, for pages held as HeldPages holds them: a page's text in the scratch file is
// read from it as the page is laid out and again as the document is written, and is not
// held in memory meanwhile. Throws as above; should the scratch file not be read back, a
// std::runtime_error, or while saving a ConversionError (output_file) in its words.
void pages_to_docx(HeldPages&& pages, const std::filesystem::path& docx_file_path,
                   const WritingOptions& options = {});

// The same, written whole beside `docx_file_path` but not yet in its place (WrittenFile), for
// a batch that puts documents in place in rounds.
WrittenFile written_docx(PagesText&& pages_text, const std::filesystem::path& docx_file_path,
                         const WritingOptions& options = {});
WrittenFile written_docx(HeldPages&& pages, const std::filesystem::path& docx_file_path,
                         const WritingOptions& options = {});

// The line style: Times New Roman 12 pt on the first run (when there is one); exactly 12 pt
// line spacing and 6 pt before and after on the paragraph.
void apply_style_to_paragraph(docx::Paragraph paragraph);

// The document that pages_to_docx saves, for callers that want it in memory.
docx::Document layout_document(const PagesText& pages_text, const WritingOptions& options = {});

}  // namespace quillmere
