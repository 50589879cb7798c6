// The categories of failure: the letters that carry them between processes, and their names.
#include "conversion/model/conversion_error.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <stdexcept>
#include <string>

namespace quillmere {
namespace {

TEST(ConversionErrorTest, EveryLetterGivesBackItsOwnCategoryWithANameOfItsOwn) {
    std::set<std::string> names;
    int categories = 0;
    for (int c = -128; c < 128; ++c) {
        const char letter = static_cast<char>(c);
        const std::optional<ErrorCategory> category = category_from_letter(letter);
        if (!category)
            continue;
        ++categories;
        EXPECT_EQ(static_cast<char>(*category), letter);
        names.insert(std::string(category_name(*category)));
    }
    EXPECT_EQ(categories, 13);  // every enumerator of ErrorCategory
    EXPECT_EQ(names.size(), 13u);
}

// Letters that belong to no category, the null character included, give nullopt rather than
// falling back to other.
TEST(ConversionErrorTest, KnownLettersAndNames) {
    EXPECT_EQ(category_from_letter('i'), ErrorCategory::input_file);
    EXPECT_EQ(category_from_letter('l'), ErrorCategory::recognition_unavailable);
    EXPECT_EQ(category_from_letter('?'), ErrorCategory::other);
    EXPECT_EQ(category_from_letter('x'), std::nullopt);
    EXPECT_EQ(category_from_letter('\0'), std::nullopt);
    EXPECT_EQ(category_name(ErrorCategory::not_a_pdf), "not a PDF");
    EXPECT_EQ(category_name(ErrorCategory::other), "other");
}

// What the user reads: a failure's own words, but for running out of memory, which the C++
// library names "std::bad_alloc".
TEST(ConversionErrorTest, FailureWordsAreTheFailuresOwnButForMemory) {
    EXPECT_EQ(failure_words(ConversionError(ErrorCategory::password, "locked")), "locked");
    EXPECT_EQ(failure_words(std::runtime_error("plain")), "plain");
    EXPECT_EQ(failure_words(std::bad_alloc()),
              "There was not enough memory left to convert this file");
    EXPECT_EQ(failure_words(std::bad_array_new_length()),
              "There was not enough memory left to convert this file");
}

// An exception of another type has no category to offer and counts as other.
TEST(ConversionErrorTest, CategoryOfAnyException) {
    EXPECT_EQ(category_of(ConversionError(ErrorCategory::password, "locked")),
              ErrorCategory::password);
    EXPECT_EQ(category_of(std::runtime_error("plain")), ErrorCategory::other);
}

}  // namespace
}  // namespace quillmere
