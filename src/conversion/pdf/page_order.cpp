#include "conversion/pdf/page_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>

#include "conversion/pdf/reading_rules.h"

namespace quillmere {
namespace {

using reading_rules::ChartAxes;
using reading_rules::CrossDirectionLines;
using reading_rules::Membership;
using reading_rules::ReadingGeometry;
using reading_rules::RunningHeadsAndFeet;

// The page's lines in the order they are read so far.
struct Sequence {
    std::span<const LineRecord> lines;
    const std::vector<std::size_t>& order;

    std::size_t size() const { return order.size(); }
    const LineRecord& operator[](std::size_t k) const { return lines[order[k]]; }
};

struct Direction {
    float x;
    float y;
    std::size_t weight;  // the length of the text of the lines that run this way
};

// The direction of the most text, when the page's lines run more than one way; pages
// whose lines all run one way, nearly all of them, have none.
std::optional<Direction> main_direction(const Sequence& lines, const TextLength& text_length) {
    std::vector<Direction> directions;
    std::vector<std::size_t> direction_of(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineRecord& line = lines[i];
        const auto found =
            std::find_if(directions.begin(), directions.end(), [&](const Direction& d) {
                return d.x * line.direction_x + d.y * line.direction_y >=
                       CrossDirectionLines::same_direction;
            });
        direction_of[i] = static_cast<std::size_t>(found - directions.begin());
        if (found == directions.end())
            directions.push_back({line.direction_x, line.direction_y, 0});
    }
    if (directions.size() < 2)
        return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i)
        directions[direction_of[i]].weight += text_length(lines[i]);
    return *std::max_element(
        directions.begin(), directions.end(),
        [](const Direction& a, const Direction& b) { return a.weight < b.weight; });
}

// Where lines stand in the main direction's frame: along its lines (u) and down the page
// (v).
struct Extent {
    double u_min;
    double u_max;
    double v_min;
    double v_max;

    bool is_beside(const Extent& other) const { return other.u_min < u_max && u_min < other.u_max; }
    bool overlaps_down_the_page(const Extent& other) const {
        return !(other.v_min > v_max || other.v_max < v_min);
    }
    void take_in(const Extent& other) {
        u_min = std::min(u_min, other.u_min);
        u_max = std::max(u_max, other.u_max);
        v_min = std::min(v_min, other.v_min);
        v_max = std::max(v_max, other.v_max);
    }
};

// The page seen along its main direction.
struct MainFrame {
    double dx;
    double dy;

    bool is_across(const LineRecord& line) const {
        return std::abs(line.direction_x * dx + line.direction_y * dy) <
               CrossDirectionLines::across;
    }

    Extent extent(const LineRecord& line) const {
        Extent e{INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (const float x : {line.left, line.right}) {
            for (const float y : {line.top, line.bottom}) {
                const double u = x * dx + y * dy;
                const double v = y * dx - x * dy;
                e.u_min = std::min(e.u_min, u);
                e.u_max = std::max(e.u_max, u);
                e.v_min = std::min(e.v_min, v);
                e.v_max = std::max(e.v_max, v);
            }
        }
        return e;
    }
};

// A block of lines across that follow each other and stand side by side: lines first to
// end - 1 of the sequence, read after the main line `slot` - 1 (with slot 0, before them
// all).
struct Block {
    std::size_t first;
    std::size_t end;
    std::size_t slot;
};

// Before the first main line beside the block that starts below its top; failing that,
// after the last main line beside it; with no line beside it, before the first line below.
std::size_t slot_of(const Extent& block, const std::vector<Extent>& main_extents) {
    const std::size_t count = main_extents.size();
    std::size_t slot = count;
    std::size_t after_beside = count + 1;
    std::size_t below = count;
    for (std::size_t k = count; k-- > 0;) {
        const Extent& e = main_extents[k];
        const bool starts_below = e.v_min > block.v_min;
        if (block.is_beside(e) && starts_below)
            slot = k;
        if (block.is_beside(e) && after_beside > count)
            after_beside = k + 1;
        if (starts_below)
            below = k;
    }
    if (slot == count)
        slot = after_beside <= count ? after_beside : below;
    return slot;
}

std::vector<Block> blocks_across(const Sequence& lines, const MainFrame& frame,
                                 const std::vector<Extent>& main_extents) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < lines.size();) {
        if (!frame.is_across(lines[i])) {
            ++i;
            continue;
        }
        Extent block = frame.extent(lines[i]);
        std::size_t end = i + 1;
        for (; end < lines.size() && frame.is_across(lines[end]); ++end) {
            const Extent e = frame.extent(lines[end]);
            if (!block.overlaps_down_the_page(e))
                break;
            block.take_in(e);
        }
        blocks.push_back({i, end, slot_of(block, main_extents)});
        i = end;
    }
    return blocks;
}

