// Lines from glyphs: one baseline running one way is one line; gaps become single spaces;
// repeated glyphs are kept once; right-to-left text is put in reading order.
#include "conversion/pdf/line_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "conversion/text/utf8.h"

namespace quillmere {
namespace {

// Tuning, in units of the font size.
constexpr double word_gap = 0.12;       // a wider gap between glyphs is a word space
constexpr double baseline_shift = 0.5;  // a glyph further off the line's baseline starts a new line
constexpr double duplicate_offset = 0.12;      // a glyph this close to the same glyph repeats it
constexpr double same_direction = 0.985;       // cosine between baselines that still run together
constexpr std::size_t duplicate_window = 256;  // how far back a repeat is looked for
constexpr double jump_back = 1.5;  // left-to-right text jumping back further starts a new line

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
    if (text.empty())
        return;
    const double size = std::max(glyph.size, 0.01);
    if (!line_.empty()) {
        const Placed placed = place(glyph, size);
        const double tolerance = baseline_shift * std::max(size, line_size_);
        const bool same_line =
            glyph.direction_x * direction_x_ + glyph.direction_y * direction_y_ >= same_direction &&
            std::abs(placed.v - baseline_) <= tolerance;
        if (same_line) {
            if (repeats_earlier_glyph(placed, text))
                return;
            if (!jumps_back(placed, text)) {
                append(placed, text);
                return;
            }
        }
        finish_line();
    }
    direction_x_ = glyph.direction_x;
    direction_y_ = glyph.direction_y;
    const Placed first = place(glyph, size);
    baseline_ = first.v;
    line_size_ = size;
    append(first, text);
}

std::string LineAssembler::finish() {
    finish_line();
    lines_ = 0;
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
        0};
}

std::u32string_view LineAssembler::characters(const Placed& placed) const {
    return std::u32string_view(line_characters_).substr(placed.text_begin, placed.text_length);
}

bool LineAssembler::has_right_to_left(const Placed& placed) const {
    const std::u32string_view text = characters(placed);
    return std::any_of(text.begin(), text.end(), is_right_to_left);
}

bool LineAssembler::is_blank(const Placed& placed) const {
    const std::u32string_view text = characters(placed);
    return std::all_of(text.begin(), text.end(), is_space);
}

// Fake bold and shadows draw the same glyphs again a fraction of a point away. Only a
// glyph that does not move the pen forward is looked at, so ordinary text costs nothing.
bool LineAssembler::repeats_earlier_glyph(const Placed& placed, std::u32string_view text) const {
    const Placed& last = line_.back();
    if (placed.u >= last.u + 0.5 * std::max(last.advance, 0.0F))
        return false;
    const double reach = duplicate_offset * placed.size;
    const std::size_t stop = line_.size() > duplicate_window ? line_.size() - duplicate_window : 0;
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
    return placed.u <
           line_.back().u - jump_back * std::max(static_cast<double>(placed.size), line_size_);
}

void LineAssembler::append(Placed placed, std::u32string_view text) {
    if (line_characters_.size() + text.size() > UINT32_MAX)
        throw std::length_error("A line of more than 4 billion characters cannot be read");
    placed.text_begin = static_cast<std::uint32_t>(line_characters_.size());
    placed.text_length = static_cast<std::uint32_t>(text.size());
    line_characters_ += text;
    if (std::any_of(text.begin(), text.end(), is_right_to_left))
        line_has_right_to_left_ = true;
    if (placed.size > line_size_) {
        // The line's baseline is that of its largest glyphs, not of a raised first one.
        line_size_ = placed.size;
        baseline_ = placed.v;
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

// A gap wider than this is a word space. Letter-spaced text has wide gaps everywhere,
// so in a long line the gap between most letters raises the bar.
double LineAssembler::word_gap_threshold() const {
    const double base = word_gap * line_size_;
    if (line_.size() < 9)
        return base;
    std::vector<float> gaps;
    gaps.reserve(line_.size());
    for (std::size_t i = 1; i < line_.size(); ++i) {
        if (!is_blank(line_[i - 1]) && !is_blank(line_[i]))
            gaps.push_back(static_cast<float>(gap_between(line_[i - 1], line_[i])));
    }
    if (gaps.size() < 8)
        return base;
    // Tracking stays well under half an em; wider gaps everywhere are table cells.
    const double letter_gap =
        std::clamp(static_cast<double>(lower_quantile(gaps, 0.3)), 0.0, 0.3 * line_size_);
    return base + letter_gap;
}

void LineAssembler::finish_line() {
    if (line_.empty())
        return;
    if (line_has_right_to_left_)
        restore_reading_order();
    const double threshold = word_gap_threshold();
    if (lines_ > 0)
        text_.push_back('\n');
    for (std::size_t i = 0; i < line_.size(); ++i) {
        const std::u32string_view text = characters(line_[i]);
        if (i > 0 && !is_space(characters(line_[i - 1]).back()) && !is_space(text.front()) &&
            gap_between(line_[i - 1], line_[i]) > threshold) {
            text_.push_back(' ');
        }
        for (const char32_t c : text) {
            const std::string_view letters = ligature_letters(c);
            if (!letters.empty()) {
                text_ += letters;
            } else {
                utf8::append(text_, c);
            }
        }
    }
    ++lines_;
    line_.clear();
    line_characters_.clear();
    line_has_right_to_left_ = false;
}

}  // namespace quillmere
