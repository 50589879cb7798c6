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
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conversion/model/pages_text.h"
#include "conversion/reader_client/reader_budget.h"

namespace quillmere {

class Reader;
class ReaderStarter;

// The readers of a batch, kept between its files so that each starts once, not once per
// file, and shared by the files read at the same time, so that together they run no more
// readers than the pool has places. Every file gets a reader of its own (waiting for one
// if need be); further readers only where a place is free. Readers still in the pool end
// when it goes.
class ReaderPool {
  public:
    // `places`: 0 for as many as the machine has processor cores. With
    // `recognition_languages` (Tesseract's form, "eng+deu"), the readers recognise the text
    // of pages that have none of their own but draw an image (scanned pages).
    explicit ReaderPool(std::size_t places = 0, const ReaderBudget& budget = {},
                        std::string recognition_languages = {});
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    const ReaderBudget& budget() const { return budget_; }
    std::size_t places() const {
        const std::lock_guard lock(mutex_);
        return places_;
    }

    // A reader with no file: one kept from an earlier file, or a new one. With `wait`,
    // waits for a place; without, gives nothing when all places are taken.
    std::unique_ptr<Reader> take(bool wait);
    // A reader done with its file and ready for the next one.
    void give_back(std::unique_ptr<Reader> reader);
    // A reader that is gone (ended, stopped): its place is free again.
    void lose(std::unique_ptr<Reader> reader);

  private:
    std::filesystem::path program_;
    // Starts the readers, on a thread that lives as long as the pool: a POSIX reader ends
    // with the thread that started it, and the threads that read files come and go.
    std::unique_ptr<ReaderStarter> starter_;
    ReaderBudget budget_;
    std::string recognition_languages_;
    std::size_t places_;  // fewer once the system runs out of open files for more
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t taken_ = 0;
    std::vector<std::unique_ptr<Reader>> idle_;
};

struct ReadingOptions {
    // The budgets, and the languages of text recognition (none: no recognition), of a pool
    // of this file's own; a pool given below has its own.
    ReaderBudget budget;
    std::string recognition_languages;
    // How many readers read this file: that many (no more than it has pages), or with 0 as
    // many as pay for themselves, up to the pool's places and the processor cores.
    std::size_t readers = 0;
    // The readers to use, shared with other files; none: a pool of this file's own, with
    // the budget above.
    ReaderPool* pool = nullptr;
    // Told the number of pages read and the page count whenever a page arrives.
    std::function<void(std::size_t pages_read, std::size_t page_count)> progress;
};

// The reader program: beside this program in the build tree, in the reader's folder once
// installed (the build gives both places). Throws a ConversionError (reader_unavailable)
// naming the places looked at when it is in none of them.
std::filesystem::path find_reader_program();

// What stands in the way of each language of a list (Tesseract's form) that cannot be used,
// a sentence each, as the reader program finds it; none when all can be. Throws a
// ConversionError (reader_unavailable, or recognition_unavailable when the recognition
// library is missing) when it cannot tell.
std::vector<std::string> recognition_language_problems(const std::string& languages);

// Every page's text of the PDF at `pdf`, in page order, as one reader reading the pages in
// order would give them. The file is opened here and handed down to the readers, so all of
// them read the same file. Throws what one reader would have: the failure of the lowest page that
// fails (the reader's own, or a ConversionError for a budget it broke, memory_budget or
// time_budget, or for a reader that ended without finishing, damaged_pdf), or a failure to
// open the file or to start the reader (input_file, reader_unavailable).
PagesText read_with_reader_program(const std::filesystem::path& pdf, const ReadingOptions& options);

}  // namespace quillmere
