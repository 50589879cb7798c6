// Page text of one PDF file: one cleaned string per page, in page order.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

// One string per page of a PDF, in page order; lines within a page separated by line feeds.
using PagesText = std::vector<std::string>;

// What reading one PDF may take. A file that needs more is runaway input (a decompression
// bomb, a page that never ends), not a long document: the memory budget is what the reader
// may use beyond what it needs when it starts, and the time budget applies to each page.
struct ExtractionLimits {
    std::uint64_t memory_bytes = std::uint64_t{512} << 20;
    std::chrono::milliseconds page_time{20'000};
};

// Reads the PDF at `pdf_path` and returns each page's text passed through clean_text.
// The engine runs in a helper process held to `limits`, so that a hostile file can neither
// exhaust the machine nor take the program down with it. Throws std::runtime_error when
// the file cannot be read, is no readable PDF, needs a password, any page cannot be read,
// the limits are exceeded, or the helper program is missing or cannot be held to them; no
// partial result is ever returned.
PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ExtractionLimits& limits = {});

// The same for a file already read into memory, in this process and without limits: what
// the helper process runs, and what the fuzzers drive.
PagesText pages_text_from_bytes(std::vector<char> bytes);

}  // namespace quillmere
