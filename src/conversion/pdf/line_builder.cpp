// Line building: one baseline running one way is one line; glyphs drawn again are kept once;
// accents drawn apart are composed with their letters; right-to-left text is put in reading
// order when the line is finished.
#include "conversion/pdf/line_builder.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "conversion/model/failure_catalogue.h"
#include "conversion/pdf/character_classes.h"
#include "conversion/pdf/reading_rules.h"
#include "conversion/pdf/right_to_left_order.h"

namespace quillmere {
namespace {

using reading_rules::Accents;
using reading_rules::Duplicates;
using reading_rules::Membership;

// The smallest size a glyph is taken to have, in points: one drawn at size 0 has some.
constexpr double smallest_size = 0.01;

// The tatweel elongates a joint between Arabic letters; it stands for no letter.
constexpr char32_t tatweel = 0x0640;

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

// The line's box on the page, from its frame: u along the baseline, v across it from `top`
// to `bottom`.
void set_box(LineRecord& line, std::span<const PlacedGlyph> glyphs, double dx, double dy, float top,
             float bottom) {
    double u_min = glyphs.front().u;
    double u_max = u_min;
    for (const PlacedGlyph& glyph : glyphs) {
        u_min = std::min({u_min, glyph.u, glyph.u + glyph.advance});
        u_max = std::max({u_max, glyph.u, glyph.u + glyph.advance});
    }
    float box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const double u : {u_min, u_max}) {
        for (const double v : {static_cast<double>(top), static_cast<double>(bottom)}) {
            const auto x = static_cast<float>(u * dx - v * dy);
            const auto y = static_cast<float>(u * dy + v * dx);
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    }
    line.left = box[0];
    line.top = box[1];
    line.right = box[2];
    line.bottom = box[3];
}

}  // namespace

void LineBuilder::add(const Glyph& glyph, std::u32string_view text) {
    if (text.empty() || (text.size() == 1 && text.front() == tatweel)) {
        add_cover(glyph);
        return;
    }
    // Nearly always none: the held glyph is only copied out when there is one, and no
    // empty copy of it is made for every glyph.
    if (held_cover_) [[unlikely]] {
        const Glyph cover = *held_cover_;
        held_cover_.reset();
        if (add_text(glyph, text))
            add_held_cover(cover);
        return;
    }
    add_text(glyph, text);
}

bool LineBuilder::add_text(const Glyph& glyph, std::u32string_view text) {
    const double size = std::max(glyph.size, smallest_size);
    if (line_open()) {
        const Offer offer{glyph, text, size, place(glyph, size)};
        switch (judge(offer)) {
            case Verdict::repeat:
                return false;
            case Verdict::composes:
                compose_accent(offer, *accent_pair(offer));
                return false;
            case Verdict::on_baseline:
                extend(offer, true);
                break;
            case Verdict::off_baseline:
                extend(offer, false);
                break;
            case Verdict::new_line:
                finish_line();
                start_line(glyph, size, text);
                break;
        }
    } else {
        start_line(glyph, size, text);
    }
    return true;
}

// The rules a glyph with text meets while a line is in progress, in this order; the first
// that decides what becomes of the glyph decides. A new rule goes in where it must be asked.
LineBuilder::Verdict LineBuilder::judge(const Offer& offer) const {
    // Membership: the glyph runs the line's way, on its baseline or carrying its run on,
    // and an annotation's glyphs make lines of their own.
    if (!runs_along(offer.glyph) || offer.glyph.in_annotation != line_.in_annotation)
        return Verdict::new_line;
    const bool on_baseline = stands_on_baseline(offer);
    if (!on_baseline && !continues_run(offer))
        return Verdict::new_line;
    // Duplicates: the same glyph drawn again over one of the line's.
    if (goes_back_over_last(offer) && repeats_earlier_glyph(offer))
        return Verdict::repeat;
    // Membership: left-to-right text that goes back is another piece of text.
    if (jumps_back(offer))
        return Verdict::new_line;
    // Accents: a spacing accent and its letter, drawn in either order. Ordinary text,
    // neither an accent nor after one, passes at a glance.
    const bool may_compose = offer.text.size() == 1 && (page_.glyphs.back().is_accent ||
                                                        combining_accent(offer.text.front()) != 0);
    if (may_compose && accent_pair(offer))
        return Verdict::composes;
    return on_baseline ? Verdict::on_baseline : Verdict::off_baseline;
}

bool LineBuilder::runs_along(const Glyph& glyph) const {
    return glyph.direction_x * line_.direction_x + glyph.direction_y * line_.direction_y >=
           Membership::same_direction;
}

bool LineBuilder::stands_on_baseline(const Offer& offer) const {
    return std::abs(offer.placed.v - line_.baseline.v) <=
           Membership::baseline_shift * std::max(offer.size, line_.baseline.size);
}

// A glyph off the baseline still belongs to the line when it carries the line's text on:
// it starts at the end of the last glyph or a little after it, and it stands across the
// line's height rather than above or below it (TeX's radical sign hangs from its top).
bool LineBuilder::continues_run(const Offer& offer) const {
    if (line_.right_to_left)
        return false;
    const PlacedGlyph& last = page_.glyphs.back();
    const PlacedGlyph& placed = offer.placed;
    const double size = std::max(static_cast<double>(placed.size), line_.baseline.size);
    const double end = last.u + std::max(last.advance, 0.0F);
    if (placed.u < last.u || placed.u > end + Membership::run_reach * size)
        return false;
    const double top = placed.v - offer.glyph.ascent * placed.size;
    const double bottom = placed.v + offer.glyph.descent * placed.size;
    const double line_top = line_.top;
    const double line_bottom = line_.bottom;
    const double overlap = std::min(bottom, line_bottom) - std::max(top, line_top);
    const double shorter = std::min(bottom - top, static_cast<double>(line_.bottom - line_.top));
    return shorter > 0 && overlap >= Membership::run_overlap * shorter;
}

// Fake bold and shadows draw the same glyphs again a fraction of a point away. Only a
// glyph that starts before the middle of the last one is looked at (goes_back_over_last),
// so ordinary text, which moves on, costs nothing.
bool LineBuilder::goes_back_over_last(const Offer& offer) const {
    const PlacedGlyph& last = page_.glyphs.back();
    return offer.placed.u < last.u + Duplicates::before_last * std::max(last.advance, 0.0F);
}

bool LineBuilder::repeats_earlier_glyph(const Offer& offer) const {
    const PlacedGlyph& placed = offer.placed;
    const double reach = Duplicates::offset * placed.size;
    const std::size_t count = glyph_count();
    const std::size_t stop = count > Duplicates::window ? count - Duplicates::window : 0;
    for (std::size_t i = count; i-- > stop;) {
        const PlacedGlyph& earlier = page_.glyphs[line_.glyph_begin + i];
        if (std::abs(earlier.u - placed.u) <= reach && std::abs(earlier.v - placed.v) <= reach &&
            characters(earlier) == offer.text) {
            return true;
        }
    }
    return false;
}

// Left-to-right text that goes back along its own baseline is a second piece of text
// placed there (a right-aligned label drawn before the line, say), not a continuation.
// Right-to-left text moves backwards all the time, numbers inside it forwards.
bool LineBuilder::jumps_back(const Offer& offer) const {
    if (line_.right_to_left || has_right_to_left(offer.text))
        return false;
    return offer.placed.u <
           page_.glyphs.back().u -
               Membership::jump_back *
                   std::max(static_cast<double>(offer.placed.size), line_.baseline.size);
}

// A spacing accent (U+00A8 and the like) drawn over or under a letter, before or after it:
// the pair, when the glyph and the line's last glyph are one.
std::optional<LineBuilder::AccentPair> LineBuilder::accent_pair(const Offer& offer) const {
    if (offer.text.size() != 1 || line_.right_to_left)
        return std::nullopt;
    const PlacedGlyph& last = page_.glyphs.back();
    const char32_t mark_of_new = combining_accent(offer.text.front());
    if (!last.is_accent && mark_of_new == 0)
        return std::nullopt;  // no accent either way
    const std::u32string_view last_text = characters(last);
    if (last_text.size() != 1 || last.advance <= 0 || offer.placed.advance <= 0)
        return std::nullopt;
    // The accent is one of the two; the other is the letter it belongs to.
    const char32_t mark_of_last = combining_accent(last_text.front());
    const bool accent_first = mark_of_last != 0 && is_letter(offer.text.front());
    const bool letter_first =
        !accent_first && mark_of_new != 0 && is_letter(last_text.front()) && mark_of_last == 0;
    if (!accent_first && !letter_first)
        return std::nullopt;
    const PlacedGlyph& accent = accent_first ? last : offer.placed;
    const PlacedGlyph& letter = accent_first ? offer.placed : last;
    const double overlap = std::min(accent.u + accent.advance, letter.u + letter.advance) -
                           std::max(accent.u, letter.u);
    if (overlap < Accents::overlap * accent.advance)
        return std::nullopt;
    if (accent_first)
        return AccentPair{true, offer.text.front(), mark_of_last};
    return AccentPair{false, last_text.front(), mark_of_new};
}

void LineBuilder::start_line(const Glyph& glyph, double size, std::u32string_view text) {
    empty_line();
    line_.direction_x = glyph.direction_x;
    line_.direction_y = glyph.direction_y;
    line_.in_annotation = glyph.in_annotation;
    const PlacedGlyph first = place(glyph, size);
    line_.baseline = {first.v, size, glyph.descent};
    line_.top = first.v;
    line_.bottom = first.v;
    append(first, text, glyph.ascent, glyph.descent);
    set_baseline_by_size(first, glyph.descent);
}

void LineBuilder::extend(const Offer& offer, bool on_baseline) {
    // A glyph hanging off the baseline (a radical sign) does not move it, but the first
    // glyph of a line does not yet make a baseline that holds: of the line's first two
    // glyphs, the one that hangs less below its origin stands on the baseline.
    bool sets_baseline = on_baseline;
    if (!on_baseline && glyph_count() == 1 && offer.glyph.descent < line_.baseline.descent) {
        line_.baseline.v = offer.placed.v;
        line_.baseline.descent = offer.glyph.descent;
        sets_baseline = true;
    }
    append(offer.placed, offer.text, offer.glyph.ascent, offer.glyph.descent);
    if (sets_baseline)
        set_baseline_by_size(offer.placed, offer.glyph.descent);
}

// The line's baseline is that of its largest glyphs, not of a raised first one.
void LineBuilder::set_baseline_by_size(const PlacedGlyph& placed, double descent) {
    if (placed.size > line_.baseline.size)
        line_.baseline = {placed.v, placed.size, descent};
}

// The accent becomes part of its letter, which keeps its place as the line's last glyph.
void LineBuilder::compose_accent(const Offer& offer, const AccentPair& pair) {
    PlacedGlyph& last = page_.glyphs.back();
    const std::u32string composed = compose(pair.letter, pair.mark);
    const PlacedGlyph letter = pair.accent_first ? offer.placed : last;
    // The last glyph's characters are the last ones held.
    page_.characters.resize(line_.character_begin + last.text_begin);
    page_.characters += composed;
    last = letter;
    last.text_begin = static_cast<std::uint32_t>(page_.characters.size() - line_.character_begin -
                                                 composed.size());
    last.text_length = static_cast<std::uint32_t>(composed.size());
    last.is_accent = false;
    if (glyph_count() == 1 && pair.accent_first) {
        // An accent opening the line (raised over a capital) made its baseline; the letter
        // now gives its place and size. The descent stays the accent's, which the next
        // glyph is measured against.
        line_.baseline.v = last.v;
        line_.baseline.size = last.size;
    }
}

// A glyph without text inside right-to-left text (an elongation between joined Arabic
// letters) keeps its place in the line, so that the gap it fills is no word space.
void LineBuilder::add_cover(const Glyph& glyph) {
    if (!line_open() || !line_.right_to_left || !runs_along(glyph)) {
        held_cover_ = glyph;
        return;
    }
    const PlacedGlyph placed = place(glyph, std::max(glyph.size, smallest_size));
    if (std::abs(placed.v - line_.baseline.v) > Membership::baseline_shift * line_.baseline.size) {
        held_cover_ = glyph;
        return;
    }
    append(placed, {}, glyph.ascent, glyph.descent);
}

// A glyph without text drawn just before a right-to-left letter, where no right-to-left
// line took it, covers its place in the line that letter stands in when it stands within
// the letter (as a ligature's part does) on its baseline.
void LineBuilder::add_held_cover(const Glyph& cover) {
    if (!line_.right_to_left || !runs_along(cover))
        return;
    const PlacedGlyph& letter = page_.glyphs.back();
    const PlacedGlyph placed = place(cover, std::max(cover.size, smallest_size));
    const double slack = Membership::baseline_shift * line_.baseline.size;
    const double left = std::min(letter.u, letter.u + static_cast<double>(letter.advance));
    const double right = std::max(letter.u, letter.u + static_cast<double>(letter.advance));
    if (std::abs(placed.v - line_.baseline.v) > slack || placed.u < left - slack ||
        placed.u > right + slack)
        return;
    append(placed, {}, cover.ascent, cover.descent);
}

// Called for every glyph: the glyph is copied into the page's glyphs as it was placed and
// its text's fields are set there, rather than on a copy that is then copied again (which
// reads back fields just written, at a stall each time).
void LineBuilder::append(const PlacedGlyph& placed, std::u32string_view text, double ascent,
                         double descent) {
    const std::size_t held = page_.characters.size() - line_.character_begin;
    if (held + text.size() > UINT32_MAX)
        throw std::length_error(failures::words("line_too_long_to_read"));
    line_.top = std::min(line_.top, static_cast<float>(placed.v - ascent * placed.size));
    line_.bottom = std::max(line_.bottom, static_cast<float>(placed.v + descent * placed.size));
    PlacedGlyph& added = page_.glyphs.emplace_back(placed);
    added.text_begin = static_cast<std::uint32_t>(held);
    added.text_length = static_cast<std::uint32_t>(text.size());
    added.is_accent = text.size() == 1 && combining_accent(text.front()) != 0;
    if (text.size() == 1)
        page_.characters.push_back(text.front());
    else
        page_.characters += text;
    if (has_right_to_left(text))
        line_.right_to_left = true;
}

void LineBuilder::finish_line() {
    if (!line_open())
        return;
    const std::span<PlacedGlyph> glyphs = std::span(page_.glyphs).subspan(line_.glyph_begin);
    if (line_.right_to_left) {
        restore_reading_order(glyphs,
                              std::u32string_view(page_.characters).substr(line_.character_begin));
    }
    LineRecord line{};
    line.glyph_begin = line_.glyph_begin;
    line.glyph_end = page_.glyphs.size();
    line.character_begin = line_.character_begin;
    line.character_end = page_.characters.size();
    line.direction_x = static_cast<float>(line_.direction_x);
    line.direction_y = static_cast<float>(line_.direction_y);
    set_box(line, glyphs, line_.direction_x, line_.direction_y, line_.top, line_.bottom);
    line.baseline = line_.baseline.v;
    line.size = line_.baseline.size;
    line.right_to_left = line_.right_to_left;
    line.in_annotation = line_.in_annotation;
    page_.records.push_back(line);
    empty_line();
}

// The line in progress has no glyph yet; its glyphs will follow the page's.
void LineBuilder::empty_line() {
    line_ = Line{};
    line_.glyph_begin = page_.glyphs.size();
    line_.character_begin = page_.characters.size();
}

PageLines& LineBuilder::finish_page() {
    finish_line();
    held_cover_.reset();
    return page_;
}

void LineBuilder::clear() {
    page_.clear();
    empty_line();
    held_cover_.reset();
}

PlacedGlyph LineBuilder::place(const Glyph& glyph, double size) const {
    const double dx = line_.direction_x;
    const double dy = line_.direction_y;
    // The normal points from the baseline towards the following lines.
    return PlacedGlyph{static_cast<float>(glyph.x * dx + glyph.y * dy),
                       static_cast<float>(glyph.y * dx - glyph.x * dy),
                       static_cast<float>(glyph.advance_x * dx + glyph.advance_y * dy),
                       static_cast<float>(size),
                       0,
                       0,
                       glyph.joins_next,
                       false};
}

std::u32string_view LineBuilder::characters(const PlacedGlyph& placed) const {
    return glyph_text(placed, std::u32string_view(page_.characters).substr(line_.character_begin));
}

}  // namespace quillmere
