// Lines from glyphs: one baseline running one way is one line; gaps become single spaces;
// repeated glyphs are kept once; accents drawn apart are composed with their letters;
// right-to-left text is put in reading order; lines across the page are put in place.
#include "conversion/pdf/line_assembly.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "conversion/pdf/reading_rules.h"
#include "conversion/text/utf8.h"

namespace quillmere {
namespace {

using reading_rules::Accents;
using reading_rules::CrossDirectionLines;
using reading_rules::Duplicates;
using reading_rules::Marks;
using reading_rules::Membership;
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

// Letters of the scripts written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko and
// their presentation forms).
bool is_right_to_left(char32_t c) {
    return (c >= 0x0590 && c <= 0x07FF) || (c >= 0x0860 && c <= 0x08FF) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool is_space(char32_t c) {
    return c == U' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A);
}

bool is_letter(char32_t c) {
    if (c > 0x10FFFF)
        return false;
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
}

// The combining mark of a spacing accent, or 0 for any other character.
char32_t mark_of_accent(char32_t c) {
    switch (c) {
        case 0x00A8:  // diaeresis
            return 0x0308;
        case 0x00B4:  // acute
            return 0x0301;
        case 0x0060:  // grave
            return 0x0300;
        case 0x005E:  // circumflex
        case 0x02C6:
            return 0x0302;
        case 0x007E:  // tilde
        case 0x02DC:
            return 0x0303;
        case 0x00AF:  // macron
        case 0x02C9:
            return 0x0304;
        case 0x02D8:  // breve
            return 0x0306;
        case 0x02D9:  // dot above
            return 0x0307;
        case 0x02DA:  // ring
            return 0x030A;
        case 0x02DD:  // double acute
            return 0x030B;
        case 0x02C7:  // caron
            return 0x030C;
        case 0x00B8:  // cedilla
            return 0x0327;
        case 0x02DB:  // ogonek
            return 0x0328;
        default:
            return 0;
    }
}

// The same, with the characters that are no spacing accent (ASCII letters and digits among
// them, which is nearly all text) turned away by a few comparisons before the table.
inline char32_t combining_accent(char32_t c) {
    if (c < 0x5E || c > 0x2DD || (c > 0x60 && c < 0x7E) || (c > 0x7E && c < 0xA8) ||
        (c > 0xB8 && c < 0x2C6))
        return 0;
    return mark_of_accent(c);
}

// A letter with an accent over or under it: the letter, then the combining mark, made one
// code point where Unicode has one. A dotless i or j under an accent is the plain letter.
std::u32string compose(char32_t letter, char32_t mark) {
    if (letter == 0x0131)
        letter = U'i';
    else if (letter == 0x0237)
        letter = U'j';
    utf8proc_int32_t buffer[2] = {static_cast<utf8proc_int32_t>(letter),
                                  static_cast<utf8proc_int32_t>(mark)};
    const utf8proc_ssize_t length =
        utf8proc_normalize_utf32(buffer, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE));
    if (length < 1 || length > 2)
        return {letter, mark};
    std::u32string out;
    for (utf8proc_ssize_t i = 0; i < length; ++i)
        out.push_back(static_cast<char32_t>(buffer[i]));
    return out;
}

// Arabic presentation forms that join the letter after them: initial and medial forms.
bool is_joining_form(char32_t c) {
    if (c < 0xFB50 || c > 0xFEFC)
        return false;
    const utf8proc_propval_t type =
        utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->decomp_type;
    return type == UTF8PROC_DECOMP_TYPE_INITIAL || type == UTF8PROC_DECOMP_TYPE_MEDIAL;
}

// The tatweel elongates a joint between Arabic letters; it stands for no letter.
constexpr char32_t tatweel = 0x0640;

using Placed = LineAssembler::Placed;

// Gap between two glyphs that follow each other in reading order, whichever way the pen
// went: text drawn right to left moves it backwards from glyph to glyph.
double gap_between(const Placed& before, const Placed& after) {
    // Positions are held as float to keep a glyph small; the arithmetic is in double.
    return after.u >= before.u ? after.u - (before.u + before.advance)
                               : before.u - (after.u + after.advance);
}

float lower_quantile(std::vector<float>& values, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

}  // namespace

void LineAssembler::add(const Glyph& glyph, std::u32string_view text) {
    if (text.empty() || (text.size() == 1 && text.front() == tatweel)) {
        add_cover(glyph);
        return;
    }
    const double size = std::max(glyph.size, 0.01);
    if (!line_.empty()) {
        const Placed placed = place(glyph, size);
        const double tolerance = Membership::baseline_shift * std::max(size, line_size_);
        const bool same_direction_as_line =
            glyph.direction_x * direction_x_ + glyph.direction_y * direction_y_ >=
            Membership::same_direction;
        const bool on_baseline = std::abs(placed.v - baseline_) <= tolerance;
        if (same_direction_as_line && (on_baseline || continues_run(placed, glyph))) {
            if (repeats_earlier_glyph(placed, text))
                return;
            if (!jumps_back(placed, text)) {
                // Ordinary text, neither an accent nor after one, passes at a glance.
                const bool may_compose = text.size() == 1 && (line_.back().is_accent ||
                                                              combining_accent(text.front()) != 0);
                if (may_compose && compose_accent(placed, text))
                    return;
                // A glyph hanging off the baseline (a radical sign) does not move it, but
                // the first glyph of a line does not yet make a baseline that holds.
                bool sets_baseline = on_baseline;
                if (!on_baseline && line_.size() == 1 && glyph.descent < baseline_descent_) {
                    // Of the line's first two glyphs, the one that hangs less below its
                    // origin stands on the baseline.
                    baseline_ = placed.v;
                    baseline_descent_ = glyph.descent;
                    sets_baseline = true;
                }
                append(placed, text, glyph.ascent, glyph.descent, sets_baseline);
                return;
            }
        }
        finish_line();
    }
    direction_x_ = glyph.direction_x;
    direction_y_ = glyph.direction_y;
    Placed first = place(glyph, size);
    baseline_ = first.v;
    baseline_descent_ = glyph.descent;
    line_size_ = size;
    line_top_ = first.v;
    line_bottom_ = first.v;
    append(first, text, glyph.ascent, glyph.descent);
}

// A glyph without text inside right-to-left text (an elongation between joined Arabic
// letters) keeps its place in the line, so that the gap it fills is no word space.
void LineAssembler::add_cover(const Glyph& glyph) {
    if (line_.empty() || !line_has_right_to_left_)
        return;
    if (glyph.direction_x * direction_x_ + glyph.direction_y * direction_y_ <
        Membership::same_direction)
        return;
    const Placed placed = place(glyph, std::max(glyph.size, 0.01));
    if (std::abs(placed.v - baseline_) > Membership::baseline_shift * line_size_)
        return;
    append(placed, {}, glyph.ascent, glyph.descent, false);
}

// A glyph off the baseline still belongs to the line when it carries the line's text on:
// it starts at the end of the last glyph or a little after it, and it stands across the
// line's height rather than above or below it (TeX's radical sign hangs from its top).
bool LineAssembler::continues_run(const Placed& placed, const Glyph& glyph) const {
    if (line_has_right_to_left_)
        return false;
    const Placed& last = line_.back();
    const double size = std::max(static_cast<double>(placed.size), line_size_);
    const double end = last.u + std::max(last.advance, 0.0F);
    if (placed.u < last.u || placed.u > end + Membership::run_reach * size)
        return false;
    const double top = placed.v - glyph.ascent * placed.size;
    const double bottom = placed.v + glyph.descent * placed.size;
    const double overlap = std::min(bottom, static_cast<double>(line_bottom_)) -
                           std::max(top, static_cast<double>(line_top_));
    const double shorter = std::min(bottom - top, static_cast<double>(line_bottom_ - line_top_));
    return shorter > 0 && overlap >= Membership::run_overlap * shorter;
}

// A spacing accent (U+00A8 and the like) drawn over or under a letter, before or after it,
// becomes part of that letter. Returns whether the glyph was taken in so.
bool LineAssembler::compose_accent(const Placed& placed, std::u32string_view text) {
    if (text.size() != 1 || line_has_right_to_left_)
        return false;
    Placed& last = line_.back();
    if (!last.is_accent && combining_accent(text.front()) == 0)
        return false;  // no accent either way: ordinary text costs only this
    const std::u32string_view last_text = characters(last);
    if (last_text.size() != 1 || last.advance <= 0 || placed.advance <= 0)
        return false;
    // The accent is one of the two; the other is the letter it belongs to.
    const char32_t mark_of_new = combining_accent(text.front());
    const char32_t mark_of_last = combining_accent(last_text.front());
    const bool accent_first = mark_of_last != 0 && is_letter(text.front());
    const bool letter_first = !accent_first && mark_of_new != 0 && is_letter(last_text.front()) &&
                              combining_accent(last_text.front()) == 0;
    if (!accent_first && !letter_first)
        return false;
    const Placed& accent = accent_first ? last : placed;
    const Placed& letter = accent_first ? placed : last;
    const double overlap = std::min(accent.u + accent.advance, letter.u + letter.advance) -
                           std::max(accent.u, letter.u);
    if (overlap < Accents::overlap * accent.advance)
        return false;
    const std::u32string composed = accent_first ? compose(text.front(), mark_of_last)
                                                 : compose(last_text.front(), mark_of_new);
    // The letter's place stays; the last glyph's characters are the last ones held.
    const Placed kept = letter;
    line_characters_.resize(last.text_begin);
    line_characters_ += composed;
    last = kept;
    last.text_begin = static_cast<std::uint32_t>(line_characters_.size() - composed.size());
    last.text_length = static_cast<std::uint32_t>(composed.size());
    last.is_accent = false;
    if (line_.size() == 1 && accent_first) {
        // An accent opening the line (raised over a capital) made its baseline.
        baseline_ = last.v;
        line_size_ = last.size;
    }
    return true;
}

std::string LineAssembler::finish() {
    finish_line();
    place_cross_lines();
    lines_ = 0;
    records_.clear();
    return std::exchange(text_, std::string());
}

LineAssembler::Placed LineAssembler::place(const Glyph& glyph, double size) const {
    // The normal points from the baseline towards the following lines.
    return Placed{
        static_cast<float>(glyph.x * direction_x_ + glyph.y * direction_y_),
        static_cast<float>(glyph.y * direction_x_ - glyph.x * direction_y_),
        static_cast<float>(glyph.advance_x * direction_x_ + glyph.advance_y * direction_y_),
        static_cast<float>(size),
        0,
        0,
        glyph.joins_next,
        false};
}

std::u32string_view LineAssembler::characters(const Placed& placed) const {
    return std::u32string_view(line_characters_).substr(placed.text_begin, placed.text_length);
}

bool LineAssembler::has_right_to_left(const Placed& placed) const {
    const std::u32string_view text = characters(placed);
    return std::any_of(text.begin(), text.end(), is_right_to_left);
}

// Also true for a glyph without text.
bool LineAssembler::is_blank(const Placed& placed) const {
    const std::u32string_view text = characters(placed);
    return std::all_of(text.begin(), text.end(), is_space);
}

// Fake bold and shadows draw the same glyphs again a fraction of a point away. Only a
// glyph that does not move the pen forward is looked at, so ordinary text costs nothing.
bool LineAssembler::repeats_earlier_glyph(const Placed& placed, std::u32string_view text) const {
    const Placed& last = line_.back();
    if (placed.u >= last.u + Duplicates::before_last * std::max(last.advance, 0.0F))
        return false;
    const double reach = Duplicates::offset * placed.size;
    const std::size_t stop =
        line_.size() > Duplicates::window ? line_.size() - Duplicates::window : 0;
    for (std::size_t i = line_.size(); i-- > stop;) {
        const Placed& earlier = line_[i];
        if (std::abs(earlier.u - placed.u) <= reach && std::abs(earlier.v - placed.v) <= reach &&
            characters(earlier) == text) {
            return true;
        }
    }
    return false;
}

// Left-to-right text that goes back along its own baseline is a second piece of text
// placed there (a right-aligned label drawn before the line, say), not a continuation.
// Right-to-left text moves backwards all the time, numbers inside it forwards.
bool LineAssembler::jumps_back(const Placed& placed, std::u32string_view text) const {
    if (line_has_right_to_left_ || std::any_of(text.begin(), text.end(), is_right_to_left))
        return false;
    return placed.u < line_.back().u - Membership::jump_back *
                                           std::max(static_cast<double>(placed.size), line_size_);
}

void LineAssembler::append(Placed placed, std::u32string_view text, double ascent, double descent,
                           bool sets_baseline) {
    if (line_characters_.size() + text.size() > UINT32_MAX)
        throw std::length_error("A line of more than 4 billion characters cannot be read");
    placed.text_begin = static_cast<std::uint32_t>(line_characters_.size());
    placed.text_length = static_cast<std::uint32_t>(text.size());
    placed.is_accent = text.size() == 1 && combining_accent(text.front()) != 0;
    line_characters_ += text;
    if (std::any_of(text.begin(), text.end(), is_right_to_left))
        line_has_right_to_left_ = true;
    line_top_ = std::min(line_top_, static_cast<float>(placed.v - ascent * placed.size));
    line_bottom_ = std::max(line_bottom_, static_cast<float>(placed.v + descent * placed.size));
    if (sets_baseline && placed.size > line_size_) {
        // The line's baseline is that of its largest glyphs, not of a raised first one.
        line_size_ = placed.size;
        baseline_ = placed.v;
        baseline_descent_ = descent;
    }
    line_.push_back(placed);
}

// Right-to-left text is usually drawn right to left, in reading order. Some writers
// draw it left to right instead, in the order it shows on the page: then the line is
// read from its right end, with numbers and Latin words inside it kept left to right.
void LineAssembler::restore_reading_order() {
    if (!drawn_in_display_order())
        return;
    std::stable_sort(line_.begin(), line_.end(),
                     [](const Placed& a, const Placed& b) { return a.u > b.u; });
    keep_left_to_right_runs_in_order();
    move_leading_punctuation_to_the_end();
}

// Whether the right-to-left letters of the line mostly follow each other left to right.
bool LineAssembler::drawn_in_display_order() const {
    std::size_t forward = 0;
    std::size_t backward = 0;
    for (std::size_t i = 1; i < line_.size(); ++i) {
        if (!has_right_to_left(line_[i - 1]) || !has_right_to_left(line_[i]))
            continue;
        (line_[i].u > line_[i - 1].u ? forward : backward) += 1;
    }
    return forward > backward;
}

// In a line now in right-to-left order, the runs that are not right to left (numbers, Latin
// words and the single spaces between them) go back to reading left to right.
void LineAssembler::keep_left_to_right_runs_in_order() {
    std::size_t i = 0;
    while (i < line_.size()) {
        if (has_right_to_left(line_[i]) || is_blank(line_[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < line_.size() && !has_right_to_left(line_[end]) &&
               (!is_blank(line_[end]) ||
                (end + 1 < line_.size() && !has_right_to_left(line_[end + 1]) &&
                 !is_blank(line_[end + 1])))) {
            ++end;
        }
        std::reverse(line_.begin() + static_cast<std::ptrdiff_t>(i),
                     line_.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
}

// Sentence punctuation now at the front stood at the right edge of the page: it ends
// right-to-left text set in a left-to-right paragraph (as word processors lay out a Hebrew
// line in a Latin document), so it goes back to the end, right after the text.
void LineAssembler::move_leading_punctuation_to_the_end() {
    std::size_t leading = 0;
    while (leading < line_.size() && is_sentence_punctuation(line_[leading]))
        ++leading;
    if (leading == 0 || leading == line_.size())
        return;
    std::rotate(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(leading), line_.end());
    // Place it just before the last glyph in the line's right-to-left reading, so that no
    // gap (and no space) shows between them.
    for (std::size_t k = line_.size() - leading; k < line_.size(); ++k)
        line_[k].u = line_[k - 1].u - line_[k].advance;
}

bool LineAssembler::is_sentence_punctuation(const Placed& placed) const {
    const std::u32string_view text = characters(placed);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
        return std::u32string_view(U".,;:!?\u2026").find(c) != std::u32string_view::npos;
    });
}

// The gap before each glyph that makes a word space: 0.12 em, raised by the usual letter
// gap of the stretch of letter-spaced text the glyph stands in. A stretch is a run of
// glyphs whose every gap is wider than tight kerning (space glyphs aside); it shows
// letter-spacing when enough of its gaps lie between letters and their usual gap, a low
// quantile of them, stays within what letter-spacing uses: 0.3 em for a whole line, 0.2 em
// for a phrase among other text. Judged per stretch, a letter-spaced
// phrase inside ordinary text keeps its words whole, and the evenly spaced dots of a leader change
// nothing for the title beside them.
void LineAssembler::word_gap_thresholds() {
    const float base = static_cast<float>(Spacing::word_gap * line_size_);
    const std::size_t count = line_.size();
    thresholds_.assign(count, base);
    const double tight = Spacing::tight_gap * line_size_;
    std::size_t i = 1;
    while (i < count) {
        // The stretch whose gaps come before glyphs first .. end - 1.
        const std::size_t first = i;
        std::size_t end = i;
        std::size_t previous = i - 1;  // the glyph with text before glyph `end`
        bool across_blank = is_blank(line_[previous]);
        letter_gaps_.clear();
        for (; end < count; ++end) {
            const Placed& glyph = line_[end];
            if (is_blank(glyph)) {
                across_blank = true;
                continue;
            }
            if (!across_blank) {
                // A gap next to a space glyph neither ends a stretch nor measures it.
                const double gap = gap_between(line_[previous], glyph);
                if (gap <= tight)
                    break;
                if (is_letter(characters(line_[previous]).back()) &&
                    is_letter(characters(glyph).front())) {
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
            if (letter_gap <=
                (whole_line ? Spacing::max_letter_gap : Spacing::max_phrase_letter_gap) *
                    line_size_) {
                for (std::size_t k = first; k < end; ++k)
                    thresholds_[k] = static_cast<float>(base + letter_gap);
            }
        }
        i = end + 1;
    }
}

// A small glyph raised above the baseline at the start of a line is a note's mark (a
// footnote's number before its text): it is a word of its own.
bool LineAssembler::is_raised_mark(const Placed& placed) const {
    return placed.v < baseline_ - Marks::raised * line_size_ &&
           placed.size <= Marks::smaller * line_size_ && !is_blank(placed);
}

// Writes the line's text after the text of the page so far, and records where it is.
void LineAssembler::write_line() {
    if (lines_ > 0)
        text_.push_back('\n');
    const std::size_t begin = text_.size();
    double u_min = line_.front().u;
    double u_max = u_min;
    bool after_space = true;  // nothing written yet: no space to add
    bool pending_space = false;
    bool joins_next = false;
    bool leading_marks = line_.size() > 1 && !line_has_right_to_left_;
    for (std::size_t i = 0; i < line_.size(); ++i) {
        const Placed& glyph = line_[i];
        u_min = std::min({u_min, glyph.u, glyph.u + glyph.advance});
        u_max = std::max({u_max, glyph.u, glyph.u + glyph.advance});
        if (i > 0 && gap_between(line_[i - 1], glyph) > thresholds_[i])
            pending_space = true;
        const std::u32string_view text = characters(glyph);
        if (text.empty())
            continue;
        if (leading_marks && i > 0 && !is_raised_mark(glyph)) {
            leading_marks = false;
            if (is_raised_mark(line_[i - 1]))
                pending_space = true;
        }
        if (pending_space && !after_space && !joins_next && !is_space(text.front()))
            text_.push_back(' ');
        for (const char32_t c : text) {
            const std::string_view letters = ligature_letters(c);
            if (!letters.empty()) {
                text_ += letters;
            } else {
                utf8::append(text_, c);
            }
        }
        pending_space = false;
        after_space = is_space(text.back());
        joins_next = glyph.joins_next || is_joining_form(text.back());
        if (leading_marks && !is_raised_mark(glyph))
            leading_marks = false;
    }
    // The line's box on the page, from its frame: u along the baseline, v across it.
    const double dx = direction_x_;
    const double dy = direction_y_;
    float box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const double u : {u_min, u_max}) {
        for (const double v : {static_cast<double>(line_top_), static_cast<double>(line_bottom_)}) {
            const auto x = static_cast<float>(u * dx - v * dy);
            const auto y = static_cast<float>(u * dy + v * dx);
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    }
    records_.push_back({begin, text_.size(), static_cast<float>(dx), static_cast<float>(dy), box[0],
                        box[1], box[2], box[3]});
}

void LineAssembler::finish_line() {
    if (line_.empty())
        return;
    if (line_has_right_to_left_)
        restore_reading_order();
    word_gap_thresholds();
    write_line();
    ++lines_;
    line_.clear();
    line_characters_.clear();
    line_has_right_to_left_ = false;
}

// Where a page's lines run different ways, a block of lines running across the page's
// main direction (a rotated label or text box) is read where it stands: before the first
// line of the main direction that stands beside it and starts below its top, which in a
// single column is after the last line that starts above it; in columns, it is the
// block's own column that takes it. Lines of the main direction keep their order.
void LineAssembler::place_cross_lines() {
    if (records_.size() < 2)
        return;
    // The main direction is that of the most text; pages whose lines all run one way,
    // nearly all of them, are left as they are.
    struct Direction {
        float x;
        float y;
        std::size_t weight;
    };
    std::vector<Direction> directions;
    for (const LineRecord& record : records_) {
        auto found = std::find_if(directions.begin(), directions.end(), [&](const Direction& d) {
            return d.x * record.direction_x + d.y * record.direction_y >=
                   CrossDirectionLines::same_direction;
        });
        if (found == directions.end()) {
            directions.push_back({record.direction_x, record.direction_y, 0});
            found = directions.end() - 1;
        }
        found->weight += record.end - record.begin;
    }
    if (directions.size() < 2)
        return;
    const Direction& main_direction = *std::max_element(
        directions.begin(), directions.end(),
        [](const Direction& a, const Direction& b) { return a.weight < b.weight; });
    const double dx = main_direction.x;
    const double dy = main_direction.y;
    const auto is_across = [&](const LineRecord& record) {
        return std::abs(record.direction_x * dx + record.direction_y * dy) <
               CrossDirectionLines::across;
    };
    // Extents in the main direction's frame: along its lines (u) and down the page (v).
    struct Extent {
        double u_min;
        double u_max;
        double v_min;
        double v_max;
    };
    const auto extent = [&](const LineRecord& record) {
        Extent e{INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (const float x : {record.left, record.right}) {
            for (const float y : {record.top, record.bottom}) {
                const double u = x * dx + y * dy;
                const double v = y * dx - x * dy;
                e.u_min = std::min(e.u_min, u);
                e.u_max = std::max(e.u_max, u);
                e.v_min = std::min(e.v_min, v);
                e.v_max = std::max(e.v_max, v);
            }
        }
        return e;
    };
    std::vector<std::size_t> main_lines;
    std::vector<Extent> main_extents;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!is_across(records_[i])) {
            main_lines.push_back(i);
            main_extents.push_back(extent(records_[i]));
        }
    }
    if (main_lines.empty() || main_lines.size() == records_.size())
        return;
    // Each block of consecutive lines across goes after a main line (its index in
    // main_lines, plus one; 0 before them all).
    std::vector<std::pair<std::size_t, std::size_t>> slots;  // (slot, first record of block)
    std::vector<std::size_t> block_ends;
    for (std::size_t i = 0; i < records_.size();) {
        if (!is_across(records_[i])) {
            ++i;
            continue;
        }
        // A block: lines across that follow each other and stand side by side.
        Extent block = extent(records_[i]);
        std::size_t end = i + 1;
        for (; end < records_.size() && is_across(records_[end]); ++end) {
            const Extent e = extent(records_[end]);
            if (e.v_min > block.v_max || e.v_max < block.v_min)
                break;
            block.u_min = std::min(block.u_min, e.u_min);
            block.u_max = std::max(block.u_max, e.u_max);
            block.v_min = std::min(block.v_min, e.v_min);
            block.v_max = std::max(block.v_max, e.v_max);
        }
        const auto is_beside = [&](const Extent& e) {
            return e.u_min < block.u_max && block.u_min < e.u_max;
        };
        // Before the first line beside it that starts below its top; failing that, after
        // the last line beside it; with no line beside it, before the first line below.
        std::size_t slot = main_lines.size();
        std::size_t after_beside = main_lines.size() + 1;
        std::size_t below = main_lines.size();
        for (std::size_t k = main_lines.size(); k-- > 0;) {
            const Extent& e = main_extents[k];
            const bool starts_below = e.v_min > block.v_min;
            if (is_beside(e) && starts_below)
                slot = k;
            if (is_beside(e) && after_beside > main_lines.size())
                after_beside = k + 1;
            if (starts_below)
                below = k;
        }
        if (slot == main_lines.size())
            slot = after_beside <= main_lines.size() ? after_beside : below;
        slots.emplace_back(slot, i);
        block_ends.push_back(end);
        i = end;
    }
    std::string text;
    text.reserve(text_.size());
    bool first_line = true;
    const auto write = [&](const LineRecord& record) {
        if (!first_line)
            text.push_back('\n');
        first_line = false;
        text.append(text_, record.begin, record.end - record.begin);
    };
    const auto write_blocks_at = [&](std::size_t slot) {
        for (std::size_t b = 0; b < slots.size(); ++b) {
            if (slots[b].first != slot)
                continue;
            for (std::size_t r = slots[b].second; r < block_ends[b]; ++r)
                write(records_[r]);
        }
    };
    write_blocks_at(0);
    for (std::size_t k = 0; k < main_lines.size(); ++k) {
        write(records_[main_lines[k]]);
        write_blocks_at(k + 1);
    }
    text_ = std::move(text);
}

}  // namespace quillmere