// The order read: the main lines in theirs, each block after the main line of its slot,
// the blocks of one slot in theirs.
std::vector<std::size_t> interleave(const std::vector<std::size_t>& order,
                                    const std::vector<std::size_t>& main_lines,
                                    std::vector<Block> blocks) {
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.slot < b.slot; });
    std::vector<std::size_t> read;
    read.reserve(order.size());
    auto block = blocks.begin();
    for (std::size_t slot = 0; slot <= main_lines.size(); ++slot) {
        if (slot > 0)
            read.push_back(order[main_lines[slot - 1]]);
        for (; block != blocks.end() && block->slot == slot; ++block) {
            for (std::size_t k = block->first; k < block->end; ++k)
                read.push_back(order[k]);
        }
    }
    return read;
}

// Cross-direction lines: where the page's lines run different ways, a block of lines
// running across the page's main direction (a rotated label or text box) is read where it
// stands: before the first line of the main direction that stands beside it and starts
// below its top, which in a single column is after the last line that starts above it; in
// columns, it is the block's own column that takes it. Lines of the main direction keep
// their order.
void place_cross_direction_lines(std::span<const LineRecord> records, const TextLength& text_length,
                                 std::vector<std::size_t>& order) {
    const Sequence lines{records, order};
    if (lines.size() < 2)
        return;
    const std::optional<Direction> main = main_direction(lines, text_length);
    if (!main)
        return;
    const MainFrame frame{main->x, main->y};
    std::vector<std::size_t> main_lines;  // their places in the sequence
    std::vector<Extent> main_extents;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!frame.is_across(lines[k])) {
            main_lines.push_back(k);
            main_extents.push_back(frame.extent(lines[k]));
        }
    }
    if (main_lines.empty() || main_lines.size() == lines.size())
        return;
    order = interleave(order, main_lines, blocks_across(lines, frame, main_extents));
}

// The lines that run the page's main direction, in the main frame, and where they stand in
// the sequence.
struct StandingLine {
    Extent extent;
    double size;
    std::size_t place;
};

// Whether `a` stands above `b` in one column: it starts higher, it ends no lower than a
// little into `b`, and the two share some width.
bool stands_above(const StandingLine& a, const StandingLine& b) {
    const double size = std::min(a.size, b.size);
    if (a.extent.v_min >= b.extent.v_min ||
        a.extent.v_max > b.extent.v_min + ReadingGeometry::overlap_down * size)
        return false;
    const double shared =
        std::min(a.extent.u_max, b.extent.u_max) - std::max(a.extent.u_min, b.extent.u_min);
    return shared > ReadingGeometry::shared_width * size;
}

// Lines where they stand: a line stands in the order after every line above it in its
// column (one that shares some of its width), and after the lines of the column left of
// it where columns were drawn across (a gutter); among the lines whose lines before are
// all read, the one drawn first comes first. So the drawing order stays wherever the page's
// geometry agrees with it, as it does for nearly every page, and a line drawn after lines
// that stand below it (a spreadsheet's wrapped cells, a paragraph drawn from its last line
// up, a running head drawn last) moves up to its place. Lines side by side (columns, table
// cells, labels) keep their drawing order.
// Whether `a` stands left of a gutter and `b` right of it, both beside it.
bool across_a_gutter(const LineRecord& a, const LineRecord& b,
                     std::span<const ColumnGutter> gutters) {
    return std::any_of(gutters.begin(), gutters.end(), [&](const ColumnGutter& gutter) {
        const auto beside = [&](const LineRecord& line) {
            return line.top >= gutter.top && line.bottom <= gutter.bottom;
        };
        const float middle = (gutter.from + gutter.to) / 2;
        return beside(a) && beside(b) && a.right <= middle && b.left >= middle;
    });
}

