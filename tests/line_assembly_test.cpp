// The line assembly on glyphs made up for the purpose: each threshold is met from just
// below and just above, without the engine or the reader program. Sizes are 10 pt, so an
// em is 10 units; every glyph advances 5 units (half an em) unless a case says otherwise.
#include "conversion/pdf/line_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

constexpr double em = 10;

struct Drawn {
    std::u32string text;
    double x;
    double y;
    double advance = 5;
    double direction_x = 1;
    double direction_y = 0;
};

std::string assemble(const std::vector<Drawn>& glyphs) {
    LineAssembler lines;
    for (const Drawn& drawn : glyphs) {
        Glyph glyph;
        glyph.x = drawn.x;
        glyph.y = drawn.y;
        glyph.advance_x = drawn.advance * drawn.direction_x;
        glyph.advance_y = drawn.advance * drawn.direction_y;
        glyph.direction_x = drawn.direction_x;
        glyph.direction_y = drawn.direction_y;
        glyph.size = em;
        lines.add(glyph, drawn.text);
    }
    return lines.finish();
}

// "ab" then "cd", the second word starting `gap` after the first one ends.
std::vector<Drawn> two_words(double gap) {
    return {{U"a", 0, 100}, {U"b", 5, 100}, {U"c", 10 + gap, 100}, {U"d", 15 + gap, 100}};
}

struct Case {
    const char* name;
    std::vector<Drawn> glyphs;
    std::string text;
};

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

class LineAssemblyTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineAssemblyTest, GivesTheExpectedText) {
    EXPECT_EQ(assemble(GetParam().glyphs), GetParam().text);
}

const Case cases[] = {
    // A gap wider than 0.12 em between glyphs is one space, however wide.
    {"GapJustBelowAWordSpace", two_words(0.11 * em), "abcd"},
    {"GapJustAboveAWordSpace", two_words(0.13 * em), "ab cd"},
    {"WideGapIsOneSpace", two_words(30 * em), "ab cd"},
    {"SpaceGlyphAddsNoSecondSpace",
     {{U"a", 0, 100}, {U" ", 5, 100}, {U"b", 10 + 0.5 * em, 100}},
     "a b"},
    // A glyph more than half an em off the line's baseline starts a new line.
    {"RaisedLessThanHalfAnEmStaysOnTheLine",
     {{U"x", 0, 100}, {U"2", 5, 100 - 0.49 * em}, {U"y", 10, 100}},
     "x2y"},
    {"MovedMoreThanHalfAnEmIsANewLine", {{U"x", 0, 100}, {U"y", 5, 100 + 0.51 * em}}, "x\ny"},
    // Left-to-right text going back more than 1.5 em along its baseline is a new line.
    {"GoingBackLessThanOneAndAHalfEm",
     {{U"a", 100, 100}, {U"b", 105, 100}, {U"c", 105 - 1.4 * em, 100}},
     "ab c"},
    {"GoingBackMoreThanOneAndAHalfEm",
     {{U"a", 100, 100}, {U"b", 105, 100}, {U"c", 105 - 1.6 * em, 100}},
     "ab\nc"},
    // The same glyph drawn again within 0.12 em (fake bold, a shadow) is kept once.
    {"RepeatWithinTheDuplicateOffset",
     {{U"a", 0, 100}, {U"b", 5, 100}, {U"a", 0.11 * em, 100}, {U"b", 5 + 0.11 * em, 100}},
     "ab"},
    {"RepeatBeyondTheDuplicateOffset", {{U"a", 0, 100}, {U"a", 0.13 * em, 100}}, "aa"},
    {"OtherGlyphAtTheSamePlaceIsKept", {{U"a", 0, 100}, {U"b", 0, 100}}, "ab"},
    // A baseline that turns starts a new line; a rotated line stays whole.
    {"TurnedBaselineIsANewLine", {{U"a", 0, 100}, {U"b", 5, 100, 5, 0, -1}}, "a\nb"},
    {"RotatedLineStaysWhole", {{U"u", 50, 100, 5, 0, -1}, {U"p", 50, 95, 5, 0, -1}}, "up"},
    // Letter-spaced text raises the bar by its usual letter gap: its words stay words.
    {"LetterSpacedWordsStayWords",
     {{U"S", 0, 100},
      {U"P", 7, 100},
      {U"A", 14, 100},
      {U"C", 21, 100},
      {U"E", 28, 100},
      {U"D", 35, 100},
      {U"O", 50, 100},
      {U"U", 57, 100},
      {U"T", 64, 100},
      {U"S", 71, 100}},
     "SPACED OUTS"},
    // Hebrew drawn right to left is in reading order; drawn left to right, it is reversed.
    {"HebrewDrawnRightToLeft", {{U"\u05D0", 100, 100}, {U"\u05D1", 95, 100}}, "\u05D0\u05D1"},
    {"HebrewDrawnLeftToRightIsReadFromTheRight",
     {{U"\u05D1", 95, 100}, {U"\u05D0", 100, 100}},
     "\u05D0\u05D1"},
    {"LigatureIsSpelledOut", {{U"\uFB01", 0, 100}, {U"x", 5, 100}}, "fix"},
    {"GlyphsWithoutCharactersAreSkipped", {{U"", 0, 100}, {U"a", 5, 100}}, "a"},
};

INSTANTIATE_TEST_SUITE_P(Thresholds, LineAssemblyTest, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LineAssemblyTest, FinishingStartsAFreshPage) {
    LineAssembler lines;
    Glyph glyph;
    glyph.size = em;
    lines.add(glyph, U"a");
    EXPECT_EQ(lines.finish(), "a");
    EXPECT_EQ(lines.finish(), "");
    lines.add(glyph, U"b");
    EXPECT_EQ(lines.finish(), "b");
}

}  // namespace
}  // namespace quillmere
