// HeldPages: which pages go to the scratch file as the text in memory reaches its bound, and
// every page's text coming back as it was last set, from memory or from the file.
#include "conversion/reader_client/held_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "support/named_cases.h"

namespace quillmere {
namespace {

using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

struct HoldingCase {
    const char* name;
    std::size_t memory_bound;
    std::size_t pages;
    std::vector<std::pair<std::size_t, std::string>> sets;  // in this order
    std::vector<std::string> texts;                         // what each page then holds
    std::vector<bool> in_file;
};

class HeldPagesTest : public ::testing::TestWithParam<HoldingCase> {};

TEST_P(HeldPagesTest, PagesPastTheBoundGoToTheFileAndComeBackAsSet) {
    const HoldingCase& c = GetParam();
    HeldPages held(c.memory_bound);
    held.resize(c.pages);
    for (const auto& [page, text] : c.sets)
        held.set(page, text);
    ASSERT_EQ(held.size(), c.pages);
    for (std::size_t page = 0; page < c.pages; ++page) {
        EXPECT_EQ(held.text(page), c.texts[page]) << "page " << page;
        EXPECT_EQ(held.in_scratch_file(page), c.in_file[page]) << "page " << page;
    }
    EXPECT_EQ(held.release(), c.texts);
}

const HoldingCase holding_cases[] = {
    {"UnderTheBoundAllInMemory", 100, 3, {{0, "a"}, {1, "bb"}}, {"a", "bb", ""},
     {false, false, false}},
    // 2 bytes held; 2 more would pass 3, 1 more would not.
    {"APageThatWouldPassTheBoundGoesToTheFile", 3, 3, {{0, "ab"}, {1, "cd"}, {2, "e"}},
     {"ab", "cd", "e"}, {false, true, false}},
    // A page read again gives back the room its first text took.
    {"APageSetAgainFreesItsRoom", 3, 3, {{0, "abc"}, {1, "d"}, {0, "x"}, {2, "yz"}},
     {"x", "d", "yz"}, {false, true, false}},
    {"APageInTheFileSetAgainHoldsTheNewText", 0, 2, {{0, "first"}, {1, "p"}, {0, "second"}},
     {"second", "p"}, {true, true}},
    {"OutOfOrderPagesComeBackInPageOrder", 0, 3, {{2, "three"}, {0, "one"}, {1, "two"}},
     {"one", "two", "three"}, {true, true, true}},
    // An empty text passes no bound.
    {"EmptyPagesStayInMemory", 0, 2, {{0, ""}, {1, "q"}}, {"", "q"}, {false, true}},
};
INSTANTIATE_TEST_SUITE_P(Holding, HeldPagesTest, ::testing::ValuesIn(holding_cases), CaseName());

TEST(HeldPagesTest, TakingMovesATextOutOfMemoryButLeavesTheFileReadable) {
    HeldPages held(4);
    held.resize(2);
    held.set(0, "abcd");
    held.set(1, "efgh");
    ASSERT_FALSE(held.in_scratch_file(0));
    ASSERT_TRUE(held.in_scratch_file(1));
    EXPECT_EQ(held.take(0), "abcd");
    EXPECT_EQ(held.take(1), "efgh");
    EXPECT_EQ(held.text(0), "");
    EXPECT_EQ(held.text(1), "efgh");
    // The room taken is free again.
    held.set(0, "ijkl");
    EXPECT_FALSE(held.in_scratch_file(0));
}

}  // namespace
}  // namespace quillmere
