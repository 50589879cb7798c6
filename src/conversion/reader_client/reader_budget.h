// The budgets that hold each reader of a PDF.
#pragma once

#include <chrono>
#include <cstdint>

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
};

}  // namespace quillmere
