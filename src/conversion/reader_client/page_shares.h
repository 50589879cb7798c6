// How one file's pages are shared among its readers: how many readers pay for themselves,
// and which pages each one reads. Plain arithmetic on what the first reader has shown, kept
// apart from the processes so that the rules can be tried on their own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere {

// What the first reader of a file took: to open the document (from the file handed to it
// to its page count, the reader's own start included when it was started for the file), to
// read its first page (which builds most of the document's fonts), and a later page.
struct ReaderCosts {
    std::chrono::nanoseconds start_up{};
    std::chrono::nanoseconds first_page{};
    std::chrono::nanoseconds pace{};
};

// How many readers, up to `most`, the `pages_left` pages of a file that the first reader
// has begun are worth. A further reader does again what the first one did before its
// second page: its start, the document's opening and the building of the fonts, work done
// twice. Meanwhile the readers already at work read on, and the pages left after that are
// shared by all of them. A k-th reader is worth it when the time by the clock it saves
// outweighs the work it repeats, weighed three times over (the reckoning is a rough one):
// a short document is read by one reader, which would have finished about when a second
// one was ready to begin.
std::size_t readers_that_pay(const ReaderCosts& costs, std::uint64_t pages_left, std::size_t most);

// Whether the first reader, having read `pages_read` of the file's `page_count` pages, has
// read enough alone for its pace to be known: four pages, its first and three to take the
// pace on, or fewer where the file has no more, or where the pages after its first have
// taken it (`since_first_page`) as long as a further reader would take before its first
// page: reading alone longer would lose more than the reader it is to decide on.
bool pace_known(std::uint64_t pages_read, std::uint64_t page_count,
                std::chrono::nanoseconds since_first_page, const ReaderCosts& costs);

// A run of pages: `count` pages from `first`.
struct PageRun {
    std::uint64_t first;
    std::uint64_t count;
};

// The pages of a file handed out in runs to readers that each read a stretch of pages of
// their own, in order: a reader builds a font once, for the first page of its stretch that
// uses it, so the fewer of the document's parts it reads, the fewer fonts it builds. The
// first reader's stretch is the whole file; a reader that has none left (a further one, as
// it begins) takes the upper half of the largest stretch not yet asked for (the half its
// reader comes to last), so that the readers finish about together, whatever the pages cost.
class PageShares {
  public:
    // No pages yet: `reset` gives the file's.
    PageShares() = default;
    // Every one of `pages` pages still to ask for, in runs of at most `run_size` pages.
    void reset(std::uint64_t pages, std::uint64_t run_size);

    // A stretch for a reader that joins, the first one's being the whole file: its number.
    std::size_t join();
    // The next run that reader `reader` is to read, of pages below `end` only: from its own
    // stretch, or once that has none left, where `may_take`, from another's. None when there
    // is none to give it.
    std::optional<PageRun> next_run(std::size_t reader, std::uint64_t end, bool may_take);

  private:
    struct Stretch {
        std::uint64_t next;  // the first page not yet asked for
        std::uint64_t end;
    };
    // Gives `reader` pages of the largest stretch below `end`; false when none has any to give.
    bool take_for(std::size_t reader, std::uint64_t end);

    std::uint64_t pages_ = 0;
    std::uint64_t run_size_ = 1;
    std::vector<Stretch> stretches_;
};

}  // namespace quillmere
