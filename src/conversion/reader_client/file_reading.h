// One PDF read by one or more readers that share its pages: handing out small runs of
// pages, each reader's from a stretch of its own (page_shares.h), putting the pages back in
// order, and the failure one reader reading in order would have met.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "conversion/model/pages_text.h"
#include "conversion/reader_client/held_pages.h"
#include "conversion/reader_client/reader_link.h"

namespace quillmere {

// Every page's text of the PDF at `pdf`, in page order, as one reader reading the pages in
// order would give them. The file is opened here and handed down to the readers, so all of
// them read the same file. Throws what one reader would have: the failure of the lowest
// page that fails (the reader's own, or a ConversionError for a budget it broke,
// memory_budget or time_budget, or for a reader that ended without finishing, damaged_pdf),
// or a failure to open the file or to start the reader (input_file, reader_unavailable).
// Readers that finish cleanly go back to the supply; the others are stopped and lost.
// `progress`, if given, is told the number of pages read and the page count whenever a page
// arrives.
using ReadingProgress = std::function<void(std::size_t pages_read, std::size_t page_count)>;
PagesText read_pdf_pages(const std::filesystem::path& pdf, ReaderSupply& readers,
                         const ReadingProgress& progress = {});

// The same, the texts held as HeldPages does: beyond a few megabytes, in a scratch file.
HeldPages read_held_pdf_pages(const std::filesystem::path& pdf, ReaderSupply& readers,
                              const ReadingProgress& progress = {});

}  // namespace quillmere
