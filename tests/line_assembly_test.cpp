// The line assembly on glyphs made up for the purpose, one table of cases per reading rule:
// each threshold, named by its rule, is met from just below and just above, without the
// engine or the reader program. Sizes are 10 pt, so an em is 10 units; every glyph advances
// 5 units (half an em) unless a case says otherwise.
#include "conversion/pdf/line_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/pdf/reading_rules.h"

namespace quillmere {
namespace {

using reading_rules::Accents;
using reading_rules::CrossDirectionLines;
using reading_rules::DrawnRuns;
using reading_rules::Duplicates;
using reading_rules::Marks;
using reading_rules::Membership;
using reading_rules::RunningHeadsAndFeet;
using reading_rules::Spacing;

constexpr double em = 10;

// Just under and just over a threshold, in its own units (ems, fractions, cosines).
constexpr double under(double limit, double by = 0.01) {
    return limit - by;
}
constexpr double over(double limit, double by = 0.01) {
    return limit + by;
}

struct Drawn {
    std::u32string text;
    double x;
    double y;
    double advance = 5;
    double direction_x = 1;
    double direction_y = 0;
    double size = em;
    double ascent = 0.8;  // in ems
    double descent = 0.2;
    bool joins_next = false;
    bool in_annotation = false;
};

// The page's text; with no page height, the page's margins are unknown.
std::string assemble(const std::vector<Drawn>& glyphs, double page_height = 0) {
    LineAssembler lines;
    lines.set_page_height(page_height);
    for (const Drawn& drawn : glyphs) {
        Glyph glyph;
        glyph.x = drawn.x;
        glyph.y = drawn.y;
        glyph.advance_x = drawn.advance * drawn.direction_x;
        glyph.advance_y = drawn.advance * drawn.direction_y;
        glyph.direction_x = drawn.direction_x;
        glyph.direction_y = drawn.direction_y;
        glyph.size = drawn.size;
        glyph.ascent = drawn.ascent;
        glyph.descent = drawn.descent;
        glyph.joins_next = drawn.joins_next;
        glyph.in_annotation = drawn.in_annotation;
        lines.add(glyph, drawn.text);
    }
    return lines.finish();
}

// "ab" then "cd", the second word starting `gap` after the first one ends.
std::vector<Drawn> two_words(double gap) {
    return {{U"a", 0, 100}, {U"b", 5, 100}, {U"c", 10 + gap, 100}, {U"d", 15 + gap, 100}};
}

// Glyphs of `text` one after another from x on baseline y, each advancing 5 units (half an
// em); a space in `text` is no glyph but a gap of `word_gap`, and every other gap is
// `letter_gap` (all in ems).
std::vector<Drawn> spaced(std::u32string_view text, double x, double y, double letter_gap,
                          double word_gap) {
    std::vector<Drawn> glyphs;
    bool after_word_gap = true;
    for (const char32_t c : text) {
        if (c == U' ') {
            x += word_gap * em;
            after_word_gap = true;
            continue;
        }
        if (!after_word_gap)
            x += letter_gap * em;
        glyphs.push_back({std::u32string(1, c), x, y});
        x += 5;
        after_word_gap = false;
    }
    return glyphs;
}

// Glyph lists joined into one, in order.
std::vector<Drawn> then(std::vector<Drawn> first, const std::vector<Drawn>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Where the last glyph of `glyphs` ends.
double end_of(const std::vector<Drawn>& glyphs) {
    return glyphs.back().x + glyphs.back().advance;
}

// Letters a, b, c ... with `gaps` (in ems) between them.
std::vector<Drawn> letters_with_gaps(const std::vector<double>& gaps) {
    std::vector<Drawn> glyphs = {{U"a", 0, 100}};
    for (const double gap : gaps) {
        const auto letter = static_cast<char32_t>(U'a' + glyphs.size());
        glyphs.push_back({std::u32string(1, letter), end_of(glyphs) + gap * em, 100});
    }
    return glyphs;
}

// Glyphs of `text` letter-spaced by `gap` (in ems) after every glyph, space glyphs
// included, each advancing 5 units (a space 2.5).
std::vector<Drawn> tracked(std::u32string_view text, double gap) {
    std::vector<Drawn> glyphs;
    double x = 0;
    for (const char32_t c : text) {
        const double advance = c == U' ' ? 2.5 : 5;
        glyphs.push_back({std::u32string(1, c), x, 100, advance});
        x += advance + gap * em;
    }
    return glyphs;
}

// "abc" with a space glyph between "b" and "c" that covers nothing; "c" starts `gap` (in
// ems) after "b" ends.
std::vector<Drawn> space_over_gap(double gap) {
    return {{U"a", 0, 100}, {U"b", 5, 100}, {U" ", 10, 100, 2.5}, {U"c", 10 + gap * em, 100}};
}

// "ab" and, after a gap, a title "cd ef"; then leader dots half an em apart and a page
// number: a line of a table of contents.
std::vector<Drawn> contents_line() {
    std::vector<Drawn> glyphs = spaced(U"cd ef", 0, 100, 0, 0.33);
    double x = end_of(glyphs) + em;
    for (int dot = 0; dot < 20; ++dot) {
        glyphs.push_back({U".", x, 100, 3});
        x += 3 + 0.5 * em;
    }
    glyphs.push_back({U"7", x + em, 100});
    return glyphs;
}

// A table row as a font's character table shows it: a code point, then one-letter cells,
// the first 0.37 em after the code and the others 0.49 em apart.
std::vector<Drawn> table_row_of_letters() {
    std::vector<Drawn> glyphs = spaced(U"0041", 0, 100, 0, 0);
    double x = end_of(glyphs) + 0.37 * em;
    for (int cell = 0; cell < 5; ++cell) {
        glyphs.push_back({U"A", x, 100});
        x += 5 + 0.49 * em;
    }
    return glyphs;
}

// Horizontal lines of one glyph each at the given baselines, x from 100 on.
std::vector<Drawn> lines_at(const std::vector<std::pair<std::u32string, double>>& lines,
                            double x = 100) {
    std::vector<Drawn> glyphs;
    for (const auto& [text, y] : lines)
        glyphs.push_back({text, x, y});
    return glyphs;
}

// Glyphs of `text` from (x, y) on a baseline turned up from the page's lines, `cosine`
// giving the angle between them.
std::vector<Drawn> turned(std::u32string_view text, double x, double y, double cosine) {
    const double sine = std::sqrt(1 - cosine * cosine);
    std::vector<Drawn> glyphs;
    for (const char32_t c : text) {
        glyphs.push_back({std::u32string(1, c), x, y, 5, cosine, -sine});
        x += 5 * cosine;
        y -= 5 * sine;
    }
    return glyphs;
}

// Glyphs of `text` set along an arc from (0, 100): each turned up from the one before by the
// angle whose cosine is `step`, and starting `gap` ems after the one before ends.
std::vector<Drawn> along_an_arc(std::u32string_view text, double step, double gap = 0) {
    const double turn = std::acos(step);
    std::vector<Drawn> glyphs;
    double x = 0;
    double y = 100;
    double angle = 0;
    for (const char32_t c : text) {
        glyphs.push_back({std::u32string(1, c), x, y, 5, std::cos(angle), -std::sin(angle)});
        x += (5 + gap * em) * std::cos(angle);
        y -= (5 + gap * em) * std::sin(angle);
        angle += turn;
    }
    return glyphs;
}

// A label turned a quarter turn, reading upwards from (x, bottom): glyphs of `text`.
std::vector<Drawn> rotated_label(std::u32string_view text, double x, double bottom) {
    return turned(text, x, bottom, 0);
}

// The same gap `gap` (in ems) `count` times.
std::vector<double> gaps(double gap, std::size_t count) {
    return std::vector<double>(count, gap);
}

// A line of `count` glyphs "a", then an "a" drawn again over the one `back` from the end.
std::vector<Drawn> repeat_from_the_end(std::size_t count, std::size_t back) {
    std::vector<Drawn> glyphs;
    for (std::size_t i = 0; i < count; ++i)
        glyphs.push_back({U"a", 5.0 * static_cast<double>(i), 100});
    glyphs.push_back(glyphs[count - back]);
    return glyphs;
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

// Membership: one baseline running one way is one line.
const Case membership[] = {
    // A glyph more than half an em off the line's baseline starts a new line.
    {"RaisedLessThanHalfAnEmStaysOnTheLine",
     {{U"x", 0, 100}, {U"2", 5, 100 - under(Membership::baseline_shift) * em}, {U"y", 10, 100}},
     "x2y"},
    {"MovedMoreThanHalfAnEmIsANewLine",
     {{U"x", 0, 100}, {U"y", 5, 100 + over(Membership::baseline_shift) * em}},
     "x\ny"},
    // Left-to-right text going back more than 1.5 em along its baseline is a new piece of
    // text, which the line layout then puts in its place on the line.
    {"GoingBackLessThanOneAndAHalfEm",
     {{U"a", 100, 100}, {U"b", 105, 100}, {U"c", 105 - under(Membership::jump_back) * em, 100}},
     "ab c"},
    {"GoingBackMoreThanOneAndAHalfEm",
     {{U"a", 100, 100}, {U"b", 105, 100}, {U"c", 105 - over(Membership::jump_back) * em, 100}},
     "c ab"},
    // A baseline that turns starts a new line; a rotated line stays whole.
    {"TurnedBaselineIsANewLine", {{U"a", 0, 100}, {U"b", 5, 100, 5, 0, -1}}, "a\nb"},
    {"RotatedLineStaysWhole", {{U"u", 50, 100, 5, 0, -1}, {U"p", 50, 95, 5, 0, -1}}, "up"},
    // ("b" starts an em after "a" ends, beyond where text on a path would carry on.)
    {"BaselineTurnedWithinTheSameDirection",
     then({{U"a", 0, 100}}, turned(U"b", 5 + em, 100, over(Membership::same_direction, 0.001))),
     "a b"},
    {"BaselineTurnedBeyondTheSameDirection",
     then({{U"a", 0, 100}}, turned(U"b", 5 + em, 100, under(Membership::same_direction, 0.001))),
     "a\nb"},
    // A glyph hanging off the baseline (a radical sign) stays on its line when it starts
    // within an em of the last glyph's end and covers half the line's height.
    {"HangingGlyphWithinReach",
     {{U"a", 0, 100, 5, 1, 0, em, 0.7, 0.3},
      {U"\u221A", 5 + under(Membership::run_reach) * em, 100 - 0.72 * em, 5, 1, 0, em, 0.8, 1.0},
      {U"x", 10 + under(Membership::run_reach) * em, 100, 5, 1, 0, em, 0.7, 0.3}},
     "a \u221Ax"},
    {"HangingGlyphOutOfReach",
     {{U"a", 0, 100, 5, 1, 0, em, 0.7, 0.3},
      {U"\u221A", 5 + over(Membership::run_reach) * em, 100 - 0.72 * em, 5, 1, 0, em, 0.8, 1.0},
      {U"x", 10 + over(Membership::run_reach) * em, 100, 5, 1, 0, em, 0.7, 0.3}},
     "a\n\u221Ax"},
    {"HangingGlyphOpeningALine",
     {{U"\u221A", 0, 100 - 0.72 * em, 5, 1, 0, em, 0.8, 1.0},
      {U"2", 5, 100, 5, 1, 0, em, 0.7, 0.3},
      {U"x", 10, 100, 5, 1, 0, em, 0.7, 0.3}},
     "\u221A2x"},
    // The line is an em high (0.7 above its baseline, 0.3 below); the hanging glyph, 1.8
    // em high, reaches from above it into it by the given fraction of an em.
    {"HangingGlyphCoveringHalfTheLine",
     {{U"a", 0, 100, 5, 1, 0, em, 0.7, 0.3},
      {U"\u221A", 5, 100 - 1.7 * em + over(Membership::run_overlap) * em, 5, 1, 0, em, 0.8, 1.0}},
     "a\u221A"},
    {"HangingGlyphCoveringLessThanHalfTheLine",
     {{U"a", 0, 100, 5, 1, 0, em, 0.7, 0.3},
      {U"\u221A", 5, 100 - 1.7 * em + under(Membership::run_overlap) * em, 5, 1, 0, em, 0.8, 1.0}},
     "a\n\u221A"},
    {"GlyphOverlappingTooLittleOfTheLine",
     {{U"a", 0, 100, 5, 1, 0, em, 0.7, 0.3}, {U"b", 5, 100 - 0.72 * em, 5, 1, 0, em, 0.7, 0.3}},
     "a\nb"},
};

// Duplicates: the same glyph drawn again within 0.12 em (fake bold, a shadow) is kept once.
const Case duplicates[] = {
    {"RepeatWithinTheDuplicateOffset",
     {{U"a", 0, 100},
      {U"b", 5, 100},
      {U"a", under(Duplicates::offset) * em, 100},
      {U"b", 5 + under(Duplicates::offset) * em, 100}},
     "ab"},
    {"RepeatBeyondTheDuplicateOffset",
     {{U"a", 0, 100}, {U"a", over(Duplicates::offset) * em, 100}},
     "aa"},
    {"OtherGlyphAtTheSamePlaceIsKept", {{U"a", 0, 100}, {U"b", 0, 100}}, "ab"},
    // Only a glyph starting before the middle of the last one is looked at ("b" was drawn
    // back over the first "a").
    {"RepeatStartingBeforeTheMiddleOfTheLastGlyph",
     {{U"a", 2, 100}, {U"b", 0, 100}, {U"a", under(Duplicates::before_last) * 5, 100}},
     "ab"},
    {"RepeatStartingPastTheMiddleOfTheLastGlyph",
     {{U"a", 2, 100}, {U"b", 0, 100}, {U"a", over(Duplicates::before_last) * 5, 100}},
     "aba"},
    // A repeat is looked for among the line's last glyphs; beyond them, the glyph drawn
    // again goes back so far that it starts a new line.
    {"RepeatWithinTheWindow", repeat_from_the_end(Duplicates::window + 10, Duplicates::window),
     std::string(Duplicates::window + 10, 'a')},
    {"RepeatBeyondTheWindow", repeat_from_the_end(Duplicates::window + 10, Duplicates::window + 1),
     std::string(Duplicates::window + 10, 'a') + "\na"},
};

// "ab cd ef- gh ij": words `word_space` ems apart, "gh" `after_hyphen` ems after the hyphen.
std::vector<Drawn> compound_line(double word_space, double after_hyphen) {
    std::vector<Drawn> glyphs;
    double x = 0;
    for (const std::u32string_view word : {U"ab", U"cd", U"ef-", U"gh", U"ij"}) {
        if (!glyphs.empty())
            x += (glyphs.back().text == U"-" ? after_hyphen : word_space) * em;
        for (const char32_t c : word) {
            glyphs.push_back({std::u32string(1, c), x, 100});
            x += 5;
        }
    }
    return glyphs;
}

// Spacing: which gaps between a line's glyphs are word spaces.
const Case spacing[] = {
    // A gap wider than 0.12 em between glyphs is one space, however wide.
    {"GapJustBelowAWordSpace", two_words(under(Spacing::word_gap) * em), "abcd"},
    {"GapJustAboveAWordSpace", two_words(over(Spacing::word_gap) * em), "ab cd"},
    {"WideGapIsOneSpace", two_words(30 * em), "ab cd"},
    {"SpaceGlyphAddsNoSecondSpace",
     {{U"a", 0, 100}, {U" ", 5, 100}, {U"b", 10 + 0.5 * em, 100}},
     "a b"},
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
    // Letter-spacing is judged on each stretch of glyphs whose every gap is wider than
    // 0.05 em: with at least four of its gaps between letters, its usual letter gap (a low
    // quantile, at most 0.3 em) raises the bar within it.
    {"TrackedPhraseInOrdinaryTextKeepsItsWords",
     then(spaced(U"plain words", 0, 100, 0, 0.33), spaced(U"being laboratory", 70, 100, 0.1, 0.43)),
     "plain words being laboratory"},
    {"TrackedPhraseWithAWiderLetterGap",
     then(spaced(U"plain", 0, 100, 0, 0.33), {{U"b", 30, 100},
                                              {U"e", 35 + 0.13 * em, 100},
                                              {U"i", 40 + 0.23 * em, 100},
                                              {U"n", 45 + 0.33 * em, 100},
                                              {U"g", 50 + 0.43 * em, 100}}),
     "plain being"},
    {"LeaderDotsLeaveTheTitleItsSpaces", contents_line(),
     "cd ef . . . . . . . . . . . . . . . . . . . . 7"},
    {"ThreeWideLetterGapsAreSpaces", letters_with_gaps(gaps(0.2, Spacing::letter_spaced_gaps - 1)),
     "a b c d"},
    {"FourWideLetterGapsAreLetterSpacing",
     letters_with_gaps(gaps(0.2, Spacing::letter_spaced_gaps)), "abcde"},
    {"TightGapEndsAStretch", letters_with_gaps({0.2, 0.2, under(Spacing::tight_gap), 0.2, 0.2}),
     "a b cd e f"},
    {"GapAboveTightKerningKeepsTheStretch",
     letters_with_gaps({0.2, 0.2, over(Spacing::tight_gap), 0.2, 0.2}), "abcdef"},
    {"LetterGapBelowTheLargestLetterSpacing",
     letters_with_gaps(gaps(under(Spacing::max_letter_gap), 4)), "abcde"},
    {"UnevenLetterGapsAboveTheLargestLetterSpacing",
     letters_with_gaps({over(Spacing::max_letter_gap), 0.4, over(Spacing::max_letter_gap), 0.4}),
     "a b c d e"},
    // A line of one word spaced out evenly, without word breaks, is letter-spaced up to
    // 0.45 em; wider, its letters are words of their own.
    {"OneWordSpacedOutEvenly", letters_with_gaps(gaps(under(Spacing::max_word_letter_gap), 4)),
     "abcde"},
    {"OneWordSpacedWiderIsLetters", letters_with_gaps(gaps(over(Spacing::max_word_letter_gap), 4)),
     "a b c d e"},
    // A space glyph that keeps most of its width is a space, even before letter-spaced
    // text whose letter gaps are as wide.
    {"SpaceKeepingItsWidthBeforeSpacedText",
     then(then(spaced(U"1.1", 0, 100, 0, 0), {{U" ", 15, 100, 3}}),
          spaced(U"title", 15 + 3 * Spacing::space_kept + 0.1, 100, 0.3, 0)),
     "1.1 title"},
    // Without a space glyph, the gap after a tightly set number opens the spaced text and
    // is a word gap as any gap is, however wide its letter gaps.
    {"GapAfterATightNumberBeforeSpacedText",
     then(spaced(U"1.1", 0, 100, 0, 0), spaced(U"title", 15 + 3, 100, 0.35, 0)), "1.1 title"},
    {"SpaceLosingItsWidthBeforeSpacedText",
     then(then(spaced(U"1.1", 0, 100, 0, 0), {{U" ", 15, 100, 3}}),
          spaced(U"title", 15 + 3 * Spacing::space_kept - 0.1, 100, 0.3, 0)),
     "1.1title"},
    // A phrase inside other text is letter-spaced up to 0.2 em; wider, its gaps are spaces
    // between one-letter words.
    {"PhraseLetterGapBelowTheLargest",
     then(spaced(U"plain", 0, 100, 0, 0.33),
          spaced(U"abcde", 40, 100, under(Spacing::max_phrase_letter_gap), 0.5)),
     "plain abcde"},
    {"PhraseLetterGapAboveTheLargest",
     then(spaced(U"plain", 0, 100, 0, 0.33),
          spaced(U"abcde", 40, 100, over(Spacing::max_phrase_letter_gap), 0.5)),
     "plain a b c d e"},
    // A table row of one-letter cells: the cells' wide gaps are no letter-spacing, so the
    // narrower gap after the first cell stays a space too.
    {"OneLetterCellsKeepEveryGap", table_row_of_letters(), "0041 A A A A A"},
    // A whole line spaced wider (a spaced-out heading) is letter-spaced when its words stand
    // apart, by space glyphs or a word space beyond the usual letter gap, and at least 0.6
    // of its other letter gaps are within 0.05 em of the usual one.
    {"WideLetterSpacingWithSpaceGlyphs", tracked(U"spaced out heading", 0.45),
     "spaced out heading"},
    {"WideLetterSpacingWithWiderWordGaps", spaced(U"spaced out heading", 0, 100, 0.45, 0.8),
     "spaced out heading"},
    // So is a heading whose number, set tight, stands an em before it.
    {"WideLetterSpacingAfterATightNumber",
     then(spaced(U"1.1", 0, 100, 0, 0), spaced(U"spaced out heading", 25, 100, 0.45, 0.8)),
     "1.1 spaced out heading"},
    {"WideLetterGapsEvenEnough",
     letters_with_gaps({0.4, 0.4, 0.4, 0.4, 0.4, 1.0, 0.4 + under(Spacing::even_gap),
                        0.4 + under(Spacing::even_gap), 0.4 + under(Spacing::even_gap),
                        0.4 + under(Spacing::even_gap), 0.4 + under(Spacing::even_gap)}),
     "abcdef ghijkl"},
    {"WideLetterGapsTooUneven",
     letters_with_gaps({0.4, 0.4, 0.4, 0.4, 0.4, 1.0, 0.4 + over(Spacing::even_gap),
                        0.4 + over(Spacing::even_gap), 0.4 + over(Spacing::even_gap),
                        0.4 + over(Spacing::even_gap), 0.4 + over(Spacing::even_gap)}),
     "a b c d e f g h i j k l"},
    {"EnoughWideLetterGapsEven",
     letters_with_gaps({0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 1.0, 0.48, 0.48, 0.48, 0.48}),
     "abcdefg hijkl"},
    {"TooFewWideLetterGapsEven",
     letters_with_gaps({0.4, 0.4, 0.4, 0.4, 0.4, 1.0, 0.48, 0.48, 0.48, 0.48, 0.48}),
     "a b c d e f g h i j k l"},
    // A space glyph between two glyphs is a space only where they stand a word space apart
    // (word spacing may take its width back).
    {"SpaceGlyphOverNoGap", space_over_gap(under(Spacing::word_gap)), "abc"},
    {"SpaceGlyphOverAWordGap", space_over_gap(over(Spacing::word_gap)), "ab c"},
    // A compound's part after its hyphen, in a line whose word spaces are 0.6 em, stands as
    // its own word only within half a space of them.
    {"CompoundPartCloserThanAWordSpace",
     compound_line(0.6, 0.6 - over(Spacing::compound_closer)), "ab cd ef-gh ij"},
    {"WordAfterAHyphenAWordSpaceAway",
     compound_line(0.6, 0.6 - under(Spacing::compound_closer)), "ab cd ef- gh ij"},
};

// Marks: a small glyph raised at the start of a line is a note's mark, a word of its own.
const Case marks[] = {
    {"NoteMarkRaisedEnough",
     {{U"1", 0, 100 - over(Marks::raised) * em, 3, 1, 0, 0.7 * em}, {U"N", 3, 100}, {U"o", 8, 100}},
     "1 No"},
    {"NoteMarkRaisedTooLittle",
     {{U"1", 0, 100 - under(Marks::raised) * em, 3, 1, 0, 0.7 * em},
      {U"N", 3, 100},
      {U"o", 8, 100}},
     "1No"},
    {"NoteMarkSmallEnough",
     {{U"1", 0, 100 - 0.3 * em, 3, 1, 0, under(Marks::smaller) * em},
      {U"N", 3, 100},
      {U"o", 8, 100}},
     "1 No"},
    {"NoteMarkTooLarge",
     {{U"1", 0, 100 - 0.3 * em, 3, 1, 0, over(Marks::smaller) * em},
      {U"N", 3, 100},
      {U"o", 8, 100}},
     "1No"},
    {"RaisedGlyphAfterTextIsNoNoteMark",
     {{U"x", 0, 100}, {U"2", 5, 100 - 0.3 * em, 3, 1, 0, 0.7 * em}, {U"y", 8, 100}},
     "x2y"},
};

// An acute accent drawn before an "e", over it by the fraction `overlap` of its width.
std::vector<Drawn> acute_over_e(double overlap) {
    return {{U"\u00B4", (1 - overlap) * 5, 98}, {U"e", 0, 100}};
}

// Accents: a spacing accent over or under a letter by at least half its width is composed
// with it, drawn before or after it.
const Case accents[] = {
    {"AccentBeforeItsLetter", {{U"\u00A8", 0.25 * em, 98}, {U"u", 0, 100}}, "\u00FC"},
    {"AccentAfterItsLetter", {{U"U", 0, 100}, {U"\u00A8", 0, 97}}, "\u00DC"},
    {"AccentOverHalfItsWidth", acute_over_e(over(Accents::overlap)), "\u00E9"},
    {"AccentOverLessThanHalfItsWidth", acute_over_e(under(Accents::overlap)), "\u00B4e"},
    {"AccentOverADotlessI", {{U"\u00A8", 0, 98}, {U"\u0131", 0, 100}}, "\u00EF"},
    {"CedillaUnderItsLetter", {{U"\u00B8", 0, 100}, {U"c", 0, 100}}, "\u00E7"},
    {"ModifierCaronOverItsLetter", {{U"s", 0, 100}, {U"\u02C7", 0, 98}}, "\u0161"},
    {"AccentWithoutAComposedForm", {{U"q", 0, 100}, {U"\u00A8", 0, 98}}, "q\u0308"},
    {"AccentBesideALetterStaysApart", {{U"a", 0, 100}, {U"^", 5, 100}, {U"b", 10, 100}}, "a^b"},
};

// Horizontal lines "a", "cd" (turned up from them by the cosine given) and "b" below each
// other, then a label "xyz" to their left reading upwards, its top between those of "a"
// and "cd". The label has more text than the horizontal lines, less than they and "cd".
std::vector<Drawn> label_beside_a_turned_line(double cosine) {
    return then(then(then(lines_at({{U"a", 100}}), turned(U"cd", 100, 130, cosine)),
                     lines_at({{U"b", 160}})),
                rotated_label(U"xyz", 60, 125));
}

// Cross-direction lines: lines running across the page's main direction go where their
// top stands.
const Case cross_direction_lines[] = {
    {"RotatedLabelGoesByItsTop",
     then(rotated_label(U"up", 60, 135), lines_at({{U"a", 100}, {U"b", 120}, {U"c", 140}})),
     "a\nb\nup\nc"},
    {"RotatedLabelAboveAll",
     then(rotated_label(U"up", 60, 80), lines_at({{U"a", 100}, {U"b", 120}})), "up\na\nb"},
    {"RotatedLabelsApartGoEachToItsPlace",
     then(then(rotated_label(U"up", 60, 135), rotated_label(U"on", 60, 175)),
          lines_at({{U"a", 100}, {U"b", 120}, {U"c", 140}, {U"d", 160}, {U"e", 180}})),
     "a\nb\nup\nc\nd\non\ne"},
    {"RotatedLabelInTheRightColumn",
     then(then(lines_at({{U"a", 100}, {U"b", 120}, {U"c", 140}}),
               {{U"d", 300, 100}, {U"e", 300, 120}, {U"f", 300, 140}}),
          rotated_label(U"up", 302, 135)),
     "a\nb\nc\nd\ne\nup\nf"},
    // A label turned far enough runs across the lines, and goes by its top; turned less,
    // it is one of them and stays where it was drawn.
    {"LabelTurnedAcrossGoesByItsTop",
     then(turned(U"up", 60, 135, under(CrossDirectionLines::across)),
          lines_at({{U"a", 100}, {U"b", 120}, {U"c", 140}})),
     "a\nb\nup\nc"},
    {"LabelTurnedLessStaysWhereItWasDrawn",
     then(turned(U"up", 60, 135, over(CrossDirectionLines::across)),
          lines_at({{U"a", 100}, {U"b", 120}, {U"c", 140}})),
     "up\na\nb\nc"},
    // A line turned a little runs the way of the horizontal lines, which with it have the
    // most text: the label goes by its top among them. Turned a little more, it runs a way
    // of its own, and the label's is the main direction: the others are read after it.
    {"LineTurnedWithinTheSameDirection",
     label_beside_a_turned_line(over(CrossDirectionLines::same_direction, 0.001)), "a\nxyz\ncd\nb"},
    {"LineTurnedBeyondTheSameDirection",
     label_beside_a_turned_line(under(CrossDirectionLines::same_direction, 0.001)),
     "xyz\na\ncd\nb"},
};

// Columns drawn across: each of `lines` baselines 20 units apart holds `left` from x = 0,
// then `right` starting `gutter` ems after where the longest left text ends (letters half
// an em wide, words 0.3 em apart).
using reading_rules::ColumnsDrawnAcross;

std::vector<Drawn> columns_drawn_across(std::size_t lines, std::u32string_view left,
                                        std::u32string_view right, double gutter) {
    const double right_start = end_of(spaced(left, 0, 100, 0, 0.3)) + gutter * em;
    std::vector<Drawn> glyphs;
    for (std::size_t i = 0; i < lines; ++i) {
        const double y = 100 + 20 * static_cast<double>(i);
        glyphs = then(glyphs, spaced(left, 0, y, 0, 0.3));
        glyphs = then(glyphs, spaced(right, right_start, y, 0, 0.3));
    }
    return glyphs;
}

// Three words of five letters: 8.1 ems of prose.
constexpr std::u32string_view prose_left = U"abcde fghij klmno";
constexpr std::u32string_view prose_right = U"pqrst uvwxy zabcd";

const Case columns_drawn_across_cases[] = {
    {"ColumnsDrawnAcrossAreReadOneAfterTheOther",
     columns_drawn_across(3, prose_left, prose_right, over(ColumnsDrawnAcross::gutter)),
     "abcde fghij klmno\nabcde fghij klmno\nabcde fghij klmno\n"
     "pqrst uvwxy zabcd\npqrst uvwxy zabcd\npqrst uvwxy zabcd"},
    {"GapNarrowerThanAGutterKeepsLinesWhole",
     columns_drawn_across(3, prose_left, prose_right, under(ColumnsDrawnAcross::gutter)),
     "abcde fghij klmno pqrst uvwxy zabcd\nabcde fghij klmno pqrst uvwxy zabcd\n"
     "abcde fghij klmno pqrst uvwxy zabcd"},
    {"TwoLinesAreNoColumns",
     columns_drawn_across(ColumnsDrawnAcross::lines - 1, prose_left, prose_right, 3),
     "abcde fghij klmno pqrst uvwxy zabcd\nabcde fghij klmno pqrst uvwxy zabcd"},
    // Table cells hold few words, or are narrow: rows stay whole.
    {"CellsOfTwoWordsStayInTheirRows", columns_drawn_across(3, U"abcdefgh ijklmno",
                                                            U"pqrstuvw xyzabcd", 3),
     "abcdefgh ijklmno pqrstuvw xyzabcd\nabcdefgh ijklmno pqrstuvw xyzabcd\n"
     "abcdefgh ijklmno pqrstuvw xyzabcd"},
    {"NarrowCellsStayInTheirRows", columns_drawn_across(3, U"abcd efgh ijkl", U"mnop qrst uvwx", 3),
     "abcd efgh ijkl mnop qrst uvwx\nabcd efgh ijkl mnop qrst uvwx\nabcd efgh ijkl mnop qrst uvwx"},
    // A line drawn afterwards across both columns, between their second and third lines:
    // the right column's first line stands above it and it above the left column's last,
    // which the gutter puts before the right column's first. Lines that wait on each other
    // in a ring are all read: the first drawn of them goes first, and the line across comes
    // where it stands in the right column.
    {"LinesWaitingOnEachOtherInARingAreAllRead",
     then(columns_drawn_across(3, prose_left, prose_right, 3),
          spaced(U"wide wide wide wide wide wide", 0, 130, 0, 0.3)),
     "abcde fghij klmno\nabcde fghij klmno\nabcde fghij klmno\n"
     "pqrst uvwxy zabcd\npqrst uvwxy zabcd\nwide wide wide wide wide wide\npqrst uvwxy zabcd"},
};

// Pieces on one baseline: records drawn apart that stand on one baseline and belong
// together are one line.
using reading_rules::PiecesOnOneBaseline;

// `glyphs` as an annotation draws them (a form field's value).
std::vector<Drawn> annotation(std::vector<Drawn> glyphs) {
    for (Drawn& glyph : glyphs)
        glyph.in_annotation = true;
    return glyphs;
}

// Two rows of cells, a short cell 3 ems from the row's start, then "x" after each row,
// drawn last, `gap` ems after the row's end; the rows' two gaps are `first` and `second`
// ems wide.
std::vector<Drawn> rows_then_cells(double first, double second, double gap) {
    std::vector<Drawn> glyphs;
    for (const double y : {100.0, 120.0}) {
        std::vector<Drawn> row = spaced(U"ab", 0, y, 0, 0);
        row = then(row, spaced(U"cd", end_of(row) + first * em, y, 0, 0));
        row = then(row, spaced(U"ef", end_of(row) + second * em, y, 0, 0));
        glyphs = then(glyphs, row);
    }
    for (const double y : {100.0, 120.0})
        glyphs = then(glyphs, {{U"x", 40 + (first + second + gap) * em, y}});
    return glyphs;
}

const Case pieces_on_one_baseline[] = {
    // A piece drawn after the text it stands before: on the baseline, or a little off it.
    {"PieceDrawnAfterBeforeItJoinsIt",
     then(spaced(U"ab", 100, 100, 0, 0), spaced(U"z", 80, 100 - under(PiecesOnOneBaseline::baseline) * em, 0, 0)),
     "z ab"},
    {"PieceOffTheBaselineStaysApart",
     then(spaced(U"ab", 100, 100, 0, 0), spaced(U"z", 80, 100 - over(PiecesOnOneBaseline::baseline) * em, 0, 0)),
     "ab\nz"},
    {"PieceOfAnotherSizeStaysApart",
     then(spaced(U"ab", 100, 100, 0, 0),
          {{U"z", 80, 100, 5, 1, 0, em * under(PiecesOnOneBaseline::least_size_ratio)}}),
     "ab\nz"},
    // A form field's value after its label joins it; other text after a line stays apart
    // (a column beside it).
    {"FieldValueJoinsItsLabel",
     then(spaced(U"name", 0, 100, 0, 0), annotation(spaced(U"jane", 60, 100, 0, 0))),
     "name jane"},
    {"TextAfterALineStaysApart",
     then(then(spaced(U"name", 0, 100, 0, 0), {{U"q", 0, 200}}), spaced(U"jane", 60, 100, 0, 0)),
     "name\nq\njane"},
    // A cell drawn after a row of cells (gaps of unlike widths, a row below with its gaps at
    // the same places) joins it; after a justified line, whose gaps are alike, it does not.
    {"CellAfterARowOfCellsJoinsIt",
     rows_then_cells(3, 3 + over(PiecesOnOneBaseline::unlike_gaps), 2),
     "ab cd ef x\nab cd ef x"},
    {"CellAfterGapsAlikeStaysApart",
     rows_then_cells(3, 3 + under(PiecesOnOneBaseline::unlike_gaps), 2),
     "ab cd ef\nab cd ef\nx\nx"},
};

// Reading geometry: a line is read after the lines above it in its column. Each line is a
// glyph half an em wide at x = 100 unless a case says otherwise; down the page it covers
// its letters' body, 0.7 em above its baseline and 0.2 em below.
using reading_rules::ReadingGeometry;

// "b" whose letters' top stands `into` ems into the body of "a" on baseline 100 from below,
// shifted `shift` ems to the right, then "a", drawn after it.
std::vector<Drawn> line_above_drawn_after(double into, double shift) {
    const double below = 100 + ReadingGeometry::letters_below * em - into * em +
                         ReadingGeometry::letters_above * em;
    return {{U"b", 100 + shift * em, below}, {U"a", 100, 100}};
}

const Case reading_geometry[] = {
    {"ParagraphDrawnFromItsLastLineUp", lines_at({{U"c", 140}, {U"b", 120}, {U"a", 100}}),
     "a\nb\nc"},
    {"LineStandingAboveIsReadFirst", line_above_drawn_after(0, 0), "a\nb"},
    // Close-set lines overlap a little, ascenders into descenders.
    {"LinesOverlappingALittleStillStandOneAbove",
     line_above_drawn_after(under(ReadingGeometry::overlap_down), 0), "a\nb"},
    {"LinesOverlappingMoreStandSideBySide",
     line_above_drawn_after(over(ReadingGeometry::overlap_down), 0), "b\na"},
    // Close-set lines of a font whose height is far more than their distance (1.1 em here,
    // the font 1.7 em high) stand one above the other by their letters.
    {"LinesOfATallFontStandOneAbove",
     {{U"b", 100, 100 + 1.1 * em, 5, 1, 0, em, 1.2, 0.5}, {U"a", 100, 100, 5, 1, 0, em, 1.2, 0.5}},
     "a\nb"},
    // Lines of one column share width; lines of two columns share none.
    {"LinesSharingWidthStandInOneColumn",
     line_above_drawn_after(0, 0.5 - over(ReadingGeometry::shared_width)), "a\nb"},
    {"LinesSharingTooLittleWidthStandInTwoColumns",
     line_above_drawn_after(0, 0.5 - under(ReadingGeometry::shared_width)), "b\na"},
    // Columns side by side, drawn right one first, keep their order.
    {"ColumnsKeepTheirDrawingOrder",
     then(lines_at({{U"r", 100}, {U"s", 120}}, 300), lines_at({{U"l", 105}, {U"m", 125}})),
     "r\ns\nl\nm"},
    // A full-width line above two columns, drawn last, is read first; the columns keep
    // their order after it.
    {"HeadingAboveColumnsDrawnLastGoesFirst",
     then(then(lines_at({{U"l", 120}, {U"m", 140}}), lines_at({{U"r", 120}, {U"s", 140}}, 300)),
          {{U"heading", 100, 100, 205}}),
     "heading\nl\nm\nr\ns"},
};

// Charts: a vertical axis is a column of numbers standing at even steps whose values step
// evenly too. The ticks here are one glyph each, drawn lowest first at x = 100 (their right
// edges at 105), 2 ems apart from baseline 300 up; "p", the plot's text, stands right of
// them, drawn last.
using reading_rules::ChartAxes;

struct Tick {
    std::u32string value;
    double y;
    double x = 100;
};

std::vector<Drawn> plotted(const std::vector<Tick>& axis) {
    std::vector<Drawn> glyphs;
    for (const Tick& tick : axis)
        glyphs.push_back({tick.value, tick.x, tick.y});
    return then(glyphs, {{U"p", 200, 250}});
}

constexpr double step = 2 * em;

const Case charts[] = {
    {"TicksAreReadAfterThePlotFromTheLowest",
     plotted({{U"0", 300}, {U"5", 300 - step}, {U"10", 300 - 2 * step}}), "p\n0\n5\n10"},
    {"TwoNumbersAreNoAxis", plotted({{U"0", 300}, {U"5", 300 - step}}), "5\n0\np"},
    // The values step evenly, and so do the places.
    {"ValuesSteppingUnevenlyAreNoAxis",
     plotted({{U"0", 300}, {U"5", 300 - step}, {U"11", 300 - 2 * step}}), "11\n5\n0\np"},
    {"PlacesSteppingAlmostEvenly",
     plotted({{U"0", 300},
              {U"5", 300 - step},
              {U"10", 300 - 2 * step - under(ChartAxes::step_tolerance) * step}}),
     "p\n0\n5\n10"},
    {"PlacesSteppingUnevenlyAreNoAxis",
     plotted({{U"0", 300},
              {U"5", 300 - step},
              {U"10", 300 - 2 * step - over(ChartAxes::step_tolerance) * step}}),
     "10\n5\n0\np"},
    // The ticks are aligned at their right.
    {"TicksAlignedAtTheirRight",
     plotted({{U"0", 300},
              {U"5", 300 - step, 100 + under(ChartAxes::alignment) * em},
              {U"10", 300 - 2 * step, 100 + 2 * under(ChartAxes::alignment) * em}}),
     "p\n0\n5\n10"},
    {"NumbersOutOfAlignmentAreNoAxis",
     plotted({{U"0", 300},
              {U"5", 300 - step, 100 + over(ChartAxes::alignment) * em},
              {U"10", 300 - 2 * step, 100 + 2 * over(ChartAxes::alignment) * em}}),
     "0\n5\n10\np"},
    // A table's numbers have their rows' cells beside them.
    {"OneTickWithTextBesideIt",
     then(plotted({{U"0", 300}, {U"5", 300 - step}, {U"10", 300 - 2 * step}}),
          {{U"q", 200, 300}}),
     "p\nq\n0\n5\n10"},
    {"NumbersWithCellsBesideMostAreNoAxis",
     then(plotted({{U"0", 300}, {U"5", 300 - step}, {U"10", 300 - 2 * step}}),
          {{U"q", 200, 300}, {U"r", 200, 300 - step + under(ChartAxes::same_baseline) * em}}),
     "10\n5\n0\np\nr\nq"},
};

// Text on a path: glyphs along an arc, each turned a little more than the one before, are
// one line while each starts where the one before ends and turns from it by a step.
using reading_rules::TextOnAPath;

const Case text_on_a_path[] = {
    {"GlyphsAlongAnArcAreOneLine", along_an_arc(U"harbour", std::cos(0.07)), "harbour"},
    {"TurnsBeyondAStepAreLines", along_an_arc(U"abc", under(TextOnAPath::turn)), "c\na\nb"},
    // Straightened out, the gaps along the path are word gaps as on any line.
    {"GlyphsAlongAnArcWithinReach", along_an_arc(U"abc", 0.95, under(TextOnAPath::reach)),
     "a b c"},
    {"GlyphsAlongAnArcBeyondReachAreLines", along_an_arc(U"abc", 0.95, over(TextOnAPath::reach)),
     "a\nb\nc"},
};

// Running heads and feet: the pages are 1000 units high, so the margin bands are the top
// and bottom 150; the body is "a", "b", "c" down the middle. A line's box reaches 0.8 em
// above its baseline and 0.2 em below. Heads and feet drawn out of order that stand in the
// body's column go by the geometry above, wherever they are: those of these cases stand
// beside it, at x = 300, as a page number in a corner does, and only this rule moves them.
constexpr double page_height = 1000;
constexpr double head_band_end = RunningHeadsAndFeet::band * page_height;
constexpr double foot_band_start = page_height - head_band_end;
constexpr double clear_gap = RunningHeadsAndFeet::gap * em;

std::vector<Drawn> body() {
    return lines_at({{U"a", 400}, {U"b", 420}, {U"c", 440}});
}

constexpr double corner = 300;

// The body, its first line's top `gap` units below the bottom of a head on baseline 100,
// with "x" in the corner beside that line, under the head; then the head.
std::vector<Drawn> head_drawn_last_above(double gap) {
    const double first = 100 + 0.2 * em + gap + 0.8 * em;
    return then(then(lines_at({{U"a", first}, {U"b", first + 20}}), lines_at({{U"x", first}}, corner)),
                lines_at({{U"head", 100}}, corner));
}

// A foot on baseline 900, then "x" in the corner over it, then the body, its last line's
// bottom `gap` units above the foot's top, "x" beside it, between its two lines.
std::vector<Drawn> foot_drawn_first_below(double gap) {
    const double last = 900 - 0.8 * em - gap - 0.2 * em;
    return then(lines_at({{U"foot", 900}, {U"x", last - 10}}, corner),
                lines_at({{U"a", last - 20}, {U"b", last}}));
}

const Case running_heads_and_feet[] = {
    {"HeadDrawnLastGoesFirst", then(body(), lines_at({{U"head", 100}}, corner)),
     "head\na\nb\nc"},
    {"FootDrawnFirstGoesLast", then(lines_at({{U"foot", 950}}, corner), body()),
     "a\nb\nc\nfoot"},
    // A head stands wholly inside the top band, a foot inside the bottom one.
    {"HeadInsideTheBand",
     then(body(), lines_at({{U"head", head_band_end - 0.2 * em - 0.1}}, corner)),
     "head\na\nb\nc"},
    {"HeadReachingOutOfTheBand",
     then(body(), lines_at({{U"head", head_band_end - 0.2 * em + 0.1}}, corner)),
     "a\nb\nc\nhead"},
    {"FootInsideTheBand",
     then(lines_at({{U"foot", foot_band_start + 0.8 * em + 0.1}}, corner), body()),
     "a\nb\nc\nfoot"},
    {"FootReachingOutOfTheBand",
     then(lines_at({{U"foot", foot_band_start + 0.8 * em - 0.1}}, corner), body()),
     "foot\na\nb\nc"},
    // Where lines of the band stand under it (over a foot), it stands apart from them by a
    // clear gap of 1.2 em: nearer, it is the first or last line of a column, which starts
    // high or ends low on the page. Alone in its part of the band, any clear gap will do.
    {"HeadApartFromTheBody", head_drawn_last_above(clear_gap + 0.1), "head\na\nb\nx"},
    {"HeadTooNearTheBody", head_drawn_last_above(clear_gap - 0.1), "a\nb\nhead\nx"},
    {"FootApartFromTheBody", foot_drawn_first_below(clear_gap + 0.1), "x\na\nb\nfoot"},
    {"FootTooNearTheBody", foot_drawn_first_below(clear_gap - 0.1), "x\nfoot\na\nb"},
    {"HeadAloneNearTheBody",
     then(lines_at({{U"a", 100 + 0.2 * em + 0.1 + 0.8 * em}}), lines_at({{U"head", 100}}, corner)),
     "head\na"},
    {"HeadAloneTouchingTheBody",
     then(lines_at({{U"a", 100 + 0.2 * em - 0.1 + 0.8 * em}}), lines_at({{U"head", 100}}, corner)),
     "a\nhead"},
    // The gap is measured in ems of the larger text on either side of it: here 2 ems of
    // the body's text but 1 of the head's, set twice as large.
    {"GapJudgedByTheLargerText",
     then(then(lines_at({{U"a", 100 + 0.4 * em + 2 * em + 0.8 * em}}),
               lines_at({{U"x", 110 + 0.4 * em + 2 * em + 0.8 * em}}, corner)),
          {{U"head", corner, 100, 5, 1, 0, 2 * em}}),
     "a\nhead\nx"},
    // The gap runs clear across the page: a line beside it (the top of another column)
    // closes it.
    {"LineBesideTheGapKeepsTheHeadInPlace",
     then(head_drawn_last_above(clear_gap + 5), {{U"y", 500, 115}}), "a\nb\nhead\nx\ny"},
    // Only the lines nearest the edge move: a note above the page number stays in the body.
    {"NoteAboveTheFootStaysInTheBody",
     then(then(lines_at({{U"foot", 950}}, corner), body()), lines_at({{U"note", 880}})),
     "a\nb\nc\nnote\nfoot"},
    // Only upright lines move.
    {"HeadTurnedWithinUpright",
     then(body(), turned(U"hd", corner, 100, over(RunningHeadsAndFeet::upright, 0.001))),
     "hd\na\nb\nc"},
    {"HeadTurnedBeyondUpright",
     then(body(), turned(U"hd", corner, 100, under(RunningHeadsAndFeet::upright, 0.001))),
     "a\nb\nc\nhd"},
    {"UpsideDownLineStaysInPlace", then(body(), {{U"x", corner, 100, 5, -1, 0}}),
     "a\nb\nc\nx"},
};

// Arabic letters drawn right to left from x = 200, each advancing 5 units; a space in
// `text` is no glyph but a gap of `word_gap`, the gap after reh or waw inside a word is
// `piece_gap` (both in ems), and there is no other gap.
std::vector<Drawn> arabic_line(std::u32string_view text, double word_gap, double piece_gap) {
    std::vector<Drawn> glyphs;
    double x = 200;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U' ') {
            x -= word_gap * em;
            continue;
        }
        if (i > 0 && (text[i - 1] == U'\u0631' || text[i - 1] == U'\u0648'))
            x -= piece_gap * em;
        x -= 5;
        glyphs.push_back({std::u32string(1, text[i]), x, 100});
    }
    return glyphs;
}

// "\u0637\u0631\u064A\u0642" (road) and "\u0637\u0648\u064A\u0644" (long), whose yeh a font may
// set apart from the reh and waw before it, alone and among three more words.
constexpr std::u32string_view road = U"\u0637\u0631\u064A\u0642";
constexpr std::u32string_view road_and_more =
    U"\u0637\u0631\u064A\u0642 \u0628\u0627\u0628 \u0628\u064A\u062A \u0637\u0648\u064A\u0644";

// The piece gap at which a lone word, whose line has no word spaces to measure, splits.
constexpr double lone_piece_gap = Spacing::piece_gap_share * Spacing::usual_word_space;

// Right-to-left text, and the Arabic that stretches and joins its letters.
const Case right_to_left[] = {
    // Hebrew drawn right to left is in reading order; drawn left to right, it is reversed.
    {"HebrewDrawnRightToLeft", {{U"\u05D0", 100, 100}, {U"\u05D1", 95, 100}}, "\u05D0\u05D1"},
    {"HebrewDrawnLeftToRightIsReadFromTheRight",
     {{U"\u05D1", 95, 100}, {U"\u05D0", 100, 100}},
     "\u05D0\u05D1"},
    // Arabic: an elongation (a glyph without text, or a tatweel) fills a gap inside a
    // word; a letter whose form joins the next is never followed by a space.
    {"ElongationBetweenArabicLetters",
     {{U"\u0628", 100, 100}, {U"", 97, 100, 3}, {U"\u0627", 92, 100}},
     "\u0628\u0627"},
    {"ArabicGapWithoutAnElongation",
     {{U"\u0628", 100, 100}, {U"\u0627", 92, 100}},
     "\u0628 \u0627"},
    {"TatweelIsLeftOut",
     {{U"\u0628", 100, 100}, {U"\u0640", 97, 100, 3}, {U"\u0627", 92, 100}},
     "\u0628\u0627"},
    {"InitialFormJoinsTheNextLetter",
     {{U"\uFE91", 100, 100}, {U"\uFE8E", 92, 100}},
     "\u0628\u0627"},
    {"FinalFormEndsAWord", {{U"\uFE90", 100, 100}, {U"\uFE8E", 92, 100}}, "\u0628 \u0627"},
    {"GlyphNamedAsJoiningTheNextLetter",
     {{U"\u0628", 100, 100, 5, 1, 0, em, 0.8, 0.2, true}, {U"\u0627", 92, 100}},
     "\u0628\u0627"},
    // A word's pieces set apart by kerning stay one word: up to a share of the line's usual
    // word space, or of an assumed one where the line has too few word spaces to tell.
    {"KernedPieceOfALoneWord", arabic_line(road, 0, under(lone_piece_gap)),
     "\u0637\u0631\u064A\u0642"},
    {"LoneWordSplitBeyondTheAssumedShare", arabic_line(road, 0, over(lone_piece_gap)),
     "\u0637\u0631 \u064A\u0642"},
    {"KernedPiecesAmongWideWordSpaces",
     arabic_line(road_and_more, 0.5, under(Spacing::piece_gap_share * 0.5)),
     "\u0637\u0631\u064A\u0642 \u0628\u0627\u0628 \u0628\u064A\u062A \u0637\u0648\u064A\u0644"},
    {"PiecesSplitBeyondTheShareOfTheLinesWordSpaces",
     arabic_line(road_and_more, 0.5, over(Spacing::piece_gap_share * 0.5)),
     "\u0637\u0631 \u064A\u0642 \u0628\u0627\u0628 \u0628\u064A\u062A \u0637\u0648 \u064A\u0644"},
    // A space glyph in right-to-left text is a word space even where the next letter is
    // kerned into it (teh marbuta, space, kaf).
    {"SpaceGlyphKernedIntoIsWritten",
     {{U"\u0629", 100, 100}, {U" ", 97, 100, 3}, {U"\u0643", 92.5, 100}},
     "\u0629 \u0643"},
    // A lam-alef ligature set as two glyphs, drawn in display order: an alef of no width
    // where the lam starts, drawn before it. The alef is read after its lam; left out of
    // the character map, it is still an alef where no joined letter comes after it.
    {"AlefOfNoWidthIsReadAfterItsLam",
     {{U"\u0627", 100, 100, 0}, {U"\u0644", 100, 100}, {U"\u0628", 105, 100},
      {U"\u062A", 110, 100}},
     "\u062A\u0628\u0644\u0627"},
    {"UnmappedAlefOfLamAlef",
     {{U"", 100, 100, 0}, {U"\uFEE0", 100, 100}, {U"\uFE92", 105, 100}, {U"\uFE97", 110, 100}},
     "\u062A\u0628\u0644\u0627"},
    {"GlyphWithoutTextOverALamJoinedToTheNextLetterIsNoAlef",
     {{U"\uFEE2", 95, 100}, {U"", 100, 100, 0}, {U"\uFEE0", 100, 100}, {U"\uFE92", 105, 100},
      {U"\uFE97", 110, 100}},
     "\u062A\u0628\u0644\u0645"},
    // A line drawn in the order it shows, left to right, reads from its left end where it
    // holds more Latin letters than right-to-left ones, each right-to-left stretch from its
    // right; otherwise from its right end, Latin words left to right, punctuation and
    // spaces at their edges read with the line.
    {"MoreLatinLettersReadFromTheLeft",
     {{U"a", 0, 100}, {U"b", 5, 100}, {U"\u05D1", 13, 100}, {U"\u05D0", 18, 100},
      {U"c", 26, 100}},
     "ab \u05D0\u05D1 c"},
    {"AsManyLatinLettersReadFromTheRight",
     {{U"a", 0, 100}, {U"b", 5, 100}, {U"\u05D1", 13, 100}, {U"\u05D0", 18, 100}},
     "\u05D0\u05D1 ab"},
    {"PunctuationBetweenALatinWordAndRightToLeftTextReadsWithTheLine",
     {{U"a", 0, 100}, {U"b", 5, 100}, {U":", 13, 100}, {U"\u05D2", 18, 100},
      {U"\u05D1", 23, 100}, {U"\u05D0", 28, 100}},
     "\u05D0\u05D1\u05D2: ab"},
    {"GlyphWithoutTextOutsideRightToLeftTextIsNothing",
     {{U"a", 0, 100}, {U"", 5, 100}, {U"b", 10 + 0.2 * em, 100}},
     "a b"},
};

// Hebrew "\u05E9\u05DC\u05D5\u05DD" drawn right to left at the right, then "1" and "."
// drawn left to right further left, the full stop `gap` after the digit (in ems).
std::vector<Drawn> word_then_number_drawn_apart(double gap) {
    return {{U"\u05E9", 165, 100}, {U"\u05DC", 160, 100}, {U"\u05D5", 155, 100},
            {U"\u05DD", 150, 100}, {U"1", 100, 100},      {U".", 105 + gap * em, 100}};
}

// "ab", then "\u05D0\u05D1" drawn right to left `gap` ems to its right.
std::vector<Drawn> label_then_value(double gap) {
    const double value = 10 + gap * em;
    return {{U"a", 0, 100}, {U"b", 5, 100}, {U"\u05D0", value + 5, 100}, {U"\u05D1", value, 100}};
}

// A line drawn as several runs: a glyph drawn beside the one before it carries its run on,
// and the runs are read in the order the bidirectional algorithm gives where they stand.
const Case drawn_runs[] = {
    // Within reach the full stop ends the number's run; beyond it, it is a run of its own,
    // between the number and the Hebrew, and takes the line's direction.
    {"GlyphDrawnWithinReachCarriesItsRunOn", word_then_number_drawn_apart(under(DrawnRuns::reach)),
     "\u05E9\u05DC\u05D5\u05DD 1."},
    {"GlyphDrawnBeyondReachStartsARun", word_then_number_drawn_apart(over(DrawnRuns::reach)),
     "\u05E9\u05DC\u05D5\u05DD .1"},
    // Drawn as cairo draws it, the runs from the left: "\u05D0\u05D1", "12", then
    // "\u05D2\u05D3", each Hebrew run right to left.
    {"RunsDrawnFromTheLeftAreReadFromTheRight",
     {{U"\u05D0", 100, 100},
      {U"\u05D1", 95, 100},
      {U"1", 110, 100},
      {U"2", 115, 100},
      {U"\u05D2", 130, 100},
      {U"\u05D3", 125, 100}},
     "\u05D2\u05D3 12 \u05D0\u05D1"},
    // Latin words and numbers inside right-to-left text read left to right together.
    {"LatinRunsInsideReadLeftToRight",
     {{U"\u05D0", 100, 100},
      {U"\u05D1", 95, 100},
      {U"a", 110, 100},
      {U"b", 115, 100},
      {U"1", 125, 100},
      {U"\u05D2", 140, 100},
      {U"\u05D3", 135, 100}},
     "\u05D2\u05D3 ab 1 \u05D0\u05D1"},
    // Numbers count as right to left for the brackets between them: "\u05D9\u05DD 20 (4)
    // \u05E9" drawn as cairo draws it, the bracketed number's runs from the left.
    {"BracketsBetweenNumbersReadWithTheLine",
     {{U")", 90, 100},
      {U"\u05E9", 80, 100},
      {U"4", 96, 100},
      {U" ", 108, 100},
      {U"(", 102, 100},
      {U"2", 114, 100},
      {U"0", 119, 100},
      {U"\u05D9", 135, 100},
      {U"\u05DD", 130, 100}},
     "\u05D9\u05DD 20 (4) \u05E9"},
    // With more Latin letters than Hebrew ones the line reads left to right.
    {"LineWithMoreLatinLettersReadsLeftToRight",
     {{U"a", 0, 100},
      {U"b", 5, 100},
      {U"c", 10, 100},
      {U"\u05D0", 25, 100},
      {U"\u05D1", 20, 100},
      {U"d", 35, 100},
      {U"e", 40, 100}},
     "abc \u05D0\u05D1 de"},
    // A Latin label and a Hebrew value a cell's gap apart, drawn label first, are read in
    // that order; closer, they are one line, read from the right.
    {"LabelAndValueACellApartReadAsDrawn", label_then_value(over(DrawnRuns::cell_gap)),
     "ab \u05D0\u05D1"},
    {"LabelAndValueCloserReadFromTheRight", label_then_value(under(DrawnRuns::cell_gap)),
     "\u05D0\u05D1 ab"},
};

// What a glyph's characters are written as.
const Case spelling[] = {
    {"LigatureIsSpelledOut", {{U"\uFB01", 0, 100}, {U"x", 5, 100}}, "fix"},
    {"LamAlefLigatureIsSpelledLamFirst",
     {{U"\u0627", 105, 100}, {U"\uFEF7", 100, 100}},
     "\u0627\u0644\u0623"},
    // Presentation forms are written as the letters they show (shaped text whose character
    // map gives the forms); an isolated vowel mark, whose letters would bring a space,
    // stays.
    {"ArabicPresentationFormsAreWrittenAsLetters",
     {{U"\uFEE3", 110, 100}, {U"\uFEAE", 105, 100}, {U"\uFE83", 100, 100}},
     "\u0645\u0631\u0623"},
    {"IsolatedVowelMarkStays", {{U"\uFEE3", 105, 100}, {U"\uFE76", 100, 100}}, "\u0645\uFE76"},
    {"GlyphsWithoutCharactersAreSkipped", {{U"", 0, 100}, {U"a", 5, 100}}, "a"},
};

const auto case_name = [](const auto& param_info) { return std::string(param_info.param.name); };

INSTANTIATE_TEST_SUITE_P(Membership, LineAssemblyTest, ::testing::ValuesIn(membership), case_name);
INSTANTIATE_TEST_SUITE_P(Duplicates, LineAssemblyTest, ::testing::ValuesIn(duplicates), case_name);
INSTANTIATE_TEST_SUITE_P(Spacing, LineAssemblyTest, ::testing::ValuesIn(spacing), case_name);
INSTANTIATE_TEST_SUITE_P(Marks, LineAssemblyTest, ::testing::ValuesIn(marks), case_name);
INSTANTIATE_TEST_SUITE_P(Accents, LineAssemblyTest, ::testing::ValuesIn(accents), case_name);
INSTANTIATE_TEST_SUITE_P(ReadingGeometry, LineAssemblyTest, ::testing::ValuesIn(reading_geometry),
                         case_name);
INSTANTIATE_TEST_SUITE_P(PiecesOnOneBaseline, LineAssemblyTest,
                         ::testing::ValuesIn(pieces_on_one_baseline), case_name);
INSTANTIATE_TEST_SUITE_P(ColumnsDrawnAcross, LineAssemblyTest,
                         ::testing::ValuesIn(columns_drawn_across_cases), case_name);
INSTANTIATE_TEST_SUITE_P(CrossDirectionLines, LineAssemblyTest,
                         ::testing::ValuesIn(cross_direction_lines), case_name);
INSTANTIATE_TEST_SUITE_P(Charts, LineAssemblyTest, ::testing::ValuesIn(charts), case_name);
INSTANTIATE_TEST_SUITE_P(TextOnAPath, LineAssemblyTest, ::testing::ValuesIn(text_on_a_path),
                         case_name);
INSTANTIATE_TEST_SUITE_P(RightToLeft, LineAssemblyTest, ::testing::ValuesIn(right_to_left),
                         case_name);
INSTANTIATE_TEST_SUITE_P(DrawnRuns, LineAssemblyTest, ::testing::ValuesIn(drawn_runs), case_name);
INSTANTIATE_TEST_SUITE_P(Spelling, LineAssemblyTest, ::testing::ValuesIn(spelling), case_name);

class RunningHeadsAndFeetTest : public ::testing::TestWithParam<Case> {};

TEST_P(RunningHeadsAndFeetTest, GivesTheExpectedText) {
    EXPECT_EQ(assemble(GetParam().glyphs, page_height), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(RunningHeadsAndFeet, RunningHeadsAndFeetTest,
                         ::testing::ValuesIn(running_heads_and_feet), case_name);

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
