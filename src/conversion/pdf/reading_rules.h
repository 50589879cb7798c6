// The thresholds of the line assembly's reading rules, one group per rule. Lengths are in
// ems: of the line's text, or of the glyph where it is the larger of the two. The stage
// that applies a rule is named with it; a new threshold joins its rule's group.
#pragma once

#include <cstddef>

namespace quillmere::reading_rules {

// Which line a glyph belongs to (line building).
struct Membership {
    // Cosine between two baselines that still run together.
    static constexpr double same_direction = 0.985;
    // A glyph further off the line's baseline than this starts a new line, unless it
    // carries the line's run on:
    static constexpr double baseline_shift = 0.5;
    // it starts at most this far after the last glyph's end,
    static constexpr double run_reach = 1.0;
    // and covers at least this fraction of the line's height (of its own, if smaller).
    static constexpr double run_overlap = 0.5;
    // Left-to-right text that goes back along its baseline further than this starts a new
    // line.
    static constexpr double jump_back = 1.5;
};

// A glyph drawn again over the same glyph (fake bold, shadows) is kept once (line
// building).
struct Duplicates {
    // Distance, along and across the baseline, within which a glyph repeats the same one.
    static constexpr double offset = 0.12;
    // Only a glyph starting before this fraction of the last glyph's advance is looked at:
    // text that moves the pen on repeats nothing.
    static constexpr double before_last = 0.5;
    // How many of the line's last glyphs a repeat is looked for among.
    static constexpr std::size_t window = 256;
};

// A spacing accent drawn apart over or under a letter is composed with it (line building).
struct Accents {
    // The fraction of the accent's width that must stand over its letter.
    static constexpr double overlap = 0.5;
};

// Which gaps between the glyphs of a line are word spaces (text writing).
struct Spacing {
    // A wider gap between glyphs is a word space.
    static constexpr double word_gap = 0.12;
    // A wider gap between letters may be letter-spacing: a stretch of glyphs whose every
    // gap is wider is judged for it as one.
    static constexpr double tight_gap = 0.05;
    // A stretch shows letter-spacing with at least this many gaps between letters,
    static constexpr std::size_t letter_spaced_gaps = 4;
    // and its usual letter gap is this low quantile of them,
    static constexpr double letter_gap_quantile = 0.3;
    // which letter-spacing keeps under this across a whole line
    static constexpr double max_letter_gap = 0.3;
    // and under this for a phrase inside other text.
    static constexpr double max_phrase_letter_gap = 0.2;
    // Wider letter-spacing across a whole line (a spaced-out heading) is letter-spacing when
    // its words stand apart, by space glyphs or by gaps a word space wider than its usual
    // letter gap, and its other letter gaps are even: at least this share of them
    static constexpr double even_letter_gaps = 0.6;
    // lies within this of the usual letter gap. A line of one word spaced out (a heading,
    // no space glyph, no break) is letter-spacing with even gaps up to this, in ems (a
    // table's cells of a letter each stand wider apart):
    static constexpr double even_gap = 0.05;
    static constexpr double max_word_letter_gap = 0.45;
    // Space glyphs whose gap keeps at least this share of their width are a word space.
    static constexpr double space_kept = 0.8;
    // Inside an Arabic word, after a letter that joins no letter after it (alef, dal, reh,
    // waw and their kin), the font may set the next letter apart by more than a word gap
    // (Amiri kerns yeh 0.12 to 0.17 em away from reh and waw); a justified line may set a
    // compound's part after its hyphen apart by as much as it widens its word spaces. A gap
    // there is a word space only when it is at least this share of the line's usual word
    // space:
    static constexpr double piece_gap_share = 0.6;
    // the median of its other word spaces (across space glyphs, or gaps wider than the
    // word gap) when it has at least this many,
    static constexpr std::size_t usual_space_count = 3;
    // and otherwise this, in ems.
    static constexpr double usual_word_space = 0.3;
    // After a compound's hyphen, before a letter, a gap is a word space only when it is also
    // at most this much (in ems, half a space) narrower than the usual word space.
    static constexpr double compound_closer = 0.15;
};

// A note's mark (a footnote's number before its text) at the start of a line is a word of
// its own (text writing).
struct Marks {
    // It sits at least this far above the baseline,
    static constexpr double raised = 0.2;
    // and its size is at most this fraction of the line's.
    static constexpr double smaller = 0.85;
};

// A right-to-left line drawn as several runs, each in reading order but the runs in the
// order they show (as cairo draws a line split at punctuation and digits), is read run by
// run in the order the bidirectional algorithm gives the whole line (line building).
struct DrawnRuns {
    // A glyph drawn within this distance of the glyph drawn before it (or over it) carries
    // that glyph's run on; further away, it starts a run of its own.
    static constexpr double reach = 0.1;
    // A line whose pieces stand this far apart (in ems), one of them right-to-left text
    // and another left-to-right text, is a row of cells (a label beside its value): each
    // piece is put in order on its own, and the pieces are read in the order they were
    // drawn, which either direction of reading the row would agree with.
    static constexpr double cell_gap = 3;
};

// Text set along a path (a title on an arc) turns a little with every glyph, and line
// building ends a line wherever the turn adds up: lines drawn one after the other, each
// starting where the one before ends and turned from it by a step of the path, are one
// line (line layout).
struct TextOnAPath {
    // A line starts within this of where the line before ends, in ems,
    static constexpr double reach = 0.5;
    // and the cosine between their baselines is at least this.
    static constexpr double turn = 0.9;
};

// Two columns of prose drawn across the page, a baseline at a time, are cut into their
// columns (line layout).
struct ColumnsDrawnAcross {
    // A gap inside a line at least this wide may be a gutter between columns,
    static constexpr double gutter = 1.5;
    // when this many lines, each the next down the page, have one at the same place,
    static constexpr std::size_t lines = 3;
    // sharing at least this much of its width across all of them;
    static constexpr double shared_gutter = 0.5;
    // and the pieces of each column hold at least this many words on the average,
    static constexpr double words = 3;
    // and are this wide, on the average: table cells, short, are no such pieces.
    static constexpr double width = 8;
    // The next line down the page stands this far below, in ems,
    static constexpr double least_step = 0.5;
    static constexpr double most_step = 2.5;
    // and its size differs by at most this share.
    static constexpr double size_change = 0.2;
};

// Pieces of text drawn apart that stand on one baseline, and belong together, are one line
// (line layout).
struct PiecesOnOneBaseline {
    // Their baselines lie no further apart than this,
    static constexpr double baseline = 0.2;
    // and the smaller is at least this share of the larger.
    static constexpr double least_size_ratio = 0.75;
    // A piece stands in another's gap, or beside it, with this much to spare.
    static constexpr double slack = 0.2;
    // A line holds a row of cells when it has a gap as wide as a gutter, its widest gap is
    // at least this much wider than its narrowest (a justified line's are all alike), and
    // a line above or below has a gap at the same place.
    static constexpr double unlike_gaps = 0.3;
    // That line stands at most this far above or below it (rows apart by a cell's wrapped
    // lines).
    static constexpr double row_reach = 8;
};

// Text inside a chart is read as a chart is read: the title and the plot's text, then each
// axis with its label and its tick labels in the axis's order (page order).
struct ChartAxes {
    // A vertical axis has at least this many tick labels: numbers,
    static constexpr std::size_t least_ticks = 3;
    // of at most this many characters,
    static constexpr std::size_t longest_number = 12;
    // aligned at their right within this, in ems,
    static constexpr double alignment = 0.5;
    // whose places and values step evenly, within this share of the step.
    static constexpr double step_tolerance = 0.02;
    // Fewer than half of them have another line on their baseline (within this, in ems) to
    // their right, as a table's rows have.
    static constexpr double same_baseline = 0.2;
    // The chart's text stands right of its axis and from this far above its top to this far
    // below its foot, in ems (its title, its horizontal axis's labels).
    static constexpr double reach = 4;
};

// A line is read after the lines above it in its column, whatever order they were drawn
// in; lines side by side keep their drawing order (page order).
struct ReadingGeometry {
    // A line of the page's direction covers, down the page, its letters' body: from this far
    // above its baseline to this far below, in ems (its font's whole height is often far
    // more than its lines' distance).
    static constexpr double letters_above = 0.7;
    static constexpr double letters_below = 0.2;
    // A line stands above another when it starts higher and ends no more than this far
    // into it, in ems of the smaller line (ascenders and descenders of close-set lines),
    static constexpr double overlap_down = 0.25;
    // and the two share more than this much width, in ems: lines side by side share none.
    static constexpr double shared_width = 0.1;
    // A page of more lines than this is read as drawn (the rule weighs each pair of lines).
    static constexpr std::size_t most_lines = 3000;
};

// Lines running across the page's main direction are read where they stand (page order).
struct CrossDirectionLines {
    // Lines whose directions' cosine is at least this run the same way, as the glyphs of
    // one line do.
    static constexpr double same_direction = Membership::same_direction;
    // A line whose direction's cosine with the main direction is under this in magnitude
    // runs across it.
    static constexpr double across = 0.7;
};

// A running head or foot is read before or after the page's body, whatever order it was
// drawn in: the lines of the page's top or bottom margin band that stand apart from the
// rest by a clear gap across the whole page (page order).
struct RunningHeadsAndFeet {
    // The margin bands reach this fraction of the page's height in from its top and bottom
    // edges; a head or foot stands wholly inside one.
    static constexpr double band = 0.15;
    // The clear gap between a head or foot and the lines nearest it, across the page, is
    // at least this, in ems of the largest text on either side of it.
    static constexpr double gap = 1.2;
    // Only upright lines move: a line whose direction's cosine with the page's left to
    // right is at least this.
    static constexpr double upright = Membership::same_direction;
};

}  // namespace quillmere::reading_rules
