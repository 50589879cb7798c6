// The converter's side of the reader program: finding it, starting it on one PDF under its
// budgets, and taking the page texts from its frames. The program itself is src/reader.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "conversion/model/pages_text.h"
#include "conversion/platform/child_process.h"
#include "conversion/reader/reader_protocol.h"

namespace quillmere {

// What reading one PDF may take. A file that needs more is runaway input (a decompression
// bomb, a page that never ends), not a long document: the memory budget is what the reader
// may use beyond what it needs when it starts, and the time budget applies to each page.
struct ReaderBudget {
    std::uint64_t memory_bytes = std::uint64_t{512} << 20;
    std::chrono::milliseconds page_time{20'000};
};

// The reader program: beside this program in the build tree, in the helper folder once
// installed (the build gives both places). Throws a ConversionError (reader_unavailable)
// naming the places looked at when it is in none of them.
std::filesystem::path find_reader_program();

// One run of the reader program over one PDF, stopped if it still runs when this goes.
class ReaderProcess {
  public:
    // Starts `program` on `pdf`. Throws a ConversionError (reader_unavailable) when it
    // cannot be started.
    ReaderProcess(const std::filesystem::path& program, const std::filesystem::path& pdf,
                  const ReaderBudget& budget);

    // Every page's text, in page order. Throws the reader's own failure, a ConversionError
    // for a budget it broke (memory_budget, time_budget), or one for a reader that ended
    // without finishing (damaged_pdf).
    PagesText read_all();

  private:
    // The next frame, waiting for it within the page's time budget.
    reader_protocol::Decoded next_frame();
    // Why the reader ended before its last frame.
    [[noreturn]] void fail_for_early_end();
    // Keeps the start of the reader's error output only, however much it writes.
    void cap_error_output();

    ReaderBudget budget_;
    ChildProcess child_;
    std::string out_;
    std::string err_;
    std::size_t offset_ = 0;
    std::size_t pages_read_ = 0;
    ChildProcess::Clock::time_point deadline_;
};

// Reads the PDF at `pdf` in a run of the reader program: pdf_to_text's way of reading.
PagesText read_in_reader_process(const std::filesystem::path& pdf, const ReaderBudget& budget);

}  // namespace quillmere
