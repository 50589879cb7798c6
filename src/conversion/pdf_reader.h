// The PDF engine behind a small seam: open a document from bytes, count its pages and
// take one page's text. Nothing of the engine shows outside this header's implementation.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillmere {

class PdfDocument {
  public:
    // Opens a document from the whole file's bytes, without a password (a document
    // encrypted with an empty user password opens). Throws std::runtime_error worded by
    // the engine when the bytes hold no readable PDF, or when the document needs a password.
    explicit PdfDocument(std::vector<char> bytes);

    // Opens the document in a file, which the engine reads as it goes and which stays
    // open until the document goes. Failures to open the file name the path and give the
    // operating system's description; the others are as above.
    explicit PdfDocument(const std::filesystem::path& pdf);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int page_count() const;

    // The text of the page at a 0-based index, in content-stream order, as UTF-8 (lone
    // UTF-16 surrogates kept in their three-byte form). Lines are separated by line
    // feeds with none after the last line; a page without text gives "".
    // Throws std::runtime_error when the page cannot be read.
    std::string page_text(int index) const;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace quillmere
