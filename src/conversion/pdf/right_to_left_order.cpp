#include "conversion/pdf/right_to_left_order.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "conversion/pdf/character_classes.h"
#include "conversion/pdf/reading_rules.h"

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

bool is_left_to_right_or_digit(char32_t c) {
    return (is_letter(c) && !is_right_to_left(c)) || (c >= U'0' && c <= U'9');
}

bool has_left_to_right_or_digit(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(), is_left_to_right_or_digit);
}

// In a line now in right-to-left order, the runs that are not right to left (numbers, Latin
// words and what stands between their letters) go back to reading left to right. A run
// starts and ends with a letter or digit: punctuation and spaces at its edges stand between
// it and right-to-left text, and read with the line.
void keep_left_to_right_runs_in_order(std::span<PlacedGlyph> glyphs,
                                      std::u32string_view characters) {
    const auto strong = [&](std::size_t i) {
        return has_left_to_right_or_digit(glyph_text(glyphs[i], characters));
    };
    const std::size_t count = glyphs.size();
    std::size_t i = 0;
    while (i < count) {
        if (!strong(i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        std::size_t last_strong = i;
        while (end < count && !has_right_to_left(glyph_text(glyphs[end], characters))) {
            if (strong(end))
                last_strong = end;
            ++end;
        }
        std::reverse(glyphs.begin() + static_cast<std::ptrdiff_t>(i),
                     glyphs.begin() + static_cast<std::ptrdiff_t>(last_strong + 1));
        i = last_strong + 1;
    }
}

// In a line of left-to-right text now in the order it shows, left to right, each stretch of
// right-to-left text (from a right-to-left letter to the last one before the next Latin
// letter, with the spaces, punctuation and numbers between) reads from its right end, its
// numbers still left to right.
void reverse_right_to_left_stretches(std::span<PlacedGlyph> glyphs,
                                     std::u32string_view characters) {
    const std::size_t count = glyphs.size();
    const auto right_to_left = [&](std::size_t i) {
        return has_right_to_left(glyph_text(glyphs[i], characters));
    };
    const auto latin = [&](std::size_t i) {
        const std::u32string_view text = glyph_text(glyphs[i], characters);
        return std::any_of(text.begin(), text.end(),
                           [](char32_t c) { return is_letter(c) && !is_right_to_left(c); });
    };
    std::size_t i = 0;
    while (i < count) {
        if (!right_to_left(i)) {
            ++i;
            continue;
        }
        std::size_t last = i;
        for (std::size_t k = i + 1; k < count && !latin(k); ++k) {
            if (right_to_left(k))
                last = k;
        }
        const std::span<PlacedGlyph> stretch = glyphs.subspan(i, last + 1 - i);
        std::reverse(stretch.begin(), stretch.end());
        keep_left_to_right_runs_in_order(stretch, characters);
        i = last + 1;
    }
}

// Whether the line holds more letters of left-to-right scripts than of right-to-left ones.
bool mostly_left_to_right(std::span<const PlacedGlyph> glyphs, std::u32string_view characters) {
    std::size_t right_to_left = 0;
    std::size_t left_to_right = 0;
    for (const PlacedGlyph& glyph : glyphs) {
        for (const char32_t c : glyph_text(glyph, characters)) {
            if (is_right_to_left(c)) {
                ++right_to_left;
            } else if (is_letter(c)) {
                ++left_to_right;
            }
        }
    }
    return left_to_right > right_to_left;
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

// A run of a line as drawn: glyphs first .. end - 1 in drawing order, each drawn next to
// the one before it, and where the run stands along the baseline.
struct DrawnRun {
    std::size_t first;
    std::size_t end;
    double left;
    double right;
    int level;            // its embedding level in the bidirectional algorithm, -1 while neutral
    bool number = false;  // digits, and no letters
};

double glyph_left(const PlacedGlyph& glyph) {
    return std::min(glyph.u, glyph.u + static_cast<double>(glyph.advance));
}

double glyph_right(const PlacedGlyph& glyph) {
    return std::max(glyph.u, glyph.u + static_cast<double>(glyph.advance));
}

// Whether glyph i carries on the run of the glyph drawn before it: it stands beside it, or
// over it (a mark over its letter). Only letters and digits of left-to-right text lead on
// to their right: a full stop drawn on its own is a run of its own, even where the number
// drawn after it stands right beside it.
bool carries_run_on(const Run& run, std::size_t i) {
    const PlacedGlyph& previous = run.glyphs[i - 1];
    const PlacedGlyph& next = run.glyphs[i];
    const double reach = reading_rules::DrawnRuns::reach * std::max(previous.size, next.size);
    const double ahead = glyph_left(next) - glyph_right(previous);
    const double behind = glyph_left(previous) - glyph_right(next);
    if (std::max(ahead, behind) > reach)
        return false;
    const bool drawn_on_its_right =
        ahead >= -reach && glyph_right(next) > glyph_right(previous) + reach;
    if (!drawn_on_its_right)
        return true;  // behind the glyph before, or over it
    const std::u32string_view text = glyph_text(previous, run.characters);
    return std::any_of(text.begin(), text.end(), is_left_to_right_or_digit);
}

// The level of a run: 1 with right-to-left letters in it, `left_to_right` (0 or 2, by the
// line's direction) with other letters or digits, -1 (neutral) with neither; and whether
// it is a number.
void set_run_level(const Run& run, DrawnRun& drawn, int left_to_right) {
    drawn.level = -1;
    bool letters = false;
    for (std::size_t i = drawn.first; i < drawn.end; ++i) {
        const std::u32string_view text = glyph_text(run.glyphs[i], run.characters);
        if (has_right_to_left(text)) {
            drawn.level = 1;
            return;
        }
        if (std::any_of(text.begin(), text.end(), is_left_to_right_or_digit))
            drawn.level = left_to_right;
        letters = letters || std::any_of(text.begin(), text.end(), is_letter);
    }
    drawn.number = drawn.level >= 0 && !letters;
}

// The line split where the pen jumps, each run with its place and level. The line runs
// right to left (base level 1) unless it holds more letters of left-to-right scripts.
std::vector<DrawnRun> drawn_runs(const Run& run, int& base) {
    std::vector<DrawnRun> runs;
    std::size_t right_to_left = 0;
    std::size_t left_to_right = 0;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        const PlacedGlyph& glyph = run.glyphs[i];
        if (runs.empty() || !carries_run_on(run, i))
            runs.push_back({i, i, glyph_left(glyph), glyph_right(glyph), -1});
        DrawnRun& last = runs.back();
        last.end = i + 1;
        last.left = std::min(last.left, glyph_left(glyph));
        last.right = std::max(last.right, glyph_right(glyph));
        for (const char32_t c : glyph_text(glyph, run.characters)) {
            if (is_right_to_left(c)) {
                ++right_to_left;
            } else if (is_letter(c)) {
                ++left_to_right;
            }
        }
    }
    base = left_to_right > right_to_left ? 0 : 1;
    for (DrawnRun& drawn : runs)
        set_run_level(run, drawn, base == 1 ? 2 : 0);
    return runs;
}

// Neutral runs (spaces, punctuation) between two runs of the same direction take its
// level; others take the line's. In a right-to-left line numbers count as right to left
// here, as the bidirectional algorithm has them: the brackets of "(11)" between numbers
// read with the line.
void resolve_neutral_runs(std::vector<DrawnRun>& runs, int base) {
    const auto direction = [&](std::size_t k) {
        return runs[k].number && base == 1 ? 1 : runs[k].level;
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].level >= 0)
            continue;
        std::size_t end = i;
        while (end < runs.size() && runs[end].level < 0)
            ++end;
        const int before = i > 0 ? direction(i - 1) : base;
        const int after = end < runs.size() ? direction(end) : base;
        for (std::size_t k = i; k < end; ++k)
            runs[k].level = before == after ? before : base;
        i = end;
    }
}

