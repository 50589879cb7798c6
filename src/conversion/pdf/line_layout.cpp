// Line layout: text on a path made one line, columns drawn across split into their
// columns, pieces on one baseline joined.
#include "conversion/pdf/line_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "conversion/pdf/reading_rules.h"

namespace quillmere {
namespace {

using reading_rules::ColumnsDrawnAcross;
using reading_rules::Membership;
using reading_rules::PiecesOnOneBaseline;
using reading_rules::Spacing;
using reading_rules::TextOnAPath;

// Where along a line no glyph stands.
struct Interval {
    double from;
    double to;
};

// Records that may stand in columns drawn across: upright left-to-right lines.
bool may_be_cut(const LineRecord& line) {
    return !line.right_to_left && line.direction_x >= Membership::same_direction;
}

// The gaps inside a line at least as wide as a gutter: where its glyphs, in order along
// it, stop and start again.
std::vector<Interval> gutters_inside(const PageLines& page, const LineRecord& line) {
    const GlyphRun run = page.run(line);
    std::vector<Interval> gaps;
    double reach = run.glyphs.empty() ? 0 : run.glyphs.front().u;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        const PlacedGlyph& glyph = run.glyphs[i];
        if (i > 0 && glyph.u - reach >= ColumnsDrawnAcross::gutter * line.size)
            gaps.push_back({reach, glyph.u});
        reach = std::max({reach, glyph.u, glyph.u + glyph.advance});
    }
    return gaps;
}

// The gutters that every line so far has, narrowed to what they share, in order along the
// lines.
std::vector<Interval> shared_gutters(const std::vector<Interval>& gutters,
                                     const std::vector<Interval>& gaps, double size) {
    std::vector<Interval> shared;
    for (const Interval& gutter : gutters) {
        for (const Interval& gap : gaps) {
            const Interval both{std::max(gutter.from, gap.from), std::min(gutter.to, gap.to)};
            if (both.to - both.from >= ColumnsDrawnAcross::shared_gutter * size)
                shared.push_back(both);
        }
    }
    // A gap of the line may meet two gutters, or two of its gaps one: each place once.
    std::sort(shared.begin(), shared.end(),
              [](const Interval& a, const Interval& b) { return a.from < b.from; });
    std::vector<Interval> apart;
    for (const Interval& gutter : shared) {
        if (!apart.empty() && gutter.from <= apart.back().to)
            apart.back().to = std::max(apart.back().to, gutter.to);
        else
            apart.push_back(gutter);
    }
    return apart;
}

// Whether `next` is the line after `line` down the page, set in the same size.
bool follows(const LineRecord& line, const LineRecord& next) {
    const double step = next.baseline - line.baseline;
    const double size = std::max(line.size, next.size);
    return std::abs(next.size - line.size) <= ColumnsDrawnAcross::size_change * size &&
           step >= ColumnsDrawnAcross::least_step * size && step <= ColumnsDrawnAcross::most_step * size;
}

// A piece of a line: its glyphs from `begin` to `end`, in the line's run.
struct Piece {
    std::size_t begin;
    std::size_t end;
};

// The line's pieces between the gutters, which its gaps span.
std::vector<Piece> pieces_of(const GlyphRun& run, const std::vector<Interval>& gutters) {
    std::vector<Piece> pieces;
    std::size_t begin = 0;
    for (const Interval& gutter : gutters) {
        const double middle = (gutter.from + gutter.to) / 2;
        std::size_t end = begin;
        while (end < run.glyphs.size() && run.glyphs[end].u < middle)
            ++end;
        pieces.push_back({begin, end});
        begin = end;
    }
    pieces.push_back({begin, run.glyphs.size()});
    return pieces;
}

// How many words a piece holds, and how wide it is.
struct Measure {
    std::size_t words = 0;
    double width = 0;
};

Measure measure(const GlyphRun& run, const Piece& piece, double size) {
    Measure m;
    bool in_word = false;
    double reach = 0;
    for (std::size_t i = piece.begin; i < piece.end; ++i) {
        const PlacedGlyph& glyph = run.glyphs[i];
        const bool space = run.text(glyph) == U" ";
        const bool apart = i > piece.begin && glyph.u - reach > Spacing::word_gap * size;
        if (space || apart)
            in_word = false;
        if (!space && !in_word) {
            ++m.words;
            in_word = true;
        }
        reach = i == piece.begin ? glyph.u + glyph.advance
                                 : std::max(reach, static_cast<double>(glyph.u + glyph.advance));
    }
    if (piece.end > piece.begin)
        m.width = reach - run.glyphs[piece.begin].u;
    return m;
}

// Whether the lines, cut at the gutters, are columns of prose: each column's pieces hold
// words enough and are wide enough on the average, as table cells are not.
bool columns_of_prose(const PageLines& page, const std::vector<std::size_t>& lines,
                      const std::vector<Interval>& gutters) {
    std::vector<Measure> totals(gutters.size() + 1);
    double size = 0;
    for (const std::size_t k : lines) {
        const LineRecord& line = page.records[k];
        const GlyphRun run = page.run(line);
        const std::vector<Piece> pieces = pieces_of(run, gutters);
        for (std::size_t c = 0; c < pieces.size(); ++c) {
            if (pieces[c].end == pieces[c].begin)
                return false;
            const Measure m = measure(run, pieces[c], line.size);
            totals[c].words += m.words;
            totals[c].width += m.width;
        }
        size += line.size;
    }
    const double count = static_cast<double>(lines.size());
    size /= count;
    return std::all_of(totals.begin(), totals.end(), [&](const Measure& column) {
        return static_cast<double>(column.words) / count >= ColumnsDrawnAcross::words &&
               column.width / count >= ColumnsDrawnAcross::width * size;
    });
}

// The record of a piece of `line`: its glyphs, their characters from the piece's first,
// and its box across the piece's width.
LineRecord piece_record(PageLines& page, const LineRecord& line, const Piece& piece) {
    LineRecord record = line;
    record.glyph_begin = line.glyph_begin + piece.begin;
    record.glyph_end = line.glyph_begin + piece.end;
    const std::uint32_t shift = page.glyphs[record.glyph_begin].text_begin;
    record.character_begin = line.character_begin + shift;
    record.character_end = piece.end == line.glyph_end - line.glyph_begin
                               ? line.character_end
                               : line.character_begin + page.glyphs[record.glyph_end].text_begin;
    double left = page.glyphs[record.glyph_begin].u;
    double right = left;
    for (std::size_t g = record.glyph_begin; g < record.glyph_end; ++g) {
        PlacedGlyph& glyph = page.glyphs[g];
        left = std::min({left, glyph.u, glyph.u + glyph.advance});
        right = std::max({right, glyph.u, glyph.u + glyph.advance});
    }
    record.left = static_cast<float>(left);
    record.right = static_cast<float>(right);
    return record;
}

// The gutters of the lines cut, as far down the page as the lines beside them go.
void note_gutters(PageLines& page, const std::vector<std::size_t>& lines,
                  const std::vector<Interval>& gutters) {
    float top = INFINITY;
    float bottom = -INFINITY;
    for (const std::size_t k : lines) {
        top = std::min(top, page.records[k].top);
        bottom = std::max(bottom, page.records[k].bottom);
    }
    for (const Interval& gutter : gutters) {
        page.gutters.push_back(
            {static_cast<float>(gutter.from), static_cast<float>(gutter.to), top, bottom});
    }
}

// Cuts each of the lines at the gutters: the pieces of a column follow each other, the
// columns from left to right, in the records' place.
void cut_into_columns(PageLines& page, const std::vector<std::size_t>& lines,
                      const std::vector<Interval>& gutters, std::vector<LineRecord>& out) {
    note_gutters(page, lines, gutters);
    std::vector<std::vector<LineRecord>> columns(gutters.size() + 1);
    for (const std::size_t k : lines) {
        const LineRecord line = page.records[k];
        const std::vector<Piece> pieces = pieces_of(page.run(line), gutters);
        std::vector<LineRecord> cut;
        for (const Piece& piece : pieces)
            cut.push_back(piece_record(page, line, piece));
        // The characters of a piece are counted from its own first glyph's.
        for (std::size_t c = 1; c < cut.size(); ++c) {
            const std::uint32_t shift = page.glyphs[cut[c].glyph_begin].text_begin;
            for (std::size_t g = cut[c].glyph_begin; g < cut[c].glyph_end; ++g)
                page.glyphs[g].text_begin -= shift;
        }
        for (std::size_t c = 0; c < cut.size(); ++c)
            columns[c].push_back(cut[c]);
    }
    for (const auto& column : columns)
        out.insert(out.end(), column.begin(), column.end());
}

// A gutter runs up and down the page from its lines until a line stands across it (a title
// over the columns, a foot under them); a paragraph's end in one column, or a heading beside
// the other's text, does not stop it. Gutters at one place whose stretches meet are one.
void extend_gutters(PageLines& page) {
    for (ColumnGutter& gutter : page.gutters) {
        const float middle = (gutter.from + gutter.to) / 2;
        float above = -INFINITY;
        float below = INFINITY;
        for (const LineRecord& line : page.records) {
            if (!may_be_cut(line) || line.left >= middle || line.right <= middle)
                continue;
            if (line.bottom <= gutter.top)
                above = std::max(above, line.bottom);
            else if (line.top >= gutter.bottom)
                below = std::min(below, line.top);
        }
        gutter.top = above;
        gutter.bottom = below;
    }
    std::vector<ColumnGutter> merged;
    for (const ColumnGutter& gutter : page.gutters) {
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const ColumnGutter& g) {
            return g.from < gutter.to && gutter.from < g.to && g.top == gutter.top &&
                   g.bottom == gutter.bottom;
        });
        if (same == merged.end()) {
            merged.push_back(gutter);
        } else {
            same->from = std::max(same->from, gutter.from);
            same->to = std::min(same->to, gutter.to);
        }
    }
    page.gutters = std::move(merged);
}

