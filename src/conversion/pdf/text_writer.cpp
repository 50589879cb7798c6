#include "conversion/pdf/text_writer.h"

#include <utf8proc.h>

#include <algorithm>
#include <string_view>

#include "conversion/pdf/character_classes.h"
#include "conversion/pdf/reading_rules.h"
#include "conversion/text/utf8.h"

namespace quillmere {
namespace {

using reading_rules::Marks;
using reading_rules::Spacing;

// The letters of the Latin ligature characters U+FB00 to U+FB06.
std::string_view ligature_letters(char32_t c) {
    switch (c) {
        case 0xFB00:
            return "ff";
        case 0xFB01:
            return "fi";
        case 0xFB02:
            return "fl";
        case 0xFB03:
            return "ffi";
        case 0xFB04:
            return "ffl";
        case 0xFB05:
        case 0xFB06:
            return "st";
        default:
            return {};
    }
}

// The letters of the Arabic lam-alef ligature characters U+FEF5 to U+FEFC, isolated and
// final forms of lam with alef with madda, with hamza above, with hamza below, and plain:
// lam first, as they are read.
std::u32string_view lam_alef_letters(char32_t c) {
    if (c < 0xFEF5 || c > 0xFEFC)
        return {};
    static constexpr std::u32string_view letters[] = {U"\u0644\u0622", U"\u0644\u0623",
                                                      U"\u0644\u0625", U"\u0644\u0627"};
    return letters[(c - 0xFEF5) / 2];
}

// Arabic presentation forms that join the letter after them: initial and medial forms.
bool is_joining_form(char32_t c) {
    if (c < 0xFB50 || c > 0xFEFC)
        return false;
    const utf8proc_propval_t type =
        utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->decomp_type;
    return type == UTF8PROC_DECOMP_TYPE_INITIAL || type == UTF8PROC_DECOMP_TYPE_MEDIAL;
}

// Gap between two glyphs that follow each other in reading order, whichever way the pen
// went: text drawn right to left moves it backwards from glyph to glyph.
double gap_between(const PlacedGlyph& before, const PlacedGlyph& after) {
    return after.u >= before.u ? after.u - (before.u + before.advance)
                               : before.u - (after.u + after.advance);
}

float lower_quantile(std::vector<float>& values, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

// A small glyph raised above the baseline at the start of a line is a note's mark (a
// footnote's number before its text).
bool is_raised_mark(const GlyphRun& run, const PlacedGlyph& glyph, const LineRecord& line) {
    return glyph.v < line.baseline - Marks::raised * line.size &&
           glyph.size <= Marks::smaller * line.size && !is_blank(run.text(glyph));
}

// The characters, with ligatures spelled out.
void spell(std::u32string_view text, std::string& out) {
    for (const char32_t c : text) {
        const std::string_view letters = ligature_letters(c);
        const std::u32string_view lam_alef = lam_alef_letters(c);
        if (!letters.empty()) {
            out += letters;
        } else if (!lam_alef.empty()) {
            for (const char32_t letter : lam_alef)
                utf8::append(out, letter);
        } else {
            utf8::append(out, c);
        }
    }
}

}  // namespace

std::string TextWriter::write(const PageLines& page, std::span<const std::size_t> order) {
    std::string text;
    text.reserve(page.characters.size() + order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0)
            text.push_back('\n');
        const LineRecord& line = page.records[order[k]];
        write_line(page.run(line), line, text);
    }
    return text;
}

std::size_t TextWriter::length(const PageLines& page, const LineRecord& line) {
    measured_.clear();
    write_line(page.run(line), line, measured_);
    return measured_.size();
}

// The gap before each glyph that makes a word space: the word gap, raised by the usual
// letter gap of the stretch of letter-spaced text the glyph stands in. A stretch is a run of
// glyphs whose every gap is wider than tight kerning (space glyphs aside); it shows
// letter-spacing when enough of its gaps lie between letters and their usual gap, a low
// quantile of them, stays within what letter-spacing uses: more for a whole line than for
// a phrase among other text. Judged per stretch, a letter-spaced phrase inside ordinary text
// keeps its words whole, and the evenly spaced dots of a leader change nothing for the title
// beside them.
void TextWriter::find_word_gaps(const GlyphRun& run, double line_size) {
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    const float base = static_cast<float>(Spacing::word_gap * line_size);
    const std::size_t count = glyphs.size();
    thresholds_.assign(count, base);
    const double tight = Spacing::tight_gap * line_size;
    std::size_t i = 1;
    while (i < count) {
        // The stretch whose gaps come before glyphs first .. end - 1.
        const std::size_t first = i;
        std::size_t end = i;
        std::size_t previous = i - 1;  // the glyph with text before glyph `end`
        bool across_blank = is_blank(run.text(glyphs[previous]));
        letter_gaps_.clear();
        for (; end < count; ++end) {
            const PlacedGlyph& glyph = glyphs[end];
            if (is_blank(run.text(glyph))) {
                across_blank = true;
                continue;
            }
            if (!across_blank) {
                // A gap next to a space glyph neither ends a stretch nor measures it.
                const double gap = gap_between(glyphs[previous], glyph);
                if (gap <= tight)
                    break;
                if (is_letter(run.text(glyphs[previous]).back()) &&
                    is_letter(run.text(glyph).front())) {
                    letter_gaps_.push_back(static_cast<float>(gap));
                }
            }
            across_blank = false;
            previous = end;
        }
        if (letter_gaps_.size() >= Spacing::letter_spaced_gaps) {
            // Usual gaps wider than any letter-spacing are between words or table cells of
            // a letter each, which keep every gap. A phrase inside other text is spaced
            // less than a space, or it is a row of one-letter words.
            const double letter_gap =
                static_cast<double>(lower_quantile(letter_gaps_, Spacing::letter_gap_quantile));
            const bool whole_line = first == 1 && end == count;
            const double most =
                whole_line ? Spacing::max_letter_gap : Spacing::max_phrase_letter_gap;
            if (letter_gap <= most * line_size) {
                for (std::size_t k = first; k < end; ++k)
                    thresholds_[k] = static_cast<float>(base + letter_gap);
            }
        }
        i = end + 1;
    }
}

// Writes the line's text after `out`.
void TextWriter::write_line(const GlyphRun& run, const LineRecord& line, std::string& out) {
    find_word_gaps(run, line.size);
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    bool after_space = true;  // nothing written yet: no space to add
    bool pending_space = false;
    bool joins_next = false;
    // Marks: the line opens with note marks until a glyph with text that is none.
    bool leading_marks = glyphs.size() > 1 && !line.right_to_left;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& glyph = glyphs[i];
        // Spacing: a gap wider than the glyph's threshold is a space.
        if (i > 0 && gap_between(glyphs[i - 1], glyph) > thresholds_[i])
            pending_space = true;
        const std::u32string_view text = run.text(glyph);
        if (text.empty())
            continue;
        if (leading_marks && i > 0 && !is_raised_mark(run, glyph, line)) {
            leading_marks = false;
            if (is_raised_mark(run, glyphs[i - 1], line))
                pending_space = true;
        }
        if (pending_space && !after_space && !joins_next && !is_space(text.front()))
            out.push_back(' ');
        spell(text, out);
        pending_space = false;
        after_space = is_space(text.back());
        joins_next = glyph.joins_next || is_joining_form(text.back());
        if (leading_marks && !is_raised_mark(run, glyph, line))
            leading_marks = false;
    }
}

}  // namespace quillmere
