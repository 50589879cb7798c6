// Reading back what the writer produced: the zip entries, the body's paragraphs, and checks
// by outside tools (the schema validator and LibreOffice).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {

// Every entry of a zip file, name to content, in archive order of names.
std::map<std::string, std::string> read_zip_entries(const std::filesystem::path& path);
std::vector<std::string> zip_entry_names(const std::filesystem::path& path);

// One w:p of the body, as the tests look at it.
struct BodyParagraph {
    bool page_break = false;  // holds a w:br of type page
    int run_count = 0;
    std::string text;                            // all w:t of the paragraph, joined
    bool all_text_preserved = true;              // every w:t carries xml:space="preserve"
    std::string font;                            // w:rFonts/@w:ascii of the first run
    std::string font_size;                       // w:sz/@w:val of the first run
    std::string line, line_rule, before, after;  // w:spacing attributes
};

std::vector<BodyParagraph> body_paragraphs(const std::string& document_xml);

// The document's body as lines: each paragraph's text, "<break>" for a page break.
std::vector<std::string> document_lines(const std::filesystem::path& docx);

// String values of the nodes an XPath expression selects. Prefixes: w (WordprocessingML),
// ct (content types), rel (package relationships).
std::vector<std::string> xpath_values(const std::string& xml, const std::string& expression);

// The schema folder, or nullopt when it is not there. Under CI (CI=true) a missing folder
// fails the calling test instead.
std::optional<std::filesystem::path> schema_dir();

// Validates `xml` against `schema` (libxml2, as xmllint does); returns "" when it validates,
// otherwise the validator's report.
std::string schema_errors(const std::string& xml, const std::filesystem::path& schema);

// The document's text as LibreOffice reads it (converted headless to plain text, UTF-8).
std::string libreoffice_text(const std::filesystem::path& docx);

}  // namespace quillmere::testing