// Pieces on one baseline: records drawn apart that stand on one baseline, in one line.
bool stands_upright(const LineRecord& line) {
    return line.direction_x >= Membership::same_direction;
}

bool on_one_baseline(const LineRecord& a, const LineRecord& b) {
    const double size = std::max(a.size, b.size);
    return std::abs(a.baseline - b.baseline) <= PiecesOnOneBaseline::baseline * size &&
           std::min(a.size, b.size) >= PiecesOnOneBaseline::least_size_ratio * size;
}

// The gaps between a line's words, in ems: between the end of one word and the start of
// the next, across space glyphs.
std::vector<double> word_gaps(const PageLines& page, const LineRecord& line) {
    const GlyphRun run = page.run(line);
    std::vector<double> gaps;
    std::optional<double> word_end;
    for (const PlacedGlyph& glyph : run.glyphs) {
        if (run.text(glyph) == U" ")
            continue;
        if (word_end && glyph.u - *word_end > Spacing::word_gap * line.size)
            gaps.push_back((glyph.u - *word_end) / line.size);
        word_end = std::max(word_end.value_or(glyph.u), static_cast<double>(glyph.u + glyph.advance));
    }
    return gaps;
}

// Whether a line holds a row of cells: a gap inside it as wide as a gutter, among gaps of
// other widths (a justified line's, however wide, are all alike), and a line above or
// below it, a few rows away at most, with a gap at the same place (a column of cells: a
// justified line's wide gaps fall anywhere).
bool holds_cells(const PageLines& page, std::size_t k) {
    const LineRecord& line = page.records[k];
    const std::vector<double> gaps = word_gaps(page, line);
    if (gaps.size() < 2)
        return false;
    const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
    if (*widest < ColumnsDrawnAcross::gutter ||
        *widest - *narrowest < PiecesOnOneBaseline::unlike_gaps)
        return false;
    const std::vector<Interval> wide = gutters_inside(page, line);
    for (std::size_t m = 0; m < page.records.size(); ++m) {
        const LineRecord& other = page.records[m];
        const double size = std::max(line.size, other.size);
        if (m == k || !stands_upright(other) ||
            std::abs(other.baseline - line.baseline) > PiecesOnOneBaseline::row_reach * size ||
            std::abs(other.size - line.size) > ColumnsDrawnAcross::size_change * size)
            continue;
        if (!shared_gutters(wide, gutters_inside(page, other), line.size).empty())
            return true;
    }
    return false;
}