// Runs in the order they show, left to right, become runs in reading order: every
// stretch of runs at a level or above it is reversed, for each odd level and the ones above.
void reverse_by_level(std::vector<DrawnRun>& runs, int base) {
    for (int level = base == 0 ? 1 : base; level <= base + 1; ++level) {
        std::size_t i = 0;
        while (i < runs.size()) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < runs.size() && runs[end].level >= level)
                ++end;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
}

// The glyphs of runs that read against the line's direction are placed mirrored within
// the stretch they cover, so that each glyph stands next to the one read before it and
// the gaps between them (the word spaces) are measured where they are read.
void mirror_runs_against_the_line(std::span<PlacedGlyph> glyphs, const std::vector<DrawnRun>& runs,
                                  int base) {
    std::size_t i = 0;
    while (i < runs.size()) {
        if (runs[i].level == base) {
            ++i;
            continue;
        }
        std::size_t end = i;
        double left = runs[i].left;
        double right = runs[i].right;
        for (; end < runs.size() && runs[end].level != base; ++end) {
            left = std::min(left, runs[end].left);
            right = std::max(right, runs[end].right);
        }
        for (std::size_t k = i; k < end; ++k) {
            for (std::size_t g = runs[k].first; g < runs[k].end; ++g)
                glyphs[g].u = left + right - glyphs[g].u - static_cast<double>(glyphs[g].advance);
        }
        i = end;
    }
}

// A line drawn as several runs, each in reading order, is read run after run in the order
// the bidirectional algorithm gives for where they stand. Drawn in reading order already,
// the line is left as it is.
void order_drawn_runs(const Run& run) {
    int base = 1;
    std::vector<DrawnRun> runs = drawn_runs(run, base);
    if (runs.size() < 2)
        return;
    std::stable_sort(runs.begin(), runs.end(),
                     [](const DrawnRun& a, const DrawnRun& b) { return a.left < b.left; });
    resolve_neutral_runs(runs, base);
    reverse_by_level(runs, base);
    bool in_drawing_order = true;
    for (std::size_t k = 1; k < runs.size(); ++k)
        in_drawing_order = in_drawing_order && runs[k].first == runs[k - 1].end;
    if (in_drawing_order)
        return;
    mirror_runs_against_the_line(run.glyphs, runs, base);
    std::vector<PlacedGlyph> ordered;
    ordered.reserve(run.glyphs.size());
    for (const DrawnRun& drawn : runs)
        ordered.insert(ordered.end(), run.glyphs.begin() + static_cast<std::ptrdiff_t>(drawn.first),
                       run.glyphs.begin() + static_cast<std::ptrdiff_t>(drawn.end));
    std::copy(ordered.begin(), ordered.end(), run.glyphs.begin());
}

