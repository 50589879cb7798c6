// The readers a file's pages are worth, and the stretches of pages each one reads.
#include "conversion/reader_client/page_shares.h"

#include <algorithm>

namespace quillmere {

// With k readers, the first reading on while the others start, open the document and read
// their first page (the time `before` that) and all of them reading the pages left after
// it, the reading takes before + (rest - before) / k; so the k-th reader saves
// (rest - before) / (k (k - 1)) by the clock, against the `before` it spends again.
//
// The saving is weighed against three times that work: the pages the pace is taken on are
// dearer than most (a title page, a table of contents in every font of the book), and a
// reader's start and end cost more than its reckoning shows. On typeset books of 30 to 55
// pages read on two cores a second reader, reckoned to save more than it repeats, spent
// 10 to 13 ms of processor time and saved less than that by the clock.
std::size_t readers_that_pay(const ReaderCosts& costs, std::uint64_t pages_left, std::size_t most) {
    constexpr double work_weight = 3;
    const double pace = static_cast<double>(costs.pace.count());
    const double before = static_cast<double>((costs.start_up + costs.first_page).count());
    const double rest = pace * static_cast<double>(pages_left);
    const std::uint64_t at_most = std::min<std::uint64_t>(most, pages_left + 1);
    std::size_t worth = 1;
    while (worth < at_most) {
        const auto k = static_cast<double>(worth + 1);
        const double saved = (rest - before) / (k * (k - 1));
        if (saved <= 0 || saved < work_weight * before)
            break;
        ++worth;
    }
    return worth;
}

bool pace_known(std::uint64_t pages_read, std::uint64_t page_count,
                std::chrono::nanoseconds since_first_page, const ReaderCosts& costs) {
    constexpr std::uint64_t pages_to_read = 4;
    if (pages_read >= std::min(pages_to_read, page_count))
        return true;
    return pages_read >= 2 && since_first_page >= costs.start_up + costs.first_page;
}

void PageShares::reset(std::uint64_t pages, std::uint64_t run_size) {
    pages_ = pages;
    run_size_ = std::max<std::uint64_t>(1, run_size);
    stretches_.clear();
}

std::size_t PageShares::join() {
    const std::uint64_t end = stretches_.empty() ? pages_ : 0;
    stretches_.push_back({0, end});
    return stretches_.size() - 1;
}

std::optional<PageRun> PageShares::next_run(std::size_t reader, std::uint64_t end, bool may_take) {
    Stretch* own = &stretches_[reader];
    if (own->next >= std::min(own->end, end)) {
        if (!may_take || !take_for(reader, end))
            return std::nullopt;
        own = &stretches_[reader];
    }
    const std::uint64_t count = std::min(run_size_, std::min(own->end, end) - own->next);
    const PageRun run{own->next, count};
    own->next += count;
    return run;
}

// The reader of the stretch keeps the lower half of what is left of it, the pages it comes
// to next.
bool PageShares::take_for(std::size_t reader, std::uint64_t end) {
    std::size_t best = stretches_.size();
    std::uint64_t best_given = 0;
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        const Stretch& stretch = stretches_[i];
        const std::uint64_t below = std::min(stretch.end, end);
        if (i == reader || stretch.next >= below)
            continue;
        const std::uint64_t left = below - stretch.next;
        const std::uint64_t given = left / 2;
        if (given > best_given) {
            best = i;
            best_given = given;
        }
    }
    if (best_given == 0)
        return false;
    Stretch& from = stretches_[best];
    const std::uint64_t split =
        std::min(from.end, end) - best_given;  // the pages from here on are given
    stretches_[reader] = {split, from.end};
    from.end = split;
    return true;
}

}  // namespace quillmere
