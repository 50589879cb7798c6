#include "conversion/pdf/right_to_left_order.h"

#include <algorithm>
#include <cstddef>

#include "conversion/pdf/character_classes.h"

namespace quillmere {
namespace {

// The glyphs of a line being put in order, with the line's characters.
struct Run {
    std::span<PlacedGlyph> glyphs;
    std::u32string_view characters;

    bool has_right_to_left(std::size_t i) const {
        return quillmere::has_right_to_left(glyph_text(glyphs[i], characters));
    }
    bool is_blank(std::size_t i) const {
        return quillmere::is_blank(glyph_text(glyphs[i], characters));
    }
    bool is_sentence_punctuation(std::size_t i) const {
        const std::u32string_view text = glyph_text(glyphs[i], characters);
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
            return std::u32string_view(U".,;:!?\u2026").find(c) != std::u32string_view::npos;
        });
    }
};

// Whether the right-to-left letters of the line mostly follow each other left to right.
bool drawn_in_display_order(const Run& run) {
    std::size_t forward = 0;
    std::size_t backward = 0;
    for (std::size_t i = 1; i < run.glyphs.size(); ++i) {
        if (!run.has_right_to_left(i - 1) || !run.has_right_to_left(i))
            continue;
        (run.glyphs[i].u > run.glyphs[i - 1].u ? forward : backward) += 1;
    }
    return forward > backward;
}

// In a line now in right-to-left order, the runs that are not right to left (numbers, Latin
// words and the single spaces between them) go back to reading left to right.
void keep_left_to_right_runs_in_order(const Run& run) {
    const std::size_t count = run.glyphs.size();
    std::size_t i = 0;
    while (i < count) {
        if (run.has_right_to_left(i) || run.is_blank(i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < count && !run.has_right_to_left(end) &&
               (!run.is_blank(end) ||
                (end + 1 < count && !run.has_right_to_left(end + 1) && !run.is_blank(end + 1)))) {
            ++end;
        }
        std::reverse(run.glyphs.begin() + static_cast<std::ptrdiff_t>(i),
                     run.glyphs.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
}

// Sentence punctuation now at the front stood at the right edge of the page: it ends
// right-to-left text set in a left-to-right paragraph (as word processors lay out a Hebrew
// line in a Latin document), so it goes back to the end, right after the text.
void move_leading_punctuation_to_the_end(const Run& run) {
    const std::size_t count = run.glyphs.size();
    std::size_t leading = 0;
    while (leading < count && run.is_sentence_punctuation(leading))
        ++leading;
    if (leading == 0 || leading == count)
        return;
    std::rotate(run.glyphs.begin(), run.glyphs.begin() + static_cast<std::ptrdiff_t>(leading),
                run.glyphs.end());
    // Place it just before the last glyph in the line's right-to-left reading, so that no
    // gap (and no space) shows between them.
    for (std::size_t k = count - leading; k < count; ++k)
        run.glyphs[k].u = run.glyphs[k - 1].u - run.glyphs[k].advance;
}

}  // namespace

void restore_reading_order(std::span<PlacedGlyph> glyphs, std::u32string_view characters) {
    const Run run{glyphs, characters};
    if (!drawn_in_display_order(run))
        return;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.u > b.u; });
    keep_left_to_right_runs_in_order(run);
    move_leading_punctuation_to_the_end(run);
}

}  // namespace quillmere