// Whether `inner` stands in one of the gaps of `outer`, as a cell drawn apart from its row.
bool stands_in_a_gap(const PageLines& page, const LineRecord& outer, const LineRecord& inner) {
    const double slack = PiecesOnOneBaseline::slack * outer.size;
    for (const Interval& gap : gutters_inside(page, outer)) {
        if (inner.left >= gap.from - slack && inner.right <= gap.to + slack)
            return true;
    }
    return false;
}

// Whether a line is prose wide enough for a column of its own: words enough, and wide.
bool column_prose(const PageLines& page, const LineRecord& line) {
    const GlyphRun run = page.run(line);
    const Measure m = measure(run, {0, run.glyphs.size()}, line.size);
    return static_cast<double>(m.words) >= ColumnsDrawnAcross::words &&
           m.width >= ColumnsDrawnAcross::width * line.size;
}

// Whether `later`, drawn after `earlier` on its baseline, belongs in one line with it: it
// stands in one of its gaps (a cell drawn after its row), or before it (a line's pieces
// drawn right to left, a list's number drawn after its item), unless both are prose of
// columns apart; it is a form field's value, or the label of one; or it stands after a row
// of cells (a cell whose text wraps, drawn after the others).
bool belong_together(const PageLines& page, std::size_t earlier_index, std::size_t later_index) {
    const LineRecord& earlier = page.records[earlier_index];
    const LineRecord& later = page.records[later_index];
    const double size = std::max(earlier.size, later.size);
    const double slack = PiecesOnOneBaseline::slack * size;
    if (stands_in_a_gap(page, earlier, later) || stands_in_a_gap(page, later, earlier))
        return true;
    const bool before = later.right <= earlier.left + slack;
    const bool after = later.left >= earlier.right - slack;
    if (!before && !after)
        return false;  // text over text
    const double gap = before ? earlier.left - later.right : later.left - earlier.right;
    if (earlier.in_annotation || later.in_annotation)
        return true;
    if (before)
        return gap < ColumnsDrawnAcross::gutter * size || !column_prose(page, earlier) ||
               !column_prose(page, later);
    return holds_cells(page, earlier_index);
}