void place_lines_where_they_stand(std::span<const LineRecord> records, const MainFrame& frame,
                                  std::span<const ColumnGutter> gutters,
                                  std::vector<std::size_t>& order) {
    const Sequence lines{records, order};
    std::vector<StandingLine> standing;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LineRecord& line = lines[k];
        if (frame.is_across(line))
            continue;
        Extent extent = frame.extent(line);
        // Down the page a line of the page's direction covers the body of its letters, not
        // the font's whole height, which close-set lines overlap by far more.
        if (line.direction_x * frame.dx + line.direction_y * frame.dy >=
            Membership::same_direction) {
            extent.v_min = line.baseline - ReadingGeometry::letters_above * line.size;
            extent.v_max = line.baseline + ReadingGeometry::letters_below * line.size;
        }
        standing.push_back({extent, line.size, k});
    }
    const std::size_t count = standing.size();
    if (count < 2 || count > ReadingGeometry::most_lines)
        return;
    // How many lines above each one are still to be read, and which lines stand below it.
    std::vector<std::size_t> waiting(count, 0);
    std::vector<std::vector<std::size_t>> below(count);
    bool drawn_in_order = true;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            if (i == j)
                continue;
            if (!stands_above(standing[i], standing[j]) &&
                (gutters.empty() ||
                 !across_a_gutter(lines[standing[i].place], lines[standing[j].place], gutters)))
                continue;
            below[i].push_back(j);
            ++waiting[j];
            drawn_in_order = drawn_in_order && i < j;
        }
    }
    if (drawn_in_order)
        return;
    // The lines ready to be read, the first drawn first. Lines can wait on each other in a
    // ring (a gutter puts one line before another that stands below a line across the
    // columns, which stands above the first): then the first drawn of those left is read
    // next, as if nothing above it were still to be read.
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < count; ++i) {
        if (waiting[i] == 0)
            ready.push_back(i);
    }
    const auto later = [](std::size_t a, std::size_t b) { return a > b; };
    std::make_heap(ready.begin(), ready.end(), later);
    std::vector<std::size_t> read;
    read.reserve(count);
    std::vector<bool> taken(count, false);
    std::size_t first_left = 0;
    while (read.size() < count) {
        std::size_t next = 0;
        if (!ready.empty()) {
            std::pop_heap(ready.begin(), ready.end(), later);
            next = ready.back();
            ready.pop_back();
        } else {
            while (taken[first_left])
                ++first_left;
            next = first_left;
        }
        taken[next] = true;
        read.push_back(next);
        for (const std::size_t j : below[next]) {
            if (!taken[j] && --waiting[j] == 0) {
                ready.push_back(j);
                std::push_heap(ready.begin(), ready.end(), later);
            }
        }
    }
    // The main lines take their places in the sequence in their new order; lines across
    // keep theirs.
    std::vector<std::size_t> placed = order;
    for (std::size_t k = 0; k < count; ++k)
        placed[standing[k].place] = order[standing[read[k]].place];
    order = std::move(placed);
}

// The page's main direction, or the direction of its lines where they all run one way.
MainFrame main_frame(std::span<const LineRecord> records, const std::vector<std::size_t>& order,
                     const TextLength& text_length) {
    const Sequence lines{records, order};
    if (const std::optional<Direction> main = main_direction(lines, text_length))
        return {main->x, main->y};
    return {lines[0].direction_x, lines[0].direction_y};
}

// A line seen from one edge of the page, top or bottom: how far in from that edge it
// starts and ends.
struct FromEdge {
    double near;
    double far;
    double size;
    std::size_t place;  // in the sequence
};

