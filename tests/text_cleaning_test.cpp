// clean_text, code point by code point, the UTF-8 decoding under it and the UTF-16
// decoding in front of it; the case folding by which the batch tells documents apart.
#include "conversion/text/text_cleaning.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "conversion/text/utf8.h"
#include "support/named_cases.h"

namespace quillmere {
namespace {

using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// The texts are std::string, not const char*, because the C0 case holds a zero byte, which would
// end a C string early.
struct CleaningCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Starts at U+0000 and skips line feed, so it gives 31 characters, the zero byte among them.
std::string all_c0_controls_but_line_feed() {
    std::string text;
    for (char c = 0; c < 0x20; ++c) {
        if (c != '\n')
            text.push_back(c);
    }
    return text;
}

// In UTF-8, U+0080 to U+009F are the byte C2 followed by 80 to 9F, so the 32 controls take 64
// bytes.
std::string all_c1_controls() {
    std::string text;
    // An int counts here because 0x80 does not fit a char where char is signed.
    for (int c = 0x80; c <= 0x9F; ++c) {
        text += '\xC2';
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x7Fb" would be
// read as one escape, not as DEL and the letter b. The rows around U+00A0 and the surrogates pin
// the edges of what is removed: C2 85 goes and C2 A0 stays, ED A0 80 goes and EE 80 80 stays.
const CleaningCase cleaning_cases[] = {
    {"empty", "", ""},
    {"only_deleted_code_points", "\t\r\xC2\x85", ""},
    {"line_feed_kept", "one\ntwo", "one\ntwo"},
    {"crlf_becomes_lf", "one\r\ntwo", "one\ntwo"},
    {"lone_cr_joins_words", "one\rtwo", "onetwo"},
    {"tab_joins_words", "one\ttwo", "onetwo"},
    {"only_line_feeds", "\n\n\n", "\n\n\n"},
    {"edge_spaces_and_line_feeds_kept", "\n  padded  \n", "\n  padded  \n"},
    {"every_c0_control_but_lf", "a" + all_c0_controls_but_line_feed() + "b", "ab"},
    {"vertical_tab_and_form_feed",
     "a\x0B\x0C"
     "b",
     "ab"},
    {"delete",
     "a\x7F"
     "b",
     "ab"},
    {"every_c1_control", "a" + all_c1_controls() + "b", "ab"},
    {"no_break_space_kept",
     "a\xC2\xA0"
     "b",
     "a\xC2\xA0"
     "b"},
    {"latin_and_other_scripts_kept",
     "Gr\xC3\xBC\xC3\x9F"
     "e \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
     "Gr\xC3\xBC\xC3\x9F"
     "e \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
    {"line_and_paragraph_separators_kept",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9"},
    {"bom_replacement_and_noncharacters_kept", "\xEF\xBB\xBF\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF",
     "\xEF\xBB\xBF\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF"},
    {"private_use_kept", "\xEE\x80\x80", "\xEE\x80\x80"},
    {"above_bmp_kept", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
    {"lone_high_surrogate_removed",
     "a\xED\xA0\x80"
     "b",
     "ab"},
    {"lone_low_surrogate_removed",
     "a\xED\xBF\xBF"
     "b",
     "ab"},
    {"surrogate_pair_removed",
     "a\xED\xA0\xBD\xED\xB8\x80"
     "b",
     "ab"},
    {"overlong_removed",
     "a\xC0\xAF\xE0\x80\xAF"
     "b",
     "ab"},
    {"invalid_bytes_removed",
     "a\xFF\xFE\x80"
     "b",
     "ab"},
    {"above_unicode_removed",
     "a\xF4\x90\x80\x80"
     "b",
     "ab"},
    {"truncated_sequence_keeps_next_character",
     "a\xE2\x82"
     "b",
     "ab"},
    {"truncated_at_end", "a\xF0\x9F\x98", "a"},
};

class CleanTextTest : public ::testing::TestWithParam<CleaningCase> {};

TEST_P(CleanTextTest, GivesExpectedText) {
    EXPECT_EQ(clean_text(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CleanTextTest, ::testing::ValuesIn(cleaning_cases), CaseName());

// Whatever bytes come in, what comes out is well-formed UTF-8 without the removed classes,
// and cleaning it again changes nothing.
TEST(CleanTextTest, ArbitraryBytesGiveCleanUtf8) {
    // The seed is fixed and the standard defines this generator's sequence, so a failing round
    // comes back on every run. Plain remainders are used because the results of the library's
    // distributions may differ between implementations.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 63, so the empty text is drawn as well.
        std::string input(static_cast<std::size_t>(random() % 64), '\0');
        for (char& c : input)
            c = static_cast<char>(random() % 256);
        const std::string once = clean_text(input);
        ASSERT_EQ(clean_text(once), once);
        for (std::size_t i = 0; i < once.size(); ++i) {
            const auto byte = static_cast<unsigned char>(once[i]);
            // Looking at single bytes is enough here: in UTF-8 a byte below 0x80 is always a
            // character of its own, never part of a longer sequence.
            ASSERT_FALSE(byte < 0x20 && byte != '\n');
            ASSERT_NE(byte, 0x7F);
            // C1 controls take two bytes, so the lead byte C2 is judged together with the one
            // after it: C2 9F fails, while C2 A0, the no-break space, passes.
            ASSERT_FALSE(byte == 0xC2 && i + 1 < once.size() &&
                         static_cast<unsigned char>(once[i + 1]) <= 0x9F);
        }
    }
}

TEST(WhiteSpaceTest, OnlySpaceCharactersAndLineFeedsCount) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {" \n \n", true},
        {"\xC2\xA0\xE2\x80\x8A\xE3\x80\x80", true},  // U+00A0, U+200A, U+3000
        {" a ", false},
        {"\t", false},
        {"\xE2\x80\x8B", false},  // U+200B, a zero-width space, is not white space
        {" \xFF", false},         // ill-formed
    };
    // PrintToString escapes bytes that would not show, so a failure tells which white space was
    // tested.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(holds_only_white_space(text), expected) << ::testing::PrintToString(text);
}

// For ill-formed input the value is 0 and the length says how many bytes to drop before decoding
// goes on. A cut-off sequence goes as a whole: E2 82 before "b" gives 2, so the "b" is decoded
// next. Overlong forms, surrogates and values above U+10FFFF give up one byte at a time: E0 80 AF
// drops E0, then 80 and AF follow as lone continuation bytes, which is how clean_text can lose all
// three.
TEST(Utf8DecodingTest, GivesEachCodePointOrTheIllFormedBytesToDrop) {
    struct Case {
        const char* name;
        std::string text;
        char32_t value;
        std::size_t length;
        bool well_formed;
    };
    const Case cases[] = {
        {"ascii", "Ab", U'A', 1, true},
        {"two_bytes", "\xC3\xA9", 0xE9, 2, true},
        {"three_bytes", "\xE2\x82\xAC", 0x20AC, 3, true},
        {"four_bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"lone_continuation_byte", "\x80", 0, 1, false},
        {"invalid_byte", "\xFF", 0, 1, false},
        {"overlong_two_bytes", "\xC0\xAF", 0, 1, false},
        {"overlong_three_bytes", "\xE0\x80\xAF", 0, 1, false},
        {"surrogate", "\xED\xA0\x80", 0, 1, false},
        {"above_unicode", "\xF4\x90\x80\x80", 0, 1, false},
        {"truncated_before_ascii",
         "\xE2\x82"
         "b",
         0, 2, false},
        {"truncated_at_end", "\xF0\x9F\x98", 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8::CodePoint decoded = utf8::next_code_point(c.text, 0);
        EXPECT_EQ(decoded.value, c.value);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(decoded.well_formed, c.well_formed);
    }
    // From a position inside the text.
    const utf8::CodePoint second = utf8::next_code_point("a\xC3\xA9", 1);
    // The length counts from the given position, not from the start of the text: the two bytes C3
    // A9, without the "a" before them.
    EXPECT_EQ(second.value, 0xE9U);
    EXPECT_EQ(second.length, 2U);
}

TEST(Utf16ToUtf8Test, DecodesPairsAndMarksLoneSurrogatesForRemoval) {
    EXPECT_EQ(utf8::from_utf16(u"A\u00E9\u05D0"), "A\xC3\xA9\xD7\x90");
    // U+1F600 as a surrogate pair is one code point and survives cleaning.
    const std::u16string pair{u'x', char16_t(0xD83D), char16_t(0xDE00)};
    // The pair decodes as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, where 0x3D is D83D - D800 and
    // 0x200 is DE00 - DC00. Decoding each half by itself would give two surrogates, and cleaning
    // would remove both.
    EXPECT_EQ(clean_text(utf8::from_utf16(pair)), "x\xF0\x9F\x98\x80");
    // Lone surrogates, high or low, anywhere, are dropped by the cleaning.
    const std::u16string lone{char16_t(0xDE00), u'a', char16_t(0xD83D), u'b', char16_t(0xD83D)};
    // Covers a low half with nothing before it, a high half followed by an ordinary letter, and a
    // high half at the very end, where no next unit exists to look at. The "b" must survive: a
    // high half may not swallow the unit after it unless that is a low half.
    EXPECT_EQ(clean_text(utf8::from_utf16(lone)), "ab");
}

// Names that a file system ignoring case takes for one must fold alike, whichever way that
// system compares: by an uppercase table (NTFS, exFAT, FAT), or by full case folding of one
// normal form (APFS, ext4). Names that differ otherwise must not.
TEST(CaseFoldingTest, NamesOneFileSystemOrAnotherTakesForOneFoldAlike) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool alike;
    };
    const Case cases[] = {
        {"ascii", "Report.DOCX", "report.docx", true},
        {"accented", "\xC3\x89T\xC3\x89.docx", "\xC3\xA9t\xC3\xA9.docx", true},  // ÉTÉ, été
        {"composed_and_decomposed", "e\xCC\x81", "\xC3\xA9", true},             // e + ´, é
        {"decomposed_upper", "E\xCC\x81", "\xC3\xA9", true},
        {"sharp_s_folded_in_full", "STRASSE", "stra\xC3\x9F" "e", true},        // straße
        {"dotless_i_by_the_upper_table", "\xC4\xB1", "i", true},                // ı, i: both I
        {"final_sigma", "\xCE\xA3", "\xCF\x82", true},                          // Σ, ς
        {"cyrillic", "\xD0\x94\xD0\x90", "\xD0\xB4\xD0\xB0", true},             // ДА, да
        {"other_letters", "a.docx", "b.docx", false},
        {"other_accents", "\xC3\xA9", "\xC3\xA8", false},                       // é, è
        {"other_ill_formed_bytes", "A\xFF" "B", "a\xFE" "b", false},
        {"ill_formed_bytes_between_letters", "A\xFF" "B", "a\xFF" "b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8::case_folded(c.a) == utf8::case_folded(c.b), c.alike)
            << utf8::case_folded(c.a) << " / " << utf8::case_folded(c.b);
    }
    // Ill-formed bytes stay as they are.
    EXPECT_EQ(utf8::case_folded("A\xFF" "B\xC3"), "a\xFF" "b\xC3");
    EXPECT_EQ(utf8::case_folded(""), "");
}

}  // namespace
}  // namespace quillmere