// The record of the pieces' glyphs in one run, in order along the line: each piece in the
// gap of another where it stands in one, or before or after it. Their glyphs and
// characters are copied to the end of the page's.
LineRecord joined(PageLines& page, std::vector<std::size_t> pieces) {
    std::sort(pieces.begin(), pieces.end(), [&](std::size_t a, std::size_t b) {
        return page.records[a].left < page.records[b].left;
    });
    // The glyphs in order: those of the pieces, each placed by where it starts.
    struct Placed {
        std::size_t record;
        std::size_t glyph;
    };
    std::vector<Placed> glyphs;
    for (const std::size_t k : pieces) {
        const LineRecord& piece = page.records[k];
        std::vector<Placed> run;
        for (std::size_t g = piece.glyph_begin; g < piece.glyph_end; ++g)
            run.push_back({k, g});
        if (run.empty())
            continue;
        const double start = page.glyphs[run.front().glyph].u;
        auto at = std::find_if(glyphs.begin(), glyphs.end(), [&](const Placed& placed) {
            return page.glyphs[placed.glyph].u > start;
        });
        glyphs.insert(at, run.begin(), run.end());
    }
    LineRecord line = page.records[pieces.front()];
    line.glyph_begin = page.glyphs.size();
    line.character_begin = page.characters.size();
    for (const Placed& placed : glyphs) {
        PlacedGlyph glyph = page.glyphs[placed.glyph];
        const LineRecord& piece = page.records[placed.record];
        const std::u32string text(glyph_text(
            glyph, std::u32string_view(page.characters)
                       .substr(piece.character_begin, piece.character_end - piece.character_begin)));
        glyph.text_begin = static_cast<std::uint32_t>(page.characters.size() - line.character_begin);
        page.characters += text;
        page.glyphs.push_back(glyph);
    }
    line.glyph_end = page.glyphs.size();
    line.character_end = page.characters.size();
    for (const std::size_t k : pieces) {
        const LineRecord& piece = page.records[k];
        line.left = std::min(line.left, piece.left);
        line.top = std::min(line.top, piece.top);
        line.right = std::max(line.right, piece.right);
        line.bottom = std::max(line.bottom, piece.bottom);
        line.in_annotation = line.in_annotation && piece.in_annotation;
        if (piece.size > line.size) {
            line.size = piece.size;
            line.baseline = piece.baseline;
        }
    }
    return line;
}