// The places of the lines that stand apart in the margin band at one edge of the page:
// those nearer the edge than the first gap that runs clear across the page and is wide
// enough, or by any clear gap when none of the band's lines beyond it shares their width.
// None when no such gap is found before the band ends, or when one of those lines is not
// upright.
std::vector<std::size_t> apart_at_edge(std::vector<FromEdge> from_edge, const Sequence& lines,
                                       double page_height) {
    std::sort(from_edge.begin(), from_edge.end(),
              [](const FromEdge& a, const FromEdge& b) { return a.near < b.near; });
    const double band = RunningHeadsAndFeet::band * page_height;
    double reach = 0;  // how far in the lines nearer the edge go
    double size = 0;   // their largest text
    // Whether the lines nearer the edge than line k stand alone in the band: none of the
    // band's lines beyond them shares any of their width (a sheet's header in a corner, away
    // from the body and its first lines).
    const auto alone = [&](std::size_t k) {
        if (from_edge[k].near >= band)
            return false;  // nothing of the band beyond it to stand apart from
        for (std::size_t j = 0; j < k; ++j) {
            const LineRecord& near = lines[from_edge[j].place];
            for (std::size_t m = k; m < from_edge.size() && from_edge[m].near < band; ++m) {
                const LineRecord& other = lines[from_edge[m].place];
                if (other.left < near.right && near.left < other.right)
                    return false;
            }
        }
        return true;
    };
    for (std::size_t k = 0; k < from_edge.size(); ++k) {
        const FromEdge& line = from_edge[k];
        if (k > 0 && line.near > reach &&
            (line.near - reach >= RunningHeadsAndFeet::gap * std::max(size, line.size) ||
             alone(k))) {
            std::vector<std::size_t> places;
            for (std::size_t j = 0; j < k; ++j) {
                if (lines[from_edge[j].place].direction_x < RunningHeadsAndFeet::upright)
                    return {};
                places.push_back(from_edge[j].place);
            }
            return places;
        }
        reach = k == 0 ? line.far : std::max(reach, line.far);
        size = std::max(size, line.size);
        if (reach > band)
            return {};
    }
    return {};
}

// Running heads and feet: a line in the page's top margin band that stands apart from the
// rest by a clear gap across the page (any gap, where nothing of the band's rest stands under
// or over it) is read before them, one in the bottom band after
// them, whatever order they were drawn in (a page template or a browser's page-margin
// boxes drawn before or after the body). Only the lines nearest the edge move: a footnote
// above a page number stays in the body. The heads, the body and the feet each keep their
// order.
void place_running_heads_and_feet(std::span<const LineRecord> records, double page_height,
                                  std::vector<std::size_t>& order) {
    const Sequence lines{records, order};
    if (page_height <= 0 || lines.size() < 2)
        return;
    std::vector<FromEdge> from_top;
    std::vector<FromEdge> from_bottom;
    from_top.reserve(lines.size());
    from_bottom.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LineRecord& line = lines[k];
        from_top.push_back({line.top, line.bottom, line.size, k});
        from_bottom.push_back({page_height - line.bottom, page_height - line.top, line.size, k});
    }
    const std::vector<std::size_t> heads = apart_at_edge(std::move(from_top), lines, page_height);
    const std::vector<std::size_t> feet = apart_at_edge(std::move(from_bottom), lines, page_height);
    if (heads.empty() && feet.empty())
        return;
    enum Part : unsigned char { head, body, foot };
    std::vector<Part> part_of(lines.size(), body);
    for (const std::size_t k : heads)
        part_of[k] = head;
    for (const std::size_t k : feet)
        part_of[k] = foot;
    std::vector<std::size_t> read;
    read.reserve(order.size());
    for (const Part part : {head, body, foot}) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (part_of[k] == part)
                read.push_back(order[k]);
        }
    }
    order = std::move(read);
}

