// How many readers a file's pages are worth, from what its first reader took, and which
// pages each reader is given: a stretch of its own, and half of another's once it has read
// its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "conversion/reader_client/page_shares.h"
#include "support/named_cases.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

struct PayCase {
    std::string name;
    ReaderCosts costs;
    std::uint64_t pages_left;
    std::size_t most;
    std::size_t readers;
};

class ReadersThatPayTest : public ::testing::TestWithParam<PayCase> {};

TEST_P(ReadersThatPayTest, AsManyAsSaveMoreThanTheyRepeat) {
    const PayCase& row = GetParam();
    EXPECT_EQ(readers_that_pay(row.costs, row.pages_left, row.most), row.readers);
}

// The costs are those of the first reader of a typeset book (start 5 ms, first page 3 ms,
// later pages 0.9 ms) and of a plain text one (2 ms, 1 ms, 0.25 ms) on two cores.
const ReaderCosts book{5ms, 3ms, 900us};
const ReaderCosts text{2ms, 1ms, 250us};

INSTANTIATE_TEST_SUITE_P(
    Costs, ReadersThatPayTest,
    ::testing::Values(
        PayCase{"ShortBookIsReadAlone", book, 51, 2, 1},
        PayCase{"LongBookHasASecondReader", book, 302, 2, 2},
        // 135 ms left pays for a second reader, not for a third.
        PayCase{"ThirdReaderNeedsMorePagesThanTheSecond", book, 150, 3, 2},
        PayCase{"LongBookOnThreeCores", book, 302, 3, 3},
        PayCase{"ShortTextIsReadAlone", text, 36, 2, 1},
        PayCase{"LongTextHasASecondReader", text, 596, 2, 2},
        // Pages that each take as long as a reader's start pay for more readers at once.
        PayCase{"DearPagesPayForReadersSoon", ReaderCosts{5ms, 50ms, 50ms}, 9, 4, 2},
        PayCase{"NoMoreThanOneAReaderAsked", book, 5000, 1, 1},
        PayCase{"NoMoreReadersThanPagesLeftAndOne", ReaderCosts{0ms, 0ms, 1s}, 2, 8, 3},
        PayCase{"NoPagesLeft", book, 0, 4, 1}),
    CaseName());

struct PaceCase {
    std::string name;
    std::uint64_t pages_read;
    std::uint64_t page_count;
    std::chrono::nanoseconds since_first_page;
    bool known;
};

class PaceKnownTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceKnownTest, AfterFourPagesOrAsLongAsAFurtherReaderTakes) {
    const PaceCase& row = GetParam();
    EXPECT_EQ(pace_known(row.pages_read, row.page_count, row.since_first_page, book), row.known);
}

// The book's further reader would take 8 ms before its first page.
INSTANTIATE_TEST_SUITE_P(
    Costs, PaceKnownTest,
    ::testing::Values(PaceCase{"FirstPageAlone", 1, 300, 0ms, false},
                      PaceCase{"ThreeCheapPages", 3, 300, 2ms, false},
                      PaceCase{"FourPages", 4, 300, 3ms, true},
                      PaceCase{"SecondPageAsLongAsAFurtherReaderTakes", 2, 300, 8ms, true},
                      PaceCase{"FirstPageNoMatterHowLong", 1, 300, 1s, false},
                      PaceCase{"EveryPageOfAShortFile", 2, 2, 0ms, true},
                      PaceCase{"OnePageFile", 1, 1, 0ms, true}),
    CaseName());

// A reader's asking, and the run it is to get (none: nullopt). A reader joins when it first
// asks; `may_take` is whether it has read all it was asked so far.
struct Ask {
    std::size_t reader;
    std::optional<PageRun> run;
    bool may_take = true;
};

struct ShareCase {
    std::string name;
    std::uint64_t pages;
    std::uint64_t run_size;
    std::uint64_t end;  // the pages below a failure, or all of them
    std::vector<Ask> asks;
};

class PageSharesTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(PageSharesTest, EachReaderReadsOnThroughAStretchOfItsOwn) {
    const ShareCase& row = GetParam();
    PageShares shares;
    shares.reset(row.pages, row.run_size);
    std::size_t joined = 0;
    for (std::size_t i = 0; i < row.asks.size(); ++i) {
        const Ask& ask = row.asks[i];
        while (joined <= ask.reader)
            EXPECT_EQ(shares.join(), joined++);
        const std::optional<PageRun> run = shares.next_run(ask.reader, row.end, ask.may_take);
        SCOPED_TRACE("ask " + std::to_string(i + 1) + ", reader " + std::to_string(ask.reader));
        ASSERT_EQ(run.has_value(), ask.run.has_value());
        if (run) {
            EXPECT_EQ(run->first, ask.run->first);
            EXPECT_EQ(run->count, ask.run->count);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PageSharesTest,
    ::testing::Values(
        ShareCase{"OneReaderReadsInOrder", 10, 4, 10,
                  {{0, PageRun{0, 4}}, {0, PageRun{4, 4}}, {0, PageRun{8, 2}}, {0, std::nullopt}}},
        // Pages 0 to 7 asked of the first, the second takes 14 to 19 of the 12 left.
        ShareCase{"ReaderThatJoinsTakesTheUpperHalf", 20, 4, 20,
                  {{0, PageRun{0, 4}},
                   {0, PageRun{4, 4}},
                   {1, PageRun{14, 4}},
                   {0, PageRun{8, 4}},
                   {1, PageRun{18, 2}},
                   {0, PageRun{12, 2}},
                   {0, std::nullopt},
                   {1, std::nullopt}}},
        // The second reads its stretch first; then it takes half of what the first has left.
        ShareCase{"ReaderThatRunsOutTakesHalfOfWhatIsLeft", 40, 4, 40,
                  {{0, PageRun{0, 4}},
                   {1, PageRun{22, 4}},
                   {1, PageRun{26, 4}},
                   {1, PageRun{30, 4}},
                   {1, PageRun{34, 4}},
                   {1, PageRun{38, 2}},
                   {1, PageRun{13, 4}},
                   {0, PageRun{4, 4}},
                   {0, PageRun{8, 4}},
                   {0, PageRun{12, 1}},
                   {0, PageRun{20, 2}},
                   {0, PageRun{19, 1}},
                   {0, PageRun{18, 1}},
                   {0, std::nullopt},
                   {1, PageRun{17, 1}},
                   {1, std::nullopt}}},
        // With runs still asked of it, a reader takes nothing from another's stretch.
        ShareCase{"NoTakingWhileRunsAreAsked", 20, 4, 20,
                  {{0, PageRun{0, 4}},
                   {1, PageRun{12, 4}},
                   {1, PageRun{16, 4}},
                   {1, std::nullopt, false},
                   {1, PageRun{8, 4}}}},
        // A last page its reader comes to next is left to it.
        ShareCase{"LastPageIsLeftToItsReader", 5, 4, 5,
                  {{0, PageRun{0, 4}}, {1, std::nullopt}, {0, PageRun{4, 1}}}},
        // Below a failure at page 6 only, whoever asks.
        ShareCase{"NothingAtOrAboveTheEnd", 20, 4, 6,
                  {{0, PageRun{0, 4}}, {1, PageRun{5, 1}}, {0, PageRun{4, 1}}, {0, std::nullopt},
                   {1, std::nullopt}}}),
    CaseName());

// Whatever order readers ask in, and whenever they join, every page is given once, and a
// reader's pages go up but where it took pages of another's stretch, which happens only a
// few times for each reader.
TEST(PageSharesTest, EveryPageOnceWhateverTheOrder) {
    std::mt19937 random(20240601);
    for (int trial = 0; trial < 200; ++trial) {
        const std::uint64_t pages = 1 + random() % 400;
        const std::size_t readers = 1 + random() % 4;
        PageShares shares;
        shares.reset(pages, 1 + random() % 8);
        std::vector<int> given(pages, 0);
        std::vector<std::uint64_t> last(readers, 0);
        std::vector<int> jumps(readers, 0);
        std::vector<bool> done(readers, false);
        std::size_t joined = 0;
        std::size_t left = readers;
        while (left > 0) {
            const std::size_t reader = random() % readers;
            if (done[reader])
                continue;
            while (joined <= reader)
                shares.join(), ++joined;
            const std::optional<PageRun> run = shares.next_run(reader, pages, true);
            if (!run) {
                done[reader] = true;
                --left;
                continue;
            }
            if (run->first != last[reader])
                ++jumps[reader];
            last[reader] = run->first + run->count;
            for (std::uint64_t page = run->first; page < run->first + run->count; ++page)
                ++given[page];
        }
        for (std::uint64_t page = 0; page < pages; ++page)
            ASSERT_EQ(given[page], 1) << "trial " << trial << ", page " << page;
        for (std::size_t reader = 0; reader < readers; ++reader)
            EXPECT_LE(jumps[reader], 12) << jumps[reader] << "trial " << trial << ", reader " << reader;
    }
}

}  // namespace
}  // namespace quillmere
