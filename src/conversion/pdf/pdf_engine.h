// The PDF engine behind a small seam: open a document (from a file, or from bytes in
// memory), count its pages and take one page's text. Nothing of the engine shows outside
// this header's implementation. This runs in the reader program, and in-process only where
// a caller asks for it (the fuzzers, tests).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversion/pdf/page_renderer.h"
#include "conversion/platform/files.h"

namespace quillmere {

// The memory budget of the process that reads documents (the reader program's
// --memory-limit), set before documents are opened. A document keeps the fonts it has built
// for its later pages, and those hold no more than a quarter of this budget; a font that
// holds more is built again for each page that uses it. Until this is called the budget is
// taken to be 512 MiB, the reader's default.
void set_reading_memory_budget(std::uint64_t bytes);

class PdfDocument {
  public:
    // Opens a document from the whole file's bytes, without a password (a document
    // encrypted with an empty user password opens). Throws a ConversionError when the
    // bytes hold no PDF (not_a_pdf), no readable one (damaged_pdf, worded by the engine
    // where it says what is wrong), or one that needs a password (password).
    explicit PdfDocument(std::vector<char> bytes);

    // Opens the document in a file, which the engine reads as it goes and which stays
    // open until the document goes. Failures to open the file name the path and give the
    // operating system's description; the others are as above.
    explicit PdfDocument(const std::filesystem::path& pdf);
    explicit PdfDocument(InputFile file);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // The number of pages, as the page tree bears it out; a document whose page tree is
    // missing or unreadable throws a ConversionError (damaged_pdf). 0 only for a page tree
    // that says it holds no pages.
    int page_count() const;

    // How many times the engine has rebuilt the file's cross-reference table so far: a
    // damaged file whose table leads nowhere for an object is searched for its objects, and
    // what the document reads from then on may differ from what it read before.
    int tables_rebuilt() const;

    // The text of the page at a 0-based index, its lines in reading order (the line
    // assembly's page order), as UTF-8 (lone UTF-16 surrogates kept in their three-byte
    // form). Lines are separated by line feeds with none after the last line; a page
    // without text gives "".
    // Throws a ConversionError (damaged_pdf) when the page cannot be found or read.
    std::string page_text(int index) const;

    // What the page at a 0-based index draws, as far as choosing how finely to draw it
    // needs (see PageSurvey). Throws as page_text does.
    PageSurvey survey_page(int index) const;

    // The page at a 0-based index drawn in grey at `dots_per_inch`, for recognising the text
    // of a scanned page. Throws as page_text does, and std::bad_alloc when the renderer
    // cannot have the memory for the drawing.
    RenderedPage render_page(int index, double dots_per_inch) const;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace quillmere