// The number a line of a chart's axis shows ("40", "-0.5", "1,000", "25%"), if it is one.
std::optional<double> number_shown(const PageLines& page, const LineRecord& line) {
    const std::u32string_view characters = page.run(line).characters;
    std::string digits;
    for (const char32_t c : characters) {
        if (c == U' ' || c == U',' || (c == U'%' && !digits.empty()))
            continue;
        if (c == 0x2212 || c == U'-') {
            if (!digits.empty())
                return std::nullopt;
            digits.push_back('-');
        } else if ((c >= U'0' && c <= U'9') || c == U'.') {
            digits.push_back(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty() || digits.size() > ChartAxes::longest_number)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size())
        return std::nullopt;
    return value;
}

// A chart's vertical axis: its tick labels, top to bottom, and its label across them.
struct ChartAxis {
    std::vector<std::size_t> ticks;  // places in the sequence, the top one first
    std::optional<std::size_t> label;
    float left;
    float right;
    float top;
    float bottom;
    double size;
};

// Whether the lines at these places are the tick labels of an axis: numbers in steps of one
// size, each standing the same distance below the one before, aligned at their right.
bool are_ticks(const std::vector<std::size_t>& places, const std::vector<double>& values,
               const Sequence& lines) {
    if (places.size() < ChartAxes::least_ticks)
        return false;
    const double value_step = values[0] - values[1];
    const double place_step = lines[places[1]].baseline - lines[places[0]].baseline;
    if (value_step <= 0 || place_step <= 0)
        return false;
    for (std::size_t k = 1; k < places.size(); ++k) {
        const double values_apart = values[k - 1] - values[k];
        const double apart = lines[places[k]].baseline - lines[places[k - 1]].baseline;
        if (std::abs(values_apart - value_step) > ChartAxes::step_tolerance * value_step ||
            std::abs(apart - place_step) > ChartAxes::step_tolerance * place_step)
            return false;
    }
    // A chart's tick labels stand alone on their baselines; a table's column of numbers
    // has its rows' other cells beside it.
    std::size_t beside = 0;
    for (const std::size_t k : places) {
        const LineRecord& tick = lines[k];
        for (std::size_t m = 0; m < lines.size(); ++m) {
            if (m != k && lines[m].left > tick.right &&
                std::abs(lines[m].baseline - tick.baseline) <=
                    ChartAxes::same_baseline * tick.size) {
                ++beside;
                break;
            }
        }
    }
    return beside * 2 < places.size();
}

// The vertical axis of a chart on the page, if it has one: at least three numbers that
// stand one below the other at even steps, aligned at their right, whose values fall at
// even steps too, as tick labels do (a table's column of numbers does not step so).
std::optional<ChartAxis> vertical_axis(const PageLines& page, const Sequence& lines,
                                       const MainFrame& frame) {
    struct Number {
        std::size_t place;
        double value;
    };
    std::vector<Number> numbers;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (frame.is_across(lines[k]) || lines[k].direction_x < reading_rules::Membership::same_direction)
            continue;
        if (const auto value = number_shown(page, lines[k]))
            numbers.push_back({k, *value});
    }
    if (numbers.size() < ChartAxes::least_ticks)
        return std::nullopt;
    // Columns of numbers by their right edges, each top to bottom.
    std::sort(numbers.begin(), numbers.end(), [&](const Number& a, const Number& b) {
        return lines[a.place].right < lines[b.place].right;
    });
    for (std::size_t first = 0; first < numbers.size();) {
        std::size_t end = first + 1;
        const double size = lines[numbers[first].place].size;
        while (end < numbers.size() && lines[numbers[end].place].right -
                                               lines[numbers[end - 1].place].right <=
                                           ChartAxes::alignment * size)
            ++end;
        std::vector<Number> column(numbers.begin() + static_cast<std::ptrdiff_t>(first),
                                   numbers.begin() + static_cast<std::ptrdiff_t>(end));
        std::sort(column.begin(), column.end(), [&](const Number& a, const Number& b) {
            return lines[a.place].baseline < lines[b.place].baseline;
        });
        std::vector<std::size_t> places;
        std::vector<double> values;
        for (const Number& number : column) {
            places.push_back(number.place);
            values.push_back(number.value);
        }
        if (are_ticks(places, values, lines)) {
            ChartAxis axis{places, std::nullopt, INFINITY, -INFINITY, INFINITY, -INFINITY, size};
            for (const std::size_t k : places) {
                axis.left = std::min(axis.left, lines[k].left);
                axis.right = std::max(axis.right, lines[k].right);
                axis.top = std::min(axis.top, lines[k].top);
                axis.bottom = std::max(axis.bottom, lines[k].bottom);
            }
            return axis;
        }
        first = end;
    }
    return std::nullopt;
}

