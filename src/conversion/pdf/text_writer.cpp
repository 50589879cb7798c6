#include "conversion/pdf/text_writer.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <optional>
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

// Appends the letters an Arabic presentation form shows (its compatibility form, composed
// again: a lam-alef ligature is lam, then alef with its hamza or madda) and says whether it
// did. Other characters, and the forms whose letters would bring a space or a tatweel (the
// isolated vowel marks, the phrases of U+FDFA and U+FDFB), stay as they are.
bool append_arabic_form_letters(char32_t c, std::string& out) {
    if (!((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC)))
        return false;
    constexpr utf8proc_ssize_t room = 18;  // the longest, U+FDFA, has 18
    utf8proc_int32_t letters[room];
    const auto decompose = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);
    utf8proc_ssize_t count = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), letters,
                                                     room, decompose, nullptr);
    if (count <= 0 || count > room)
        return false;
    count = utf8proc_normalize_utf32(letters, count, UTF8PROC_COMPOSE);
    if (count <= 0 || std::any_of(letters, letters + count, [](utf8proc_int32_t letter) {
            return letter == U' ' || letter == 0x0640;
        })) {
        return false;
    }
    for (utf8proc_ssize_t i = 0; i < count; ++i)
        utf8::append(out, static_cast<char32_t>(letters[i]));
    return true;
}

// Arabic presentation forms that join the letter after them: initial and medial forms.
bool is_joining_form(char32_t c) {
    if (c < 0xFB50 || c > 0xFEFC)
        return false;
    const utf8proc_propval_t type =
        utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->decomp_type;
    return type == UTF8PROC_DECOMP_TYPE_INITIAL || type == UTF8PROC_DECOMP_TYPE_MEDIAL;
}

// An Arabic letter that joins no letter after it, so that a word goes on after it in a new
// piece: the right-joining letters (alef, dal, thal, reh, zain, waw, teh marbuta and their
// kin), hamza, and the isolated and final presentation forms.
bool ends_arabic_piece(char32_t c) {
    if (c >= 0xFB50 && c <= 0xFEFC) {
        const utf8proc_propval_t type =
            utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->decomp_type;
        return type == UTF8PROC_DECOMP_TYPE_ISOLATED || type == UTF8PROC_DECOMP_TYPE_FINAL;
    }
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range letters[] = {
        {0x0621, 0x0625}, {0x0627, 0x0627}, {0x0629, 0x0629}, {0x062F, 0x0632}, {0x0648, 0x0648},
        {0x0671, 0x0677}, {0x0688, 0x0699}, {0x06C0, 0x06C0}, {0x06C3, 0x06CB}, {0x06CD, 0x06CD},
        {0x06CF, 0x06CF}, {0x06D2, 0x06D3}, {0x06D5, 0x06D5}, {0x06EE, 0x06EF}, {0x0759, 0x075B},
        {0x076B, 0x076C}, {0x0771, 0x0771}, {0x0773, 0x0774}, {0x0778, 0x0779}, {0x08AA, 0x08AC},
        {0x08AE, 0x08AE}, {0x08B1, 0x08B2}, {0x08B9, 0x08B9}};
    return std::any_of(std::begin(letters), std::end(letters),
                       [c](const Range& range) { return c >= range.first && c <= range.last; });
}

bool has_letter(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(), is_letter);
}

bool is_arabic_letter(char32_t c) {
    return ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
            (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF)) &&
           is_letter(c);
}

// Arabic presentation forms joined to the letter before them: medial and final forms.
bool is_joined_form(char32_t c) {
    if (c < 0xFB50 || c > 0xFEFC)
        return false;
    const utf8proc_propval_t type =
        utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->decomp_type;
    return type == UTF8PROC_DECOMP_TYPE_MEDIAL || type == UTF8PROC_DECOMP_TYPE_FINAL;
}

