// One PDF read through the reader program, for tools and tests: its page texts, one cleaned
// string per page in page order (pdf_to_text); and what the fronts ask before a batch,
// whether text recognition can work here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/model/conversion_error.h"
#include "conversion/model/pages_text.h"
#include "conversion/model/reading_options.h"

namespace quillmere {

// Told the number of pages read and the page count whenever a page arrives.
using PageProgress = std::function<void(std::size_t pages_read, std::size_t page_count)>;

// Reads the PDF at `pdf_path` and returns each page's text passed through clean_text. The
// engine runs in the reader program, held to the budgets, so that a hostile file can neither
// exhaust the machine nor take the program down with it; a long document is read by several
// readers at once (`options`). Throws a ConversionError when the file cannot be read, is no
// readable PDF, needs a password, any page cannot be read, a budget is broken, or the
// reader program is missing or cannot be held to its budget; no partial result is ever
// returned.
PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReadingOptions& options = {},
                      const PageProgress& progress = {});
PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReaderBudget& budget);

// Why the text of scanned pages cannot be recognised in `languages` (Tesseract's form,
// "eng+deu") on this machine: a language whose data is missing, with the Debian package to
// install, or the recognition library missing; nothing when it can. Throws a
// ConversionError (reader_unavailable) when the reader program cannot tell.
std::optional<std::string> why_recognition_unavailable(const std::string& languages);

}  // namespace quillmere
