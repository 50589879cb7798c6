// What reading a PDF takes: the budgets that hold each reader, the languages of text
// recognition, and how many readers share a file. One type from the fronts through the batch
// and the pool of readers to the reader program, which is handed its part of it on its
// command line (reader_protocol::encode_arguments).
#pragma once

#include <string_view>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmere {

// What reading one PDF may take. A file that needs more is runaway input (a decompression
// bomb, a page that never ends), not a long document: the memory budget is what each reader
// may use beyond what it needs when it starts, and the time budget applies to each page.
//
// A page's time is the processor time its reader spends on it, so that a page that only
// waits for a core (a busy machine, a container's quota, more readers than cores) spends
// none of it. A reader that does no work at all for `wall_time_factor` times that budget
// by the clock is stopped as well, since one that blocks spends no processor time; time
// while the converter is stopped (Ctrl-Z) does not count there.
struct ReaderBudget {
    std::uint64_t memory_bytes = std::uint64_t{512} << 20;
    std::chrono::milliseconds page_time{20'000};
    // A page whose text is recognised from its picture (a scan) takes seconds where others
    // take milliseconds: it has this long.
    std::chrono::milliseconds recognised_page_time{60'000};
    int wall_time_factor = 5;

    friend bool operator==(const ReaderBudget&, const ReaderBudget&) = default;
};

// How a PDF is read. The reader program holds itself to the memory budget and recognises in
// the languages; the converter keeps the time budgets (it watches each reader's processor
// time and stops it) and shares the file among the readers.
struct ReadingOptions {
    // What each reader may take (the defaults are the program's).
    ReaderBudget budget;
    // Languages to recognise the text of scanned pages in (Tesseract's form, "eng+deu");
    // none: a page without text of its own gives an empty page.
    std::string recognition_languages;
    // How many readers read one file: that many (no more than it has pages, nor than the
    // processor cores this process may use), or with 0 as many as pay for themselves, up to
    // those cores.
    std::size_t readers = 0;

    friend bool operator==(const ReadingOptions&, const ReadingOptions&) = default;
};

// Whether `languages` is in the form the readers accept for text recognition, Tesseract's:
// names of letters, digits and underscores, joined by "+" ("eng", "eng+deu", "chi_sim").
// Nothing else reaches the recogniser, which makes file names of them.
bool is_language_list(std::string_view languages);

}  // namespace quillmere