// The glyphs of a line, or of one cell of a row, put in reading order.
void order_glyphs(std::span<PlacedGlyph> glyphs, std::u32string_view characters) {
    const Run run{glyphs, characters};
    if (!drawn_in_display_order(run)) {
        order_drawn_runs(run);
        return;
    }
    // By the middle of each glyph: a glyph of no width drawn where the glyph after it starts
    // (the alef of a lam-alef ligature that a font sets as two glyphs, lam and alef) stands
    // at that glyph's left, and is read after it.
    const auto middle = [](const PlacedGlyph& glyph) {
        return glyph.u + 0.5 * static_cast<double>(glyph.advance);
    };
    // A line of more Latin letters than right-to-left ones (a Latin sentence with an Arabic
    // phrase in it) reads from its left end, each right-to-left stretch from its right.
    if (mostly_left_to_right(glyphs, characters)) {
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [&](const PlacedGlyph& a, const PlacedGlyph& b) {
                             return middle(a) < middle(b);
                         });
        reverse_right_to_left_stretches(glyphs, characters);
        return;
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [&](const PlacedGlyph& a, const PlacedGlyph& b) {
        return middle(a) > middle(b);
    });
    keep_left_to_right_runs_in_order(glyphs, characters);
    move_leading_punctuation_to_the_end(run);
}

// Where the line's cells start, when it is a row of cells of both directions: pieces the
// pen jumped a cell's gap between, drawn one after the other, holding right-to-left text
// and left-to-right words (letters, and no right-to-left letter; a number standing apart
// reads as the bidirectional algorithm places it).
std::vector<std::size_t> cell_starts(std::span<const PlacedGlyph> glyphs,
                                     std::u32string_view characters) {
    std::vector<std::size_t> starts = {0};
    bool right_to_left = false;
    bool left_to_right = false;
    bool cell_right_to_left = false;
    bool cell_left_to_right = false;
    const auto close_cell = [&] {
        right_to_left = right_to_left || cell_right_to_left;
        left_to_right = left_to_right || (cell_left_to_right && !cell_right_to_left);
        cell_right_to_left = false;
        cell_left_to_right = false;
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (i > 0) {
            const PlacedGlyph& previous = glyphs[i - 1];
            const PlacedGlyph& next = glyphs[i];
            const double apart = std::max(glyph_left(next) - glyph_right(previous),
                                          glyph_left(previous) - glyph_right(next));
            if (apart >= reading_rules::DrawnRuns::cell_gap * std::max(previous.size, next.size)) {
                close_cell();
                starts.push_back(i);
            }
        }
        for (const char32_t c : glyph_text(glyphs[i], characters)) {
            if (is_right_to_left(c)) {
                cell_right_to_left = true;
            } else if (is_letter(c)) {
                cell_left_to_right = true;
            }
        }
    }
    close_cell();
    if (starts.size() < 2 || !right_to_left || !left_to_right)
        return {};
    // The cells stand apart along the line too, a cell's gap between each and the next (the
    // runs of one line drawn from the left stand side by side, only the pen jumps).
    struct Extent {
        double left;
        double right;
    };
    std::vector<Extent> extents;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : glyphs.size();
        Extent extent{INFINITY, -INFINITY};
        for (std::size_t i = starts[k]; i < end; ++i) {
            extent.left = std::min(extent.left, glyph_left(glyphs[i]));
            extent.right = std::max(extent.right, glyph_right(glyphs[i]));
        }
        extents.push_back(extent);
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.left < b.left; });
    double size = 0;
    for (const PlacedGlyph& glyph : glyphs)
        size = std::max(size, static_cast<double>(glyph.size));
    for (std::size_t k = 1; k < extents.size(); ++k) {
        if (extents[k].left - extents[k - 1].right < reading_rules::DrawnRuns::cell_gap * size)
            return {};
    }
    return starts;
}

}  // namespace

void restore_reading_order(std::span<PlacedGlyph> glyphs, std::u32string_view characters) {
    const std::vector<std::size_t> starts = cell_starts(glyphs, characters);
    if (starts.empty()) {
        order_glyphs(glyphs, characters);
        return;
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : glyphs.size();
        const std::span<PlacedGlyph> cell = glyphs.subspan(starts[k], end - starts[k]);
        if (std::any_of(cell.begin(), cell.end(), [&](const PlacedGlyph& glyph) {
                return has_right_to_left(glyph_text(glyph, characters));
            }))
            order_glyphs(cell, characters);
    }
}

}  // namespace quillmere
