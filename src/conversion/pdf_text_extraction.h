// Page text of one PDF file: one cleaned string per page, in page order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

// One string per page of a PDF, in page order; lines within a page separated by line feeds.
using PagesText = std::vector<std::string>;

// Reads the PDF at `pdf_path` and returns each page's text passed through clean_text.
// Throws std::runtime_error when the file cannot be read, is no readable PDF, needs a
// password, or any page cannot be read; no partial result is ever returned.
PagesText pdf_to_text(const std::filesystem::path& pdf_path);

}  // namespace quillmere