// A cell whose text wraps, drawn after its row: the lines that follow its first one (joined
// to the row) down the page, drawn after it and starting where it starts, are the cell's
// too, and stand across the row's width, so that the rows below come after them.
void widen_continuations(PageLines& page, const std::vector<std::vector<std::size_t>>& members) {
    std::vector<bool> joined_piece(page.records.size(), false);
    for (const auto& group : members) {
        if (group.size() > 1) {
            for (const std::size_t k : group)
                joined_piece[k] = true;
        }
    }
    for (const auto& group : members) {
        if (group.size() < 2)
            continue;
        float left = INFINITY;
        float right = -INFINITY;
        for (const std::size_t k : group) {
            left = std::min(left, page.records[k].left);
            right = std::max(right, page.records[k].right);
        }
        for (std::size_t m = 1; m < group.size(); ++m) {
            const std::size_t cell = group[m];
            if (page.records[cell].left <= page.records[group.front()].left)
                continue;  // a piece before its line, not a cell after its row
            std::size_t previous = cell;
            for (std::size_t next = cell + 1; next < page.records.size() && !joined_piece[next];
                 ++next) {
                LineRecord& line = page.records[next];
                if (!stands_upright(line) || !follows(page.records[previous], line) ||
                    std::abs(line.left - page.records[cell].left) >
                        PiecesOnOneBaseline::slack * line.size)
                    break;
                line.left = std::min(line.left, left);
                line.right = std::max(line.right, right);
                previous = next;
            }
        }
    }
}

