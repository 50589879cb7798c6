// The converter's side of the reader program: finding it, and reading one PDF with one or
// several runs of it that share the file's pages, under the budgets. The program itself is
// src/reader.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

#include "conversion/model/pages_text.h"

namespace quillmere {

// What reading one PDF may take. A file that needs more is runaway input (a decompression
// bomb, a page that never ends), not a long document: the memory budget is what each reader
// may use beyond what it needs when it starts, and the time budget applies to each page.
struct ReaderBudget {
    std::uint64_t memory_bytes = std::uint64_t{512} << 20;
    std::chrono::milliseconds page_time{20'000};
};

// Places for readers that several files read at once share, so that together they start
// no more readers than there are places. Every file gets a place for its first reader
// (waiting for one if need be); further readers only take places that are free.
class ReaderSlots {
  public:
    explicit ReaderSlots(std::size_t places) : free_(places) {}

    void acquire();
    bool try_acquire();
    void release();

  private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t free_;
};

struct ReadingOptions {
    ReaderBudget budget;
    // How many readers read this file: that many (no more than it has pages), or with 0 as
    // many as pay for themselves, up to the machine's processor cores.
    std::size_t readers = 0;
    // Shared with other files read at the same time; none: this file's readers alone.
    ReaderSlots* slots = nullptr;
    // Told the number of pages read and the page count whenever a page arrives.
    std::function<void(std::size_t pages_read, std::size_t page_count)> progress;
};

// The reader program: beside this program in the build tree, in the reader's folder once
// installed (the build gives both places). Throws a ConversionError (reader_unavailable)
// naming the places looked at when it is in none of them.
std::filesystem::path find_reader_program();

// Every page's text of the PDF at `pdf`, in page order, as one reader reading the pages in
// order would give them. The file is opened here and handed down to the readers, so all of
// them read the same file. Throws what one reader would have: the failure of the lowest page that
// fails (the reader's own, or a ConversionError for a budget it broke, memory_budget or
// time_budget, or for a reader that ended without finishing, damaged_pdf), or a failure to
// open the file or to start the reader (input_file, reader_unavailable).
PagesText read_with_reader_program(const std::filesystem::path& pdf, const ReadingOptions& options);

}  // namespace quillmere