// Whether glyph i, which has no text, is the alef of a lam-alef ligature that the font sets
// as two glyphs, a lam that joins the letter after it and an alef of no width over it,
// which only the ligature's other forms (alef with hamza or madda) are mapped for: it
// stands within the lam read before it, and the letter read after it (if any) starts a
// new piece of the word, as the letters after an alef do.
bool is_unmapped_alef_of_lam(const GlyphRun& run, std::size_t i) {
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    if (i == 0)
        return false;
    const PlacedGlyph& glyph = glyphs[i];
    const PlacedGlyph& lam = glyphs[i - 1];
    const std::u32string_view before = run.text(lam);
    if (before.empty() || (before.back() != 0xFEDF && before.back() != 0xFEE0))
        return false;
    const double slack = Spacing::tight_gap * static_cast<double>(lam.size);
    const double left = std::min(lam.u, lam.u + static_cast<double>(lam.advance));
    const double right = std::max(lam.u, lam.u + static_cast<double>(lam.advance));
    if (std::abs(glyph.advance) > slack || glyph.u < left - slack || glyph.u > right + slack)
        return false;
    for (std::size_t k = i + 1; k < glyphs.size(); ++k) {
        const std::u32string_view after = run.text(glyphs[k]);
        if (!after.empty())
            return !is_joined_form(after.front());
    }
    return true;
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

// The characters, with Latin ligatures spelled out and Arabic presentation forms written
// as the letters they show.
void spell(std::u32string_view text, std::string& out) {
    for (const char32_t c : text) {
        if (c < 0x80) {  // nearly all text, which is neither a ligature nor a form
            out.push_back(static_cast<char>(c));
            continue;
        }
        const std::string_view letters = ligature_letters(c);
        if (!letters.empty())
            out += letters;
        else if (!append_arabic_form_letters(c, out))
            utf8::append(out, c);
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
void TextWriter::find_word_gaps(const GlyphRun& run, const LineRecord& line) {
    const double line_size = line.size;
    const float base = static_cast<float>(Spacing::word_gap * line_size);
    const std::size_t count = run.glyphs.size();
    thresholds_.assign(count, base);
    // What the rules below ask of each glyph's characters, and the gap before it, found
    // once.
    facts_.resize(count);
    gaps_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        gaps_[k] = k > 0 ? gap_between(run.glyphs[k - 1], run.glyphs[k]) : 0;
        const std::u32string_view text = run.text(run.glyphs[k]);
        if (text.size() == 1 && text[0] < 0x80) {  // nearly every glyph
            const char32_t c = text[0];
            facts_[k] = c == U' '      ? blank | starts_with_space | ends_with_space
                        : is_letter(c) ? starts_with_letter | ends_with_letter
                        : c == U'-'    ? ends_with_hyphen
                                       : 0;
            continue;
        }
        std::uint8_t facts = 0;
        if (is_blank(text))
            facts |= blank;
        if (!text.empty()) {
            if (is_letter(text.front()))
                facts |= starts_with_letter;
            if (is_letter(text.back()))
                facts |= ends_with_letter;
            if (is_space(text.front()))
                facts |= starts_with_space;
            if (is_space(text.back()))
                facts |= ends_with_space;
            if (is_hyphen(text.back()))
                facts |= ends_with_hyphen;
        }
        facts_[k] = facts;
    }
    const double tight = Spacing::tight_gap * line_size;
    std::size_t i = 1;
    std::size_t looked_at = 0;  // glyphs before it have no letters
    while (i < count) {
        // A glyph set tight against the glyph with text before it (nearly every glyph of
        // ordinary text) ends a stretch of no gaps, which shows no letter-spacing.
        if (((facts_[i - 1] | facts_[i]) & blank) == 0 && gaps_[i] <= tight) {
            ++i;
            continue;
        }
        const Stretch stretch = measure_stretch(run, i, line_size);
        // A stretch is the whole line when it ends the line and only a number (a heading's,
        // set tight) stands before it.
        while (looked_at + 1 < i && !has_letter(run.text(run.glyphs[looked_at])))
            ++looked_at;
        const std::optional<double> letter_gap =
            letter_spacing(stretch, looked_at + 1 == i && stretch.end == count, line_size);
        if (letter_gap) {
            // The gap that opens the stretch after tightly set text (a section number before
            // a spaced-out title) is no letter gap of it.
            const bool after_tight_text =
                i >= 2 && gaps_[i - 1] <= tight;
            for (std::size_t k = after_tight_text ? i + 1 : i; k < stretch.end; ++k)
                thresholds_[k] = static_cast<float>(base + *letter_gap);
        }
        i = stretch.end + 1;
    }
    keep_word_pieces_together(run, line);
}

// A gap inside a word set in pieces is a word space only when it is near enough the line's
// usual word space, which its other word spaces give. The pieces of an Arabic word, after a
// letter that joins no letter after it, are set apart by a font's kerning by less than a fair
// share of it. The pieces of a compound, set apart after its hyphen, stand as far apart as
// the line's justification widens every gap, which leaves them a space closer than its
// words (pdfmake sets each word with its space, and a compound's parts as words of their own).
void TextWriter::keep_word_pieces_together(const GlyphRun& run, const LineRecord& line) {
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    const bool right_to_left = line.right_to_left;
    enum class Piece { none, arabic, compound };
    const auto piece_gap = [&](std::size_t i) {
        const std::u32string_view before = run.text(glyphs[i - 1]);
        const std::u32string_view after = run.text(glyphs[i]);
        if (before.empty() || after.empty())
            return Piece::none;
        if (right_to_left && ends_arabic_piece(before.back()) && is_arabic_letter(after.front()))
            return Piece::arabic;
        const bool compound = is_hyphen(before.back()) && is_letter(after.front()) &&
                              (before.size() > 1 ? is_letter(before[before.size() - 2])
                                                 : i >= 2 && has_letter(run.text(glyphs[i - 2])));
        return compound ? Piece::compound : Piece::none;
    };
    bool any_piece_gap = false;
    for (std::size_t i = 1; i < glyphs.size() && !any_piece_gap; ++i)
        any_piece_gap =
            gaps_[i] > thresholds_[i] &&
            (right_to_left || (facts_[i - 1] & ends_with_hyphen) != 0) &&
            piece_gap(i) != Piece::none;
    if (!any_piece_gap)
        return;
    word_spaces_.clear();
    std::size_t i = 1;
    while (i < glyphs.size()) {
        if ((facts_[i] & blank) != 0 && glyphs[i].text_length != 0) {
            const std::size_t end = space_run(run, i, true).end;
            if (end < glyphs.size())
                word_spaces_.push_back(static_cast<float>(gap_between(glyphs[i - 1], glyphs[end])));
            i = end + 1;
            continue;
        }
        if (piece_gap(i) == Piece::none && gaps_[i] > thresholds_[i])
            word_spaces_.push_back(static_cast<float>(gaps_[i]));
        ++i;
    }
    const double line_size = line.size;
    const double usual = word_spaces_.size() >= Spacing::usual_space_count
                             ? static_cast<double>(lower_quantile(word_spaces_, 0.5))
                             : Spacing::usual_word_space * line_size;
    const auto arabic_threshold = static_cast<float>(Spacing::piece_gap_share * usual);
    const auto compound_threshold = static_cast<float>(
        std::max(Spacing::piece_gap_share * usual, usual - Spacing::compound_closer * line_size));
    for (std::size_t k = 1; k < glyphs.size(); ++k) {
        const Piece piece = piece_gap(k);
        if (piece != Piece::none) {
            thresholds_[k] = std::max(
                thresholds_[k], piece == Piece::arabic ? arabic_threshold : compound_threshold);
        }
    }
}

// The stretch whose gaps come before glyphs `first` .. end - 1, its gaps between letters
// kept in letter_gaps_. A gap next to a space glyph neither ends a stretch nor measures it.
TextWriter::Stretch TextWriter::measure_stretch(const GlyphRun& run, std::size_t first,
                                                double line_size) {
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    const double tight = Spacing::tight_gap * line_size;
    Stretch stretch{first, false};
    // Of the glyph with text before glyph `end`: whether it is blank (only the first can
    // be) and ends in a letter.
    bool previous_blank = (facts_[first - 1] & blank) != 0;
    bool previous_ends_in_letter = (facts_[first - 1] & ends_with_letter) != 0;
    bool across_blank = previous_blank;
    bool across_space = false;
    letter_gaps_.clear();
    for (; stretch.end < glyphs.size(); ++stretch.end) {
        const std::uint8_t facts = facts_[stretch.end];
        if ((facts & blank) != 0) {
            across_blank = true;
            across_space = across_space || glyphs[stretch.end].text_length != 0;
            continue;
        }
        if (!across_blank) {
            // No blank glyph stands between: the glyph before it is the one with text.
            const double gap = gaps_[stretch.end];
            if (gap <= tight)
                break;
            if (previous_ends_in_letter && (facts & starts_with_letter) != 0)
                letter_gaps_.push_back(static_cast<float>(gap));
        } else if (across_space && !previous_blank) {
            stretch.space_glyph_inside = true;
        }
        across_blank = false;
        across_space = false;
        previous_blank = false;
        previous_ends_in_letter = (facts & ends_with_letter) != 0;
    }
    return stretch;
}

// The usual letter gap of a measured stretch when it shows letter-spacing. Usual gaps wider
// than any letter-spacing are between words or table cells of a letter each, which keep
// every gap; a phrase inside other text is spaced less than a space, or it is a row of
// one-letter words. A whole line spaced wider still is letter-spaced when its words stand
// apart from its even letter gaps (a heading spaced out by several points).
std::optional<double> TextWriter::letter_spacing(const Stretch& stretch, bool whole_line,
                                                 double line_size) {
    if (letter_gaps_.size() < Spacing::letter_spaced_gaps)
        return std::nullopt;
    const double letter_gap =
        static_cast<double>(lower_quantile(letter_gaps_, Spacing::letter_gap_quantile));
    const double most = whole_line ? Spacing::max_letter_gap : Spacing::max_phrase_letter_gap;
    if (letter_gap <= most * line_size)
        return letter_gap;
    if (whole_line && words_stand_apart(stretch, letter_gap, line_size))
        return letter_gap;
    return std::nullopt;
}

// Whether the words of a widely spaced line stand apart from its letters: by a space glyph
// or a gap a word space wider than the usual letter gap, with the other gaps between its
// letters mostly even with the usual one. One-letter cells and words have no such breaks, or
// gaps as uneven as the widths of their letters. A line of one word spaced out has no breaks
// either, and its gaps are even and no wider than a word's letter-spacing goes.
bool TextWriter::words_stand_apart(const Stretch& stretch, double letter_gap,
                                   double line_size) const {
    const double word_break = letter_gap + Spacing::word_gap * line_size;
    const double even = Spacing::even_gap * line_size;
    std::size_t breaks = 0;
    std::size_t letters = 0;
    std::size_t even_letters = 0;
    for (const float gap : letter_gaps_) {
        if (gap > word_break) {
            ++breaks;
        } else {
            ++letters;
            if (std::abs(gap - letter_gap) <= even)
                ++even_letters;
        }
    }
    const bool apart = stretch.space_glyph_inside || breaks > 0 ||
                       letter_gap <= Spacing::max_word_letter_gap * line_size;
    return apart && static_cast<double>(even_letters) >=
                        Spacing::even_letter_gaps * static_cast<double>(letters);
}

// The space glyphs from `first` on, up to the next glyph with text: whether they are written.
// At the ends of a line they are kept as drawn; between two glyphs, only where the two stand
// apart by a word space, or by most of the spaces' own width, so a space whose width
// negative word spacing cancels is no break.
// In right-to-left lines every space glyph is written: Arabic fonts kern the letter after a
// space into the space's width.
TextWriter::SpaceRun TextWriter::space_run(const GlyphRun& run, std::size_t first,
                                           bool right_to_left) const {
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    std::size_t end = first;
    while (end < glyphs.size() && (facts_[end] & blank) != 0)
        ++end;
    if (first == 0 || end == glyphs.size() || right_to_left)
        return {end, true};
    const double gap = gap_between(glyphs[first - 1], glyphs[end]);
    if (gap > thresholds_[end])
        return {end, true};
    // A space that keeps most of its width stands for a gap, however letter-spaced the text
    // after it (a tight section number before a spaced-out title).
    double width = 0;
    for (std::size_t k = first; k < end; ++k) {
        if (!run.text(glyphs[k]).empty())
            width += std::abs(static_cast<double>(glyphs[k].advance));
    }
    const double word_gap = Spacing::word_gap * static_cast<double>(glyphs[end].size);
    return {end, width > word_gap && gap >= Spacing::space_kept * width};
}

// Writes the line's text after `out`.
void TextWriter::write_line(const GlyphRun& run, const LineRecord& line, std::string& out) {
    find_word_gaps(run, line);
    const std::span<const PlacedGlyph> glyphs = run.glyphs;
    bool after_space = true;  // nothing written yet: no space to add
    bool pending_space = false;
    bool joins_next = false;
    // Marks: the line opens with note marks until a glyph with text that is none.
    bool leading_marks = glyphs.size() > 1 && !line.right_to_left;
    SpaceRun spaces{0, true};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& glyph = glyphs[i];
        // Spacing: a gap wider than the glyph's threshold is a space.
        if (i > 0 && gaps_[i] > thresholds_[i])
            pending_space = true;
        std::u32string_view text = run.text(glyph);
        std::uint8_t facts = facts_[i];
        if (text.empty()) {
            if (!line.right_to_left || !is_unmapped_alef_of_lam(run, i))
                continue;
            text = U"\u0627";
            facts = starts_with_letter | ends_with_letter;
        }
        if ((facts & blank) != 0) {
            // Spacing: space glyphs are written where they stand for a gap.
            if (i >= spaces.end)
                spaces = space_run(run, i, line.right_to_left);
            if (!spaces.written)
                continue;
        }
        if (leading_marks && i > 0 && !is_raised_mark(run, glyph, line)) {
            leading_marks = false;
            if (is_raised_mark(run, glyphs[i - 1], line))
                pending_space = true;
        }
        if (pending_space && !after_space && !joins_next && (facts & starts_with_space) == 0)
            out.push_back(' ');
        if (text.size() == 1 && text[0] < 0x80)
            out.push_back(static_cast<char>(text[0]));
        else
            spell(text, out);
        pending_space = false;
        after_space = (facts & ends_with_space) != 0;
        joins_next = glyph.joins_next || is_joining_form(text.back());
        if (leading_marks && !is_raised_mark(run, glyph, line))
            leading_marks = false;
    }
}

}  // namespace quillmere