// Pieces on one baseline: records of upright left-to-right text on one baseline, drawn
// apart, that belong together are joined into one line, where the first of them was drawn.
// Pieces of right-to-left text stay apart, but stand in the order they show, from the left.
void join_pieces_on_one_baseline(PageLines& page) {
    const std::size_t count = page.records.size();
    std::vector<std::size_t> by_baseline;
    for (std::size_t k = 0; k < count; ++k) {
        if (stands_upright(page.records[k]))
            by_baseline.push_back(k);
    }
    if (by_baseline.size() < 2)
        return;
    std::stable_sort(by_baseline.begin(), by_baseline.end(), [&](std::size_t a, std::size_t b) {
        return page.records[a].baseline < page.records[b].baseline;
    });
    // Which records join which: each group names its first drawn record.
    std::vector<std::size_t> group_of(count);
    for (std::size_t k = 0; k < count; ++k)
        group_of[k] = k;
    const auto find = [&](std::size_t k) {
        while (group_of[k] != k)
            k = group_of[k] = group_of[group_of[k]];
        return k;
    };
    bool any = false;
    for (std::size_t i = 0; i < by_baseline.size(); ++i) {
        for (std::size_t j = i + 1; j < by_baseline.size(); ++j) {
            const LineRecord& a = page.records[by_baseline[i]];
            const LineRecord& b = page.records[by_baseline[j]];
            if (b.baseline - a.baseline > PiecesOnOneBaseline::baseline * std::max(a.size, b.size))
                break;
            if (!on_one_baseline(a, b))
                continue;
            const std::size_t earlier = std::min(by_baseline[i], by_baseline[j]);
            const std::size_t later = std::max(by_baseline[i], by_baseline[j]);
            if (!belong_together(page, earlier, later))
                continue;
            const std::size_t x = find(earlier);
            const std::size_t y = find(later);
            if (x != y) {
                group_of[std::max(x, y)] = std::min(x, y);
                any = true;
            }
        }
    }
    if (!any)
        return;
    std::vector<std::vector<std::size_t>> members(count);
    for (std::size_t k = 0; k < count; ++k)
        members[find(k)].push_back(k);
    widen_continuations(page, members);
    std::vector<LineRecord> laid_out;
    laid_out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::vector<std::size_t>& group = members[k];
        if (group.empty())
            continue;  // joined into an earlier one
        if (group.size() == 1) {
            laid_out.push_back(page.records[k]);
            continue;
        }
        const bool right_to_left = std::any_of(group.begin(), group.end(), [&](std::size_t m) {
            return page.records[m].right_to_left;
        });
        if (!right_to_left) {
            laid_out.push_back(joined(page, group));
            continue;
        }
        std::vector<std::size_t> shown = group;
        std::sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
            return page.records[a].left < page.records[b].left;
        });
        for (const std::size_t m : shown)
            laid_out.push_back(page.records[m]);
    }
    page.records = std::move(laid_out);
}

// Text on a path: where a glyph of a line stands on the page, and where the pen is after it.
struct Point {
    double x;
    double y;
};

Point page_point(const LineRecord& line, double u, double v) {
    return {u * line.direction_x - v * line.direction_y, u * line.direction_y + v * line.direction_x};
}

// Whether `next`, drawn right after `line`, carries its path on: it starts where the line
// ends, turned from it by a step of the path (more than lines of one direction differ).
bool carries_path_on(const PageLines& page, const LineRecord& line, const LineRecord& next) {
    if (line.right_to_left || next.right_to_left || line.in_annotation != next.in_annotation ||
        line.glyph_end != next.glyph_begin || line.character_end != next.character_begin ||
        line.glyph_begin == line.glyph_end || next.glyph_begin == next.glyph_end)
        return false;
    const double cosine =
        line.direction_x * next.direction_x + line.direction_y * next.direction_y;
    if (cosine >= Membership::same_direction || cosine < TextOnAPath::turn)
        return false;
    const PlacedGlyph& last = page.glyphs[line.glyph_end - 1];
    const PlacedGlyph& first = page.glyphs[next.glyph_begin];
    const Point end = page_point(line, last.u + static_cast<double>(last.advance), last.v);
    const Point start = page_point(next, first.u, first.v);
    return std::hypot(start.x - end.x, start.y - end.y) <=
           TextOnAPath::reach * std::max(line.size, next.size);
}

