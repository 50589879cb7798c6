// Line layout: columns drawn across split into their columns.
#include "conversion/pdf/line_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/pdf/reading_rules.h"

namespace quillmere {
namespace {

using reading_rules::ColumnsDrawnAcross;
using reading_rules::Membership;
using reading_rules::Spacing;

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

}  // namespace

// Columns drawn across: consecutive lines, each the next down the page, that all have a
// gap wide enough for a gutter at one place, with prose on either side of it (words enough,
// and wide), are the lines of two (or more) columns drawn a baseline at a time. They are
// cut at the gutters, and each column's pieces are read before the next column's.
void lay_out_lines(PageLines& page) {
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
}

}  // namespace quillmere