// Charts: text inside a chart (a plot with a vertical axis of numbers) is read as one reads
// a chart, whatever order it was drawn in: the title and the plot's text (its legend, its
// notes) top to bottom and left to right; then the vertical axis's label and its tick labels
// in the axis's order, from the lowest; then what stands below the plot, the horizontal
// axis's tick labels and label, top to bottom. The rest of the page keeps its order, the
// chart's text taking the place of its first line.
void read_charts(const PageLines& page, const TextLength& text_length,
                 std::vector<std::size_t>& order) {
    const Sequence lines{page.records, order};
    if (lines.size() < ChartAxes::least_ticks)
        return;
    const MainFrame frame = main_frame(page.records, order, text_length);
    std::optional<ChartAxis> axis = vertical_axis(page, lines, frame);
    if (!axis)
        return;
    const double reach = ChartAxes::reach * axis->size;
    // The axis's label runs across the lines, left of the tick labels, beside them.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LineRecord& line = lines[k];
        if (frame.is_across(line) && line.right <= axis->left + axis->size &&
            line.bottom >= axis->top - reach && line.top <= axis->bottom + reach) {
            axis->label = k;
            break;
        }
    }
    std::vector<bool> on_axis(lines.size(), false);
    for (const std::size_t k : axis->ticks)
        on_axis[k] = true;
    if (axis->label)
        on_axis[*axis->label] = true;
    // The chart's other lines: right of the axis, from a little above its top to a little
    // below its foot.
    const double lowest = lines[axis->ticks.back()].baseline;
    std::vector<std::size_t> plot;
    std::vector<std::size_t> below;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LineRecord& line = lines[k];
        if (on_axis[k] || frame.is_across(line) || line.left < axis->left - reach ||
            line.top < axis->top - reach || line.bottom > axis->bottom + reach)
            continue;
        ((line.top + line.bottom) / 2 > lowest ? below : plot).push_back(k);
    }
    // Top to bottom, and lines side by side (sharing most of their height) left to right.
    const auto reading = [&](std::vector<std::size_t>& places) {
        std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
            return lines[a].top < lines[b].top;
        });
        for (std::size_t i = 0; i < places.size();) {
            std::size_t end = i + 1;
            while (end < places.size() &&
                   lines[places[end]].top < (lines[places[i]].top + lines[places[i]].bottom) / 2)
                ++end;
            std::stable_sort(places.begin() + static_cast<std::ptrdiff_t>(i),
                             places.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](std::size_t a, std::size_t b) { return lines[a].left < lines[b].left; });
            i = end;
        }
    };
    reading(plot);
    reading(below);
    std::vector<std::size_t> chart = plot;
    if (axis->label)
        chart.push_back(*axis->label);
    chart.insert(chart.end(), axis->ticks.rbegin(), axis->ticks.rend());
    chart.insert(chart.end(), below.begin(), below.end());
    std::vector<bool> in_chart(lines.size(), false);
    for (const std::size_t k : chart)
        in_chart[k] = true;
    std::vector<std::size_t> read;
    read.reserve(order.size());
    bool placed = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!in_chart[k]) {
            read.push_back(order[k]);
        } else if (!placed) {
            for (const std::size_t m : chart)
                read.push_back(order[m]);
            placed = true;
        }
    }
    order = std::move(read);
}

}  // namespace

// Lines are read as they were drawn, and then each rule of the page order moves some of
// them, in this order. A new rule is a step here, in its place among the others.
std::vector<std::size_t> page_order(const PageLines& page, double page_height,
                                    const TextLength& text_length) {
    const std::span<const LineRecord> lines = page.records;
    const std::span<const ColumnGutter> gutters = page.gutters;
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!lines.empty())
        place_lines_where_they_stand(lines, main_frame(lines, order, text_length), gutters, order);
    place_cross_direction_lines(lines, text_length, order);
    read_charts(page, text_length, order);
    place_running_heads_and_feet(lines, page_height, order);
    return order;
}

}  // namespace quillmere