// The lines of one path as one line, straightened out along the chord from its first glyph
// to its last one's end: each glyph stands as far along it as the path has run up to it,
// all on one baseline; the box is the one the pieces cover on the page.
LineRecord along_the_path(PageLines& page, std::span<const LineRecord> pieces) {
    LineRecord line = pieces.front();
    const LineRecord& tail = pieces.back();
    const PlacedGlyph& first = page.glyphs[line.glyph_begin];
    const PlacedGlyph& last = page.glyphs[tail.glyph_end - 1];
    const Point from = page_point(line, first.u, first.v);
    const Point to = page_point(tail, last.u + static_cast<double>(last.advance), last.v);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    if (length <= 0)
        return line;
    line.direction_x = static_cast<float>((to.x - from.x) / length);
    line.direction_y = static_cast<float>((to.y - from.y) / length);
    const double baseline = from.y * line.direction_x - from.x * line.direction_y;
    double along = from.x * line.direction_x + from.y * line.direction_y;
    std::optional<Point> before;
    Point heading{};  // the direction of the piece the glyph before stands in
    for (const LineRecord& piece : pieces) {
        for (std::size_t g = piece.glyph_begin; g < piece.glyph_end; ++g) {
            PlacedGlyph& glyph = page.glyphs[g];
            const Point at = page_point(piece, glyph.u, glyph.v);
            if (before)
                along += (at.x - before->x) * heading.x + (at.y - before->y) * heading.y;
            before = at;
            heading = {piece.direction_x, piece.direction_y};
            glyph.text_begin += static_cast<std::uint32_t>(piece.character_begin - line.character_begin);
            glyph.u = along;
            glyph.v = static_cast<float>(baseline);
        }
        line.left = std::min(line.left, piece.left);
        line.top = std::min(line.top, piece.top);
        line.right = std::max(line.right, piece.right);
        line.bottom = std::max(line.bottom, piece.bottom);
        line.size = std::max(line.size, piece.size);
    }
    line.glyph_end = tail.glyph_end;
    line.character_end = tail.character_end;
    line.baseline = baseline;
    return line;
}

void join_text_on_a_path(PageLines& page) {
    const std::span<const LineRecord> records = page.records;
    std::vector<LineRecord> laid_out;
    bool any = false;
    for (std::size_t k = 0; k < records.size();) {
        std::size_t end = k + 1;
        while (end < records.size() && carries_path_on(page, records[end - 1], records[end]))
            ++end;
        if (end - k > 1) {
            laid_out.push_back(along_the_path(page, records.subspan(k, end - k)));
            any = true;
        } else {
            laid_out.push_back(records[k]);
        }
        k = end;
    }
    if (any)
        page.records = std::move(laid_out);
}

}  // namespace

// Columns drawn across: consecutive lines, each the next down the page, that all have a
// gap wide enough for a gutter at one place, with prose on either side of it (words enough,
// and wide), are the lines of two (or more) columns drawn a baseline at a time. They are
// cut at the gutters, and each column's pieces are read before the next column's.
void lay_out_lines(PageLines& page) {
    join_text_on_a_path(page);
    std::vector<LineRecord> laid_out;
    laid_out.reserve(page.records.size());
    std::vector<std::size_t> group;
    std::vector<Interval> gutters;
    const auto close_group = [&] {
        if (group.size() >= ColumnsDrawnAcross::lines && !gutters.empty() &&
            columns_of_prose(page, group, gutters)) {
            cut_into_columns(page, group, gutters, laid_out);
        } else {
            for (const std::size_t k : group)
                laid_out.push_back(page.records[k]);
        }
        group.clear();
        gutters.clear();
    };
    for (std::size_t k = 0; k < page.records.size(); ++k) {
        const LineRecord& line = page.records[k];
        if (!may_be_cut(line)) {
            close_group();
            laid_out.push_back(line);
            continue;
        }
        const std::vector<Interval> gaps = gutters_inside(page, line);
        if (!group.empty() && follows(page.records[group.back()], line)) {
            std::vector<Interval> shared = shared_gutters(gutters, gaps, line.size);
            if (!shared.empty()) {
                group.push_back(k);
                gutters = std::move(shared);
                continue;
            }
        }
        close_group();
        group.push_back(k);
        gutters = gaps;
    }
    close_group();
    page.records = std::move(laid_out);
    extend_gutters(page);
    join_pieces_on_one_baseline(page);
}

}  // namespace quillmere
