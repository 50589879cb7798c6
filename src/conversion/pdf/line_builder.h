// Line building, the first stage of the line assembly: a page's glyphs, in drawing order,
// become its lines. Each glyph with text joins the line in progress or starts the next one
// (membership), is left out as a repeat (duplicates) or is composed with the glyph before it
// (accents); judge() asks these rules in their order, and a new rule on which glyphs make a
// line, or how, is asked there. A finished line is put in reading order and becomes a
// record that keeps its run of glyphs, its box and its direction.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "conversion/pdf/glyph.h"
#include "conversion/pdf/page_lines.h"

namespace quillmere {

class LineBuilder {
  public:
    // The next glyph in drawing order, with the characters it stands for. A glyph without
    // characters is no text, but inside right-to-left text it still covers its place (an
    // Arabic elongation drawn between letters, a ligature's part that the font's map leaves
    // out), also where it is drawn just before the letter that opens the text.
    void add(const Glyph& glyph, std::u32string_view text);

    // Finishes the line in progress: the page's lines are then all records, which the
    // line layout may rearrange before they are read.
    PageLines& finish_page();

    // Forgets the page's lines, for the next page.
    void clear();

  private:
    // Where the line's baseline stands across it (v), the font size of the glyphs that set
    // it, which is the line's size, and how far below its origin the glyph that set it
    // hangs, in ems (an accent's that opened the line, when its letter was composed with
    // it).
    struct Baseline {
        double v = 0;
        double size = 0;
        double descent = 0;
    };

    // The line in progress: its glyphs and characters are the last of the page's.
    struct Line {
        std::size_t glyph_begin = 0;
        std::size_t character_begin = 0;
        double direction_x = 1;
        double direction_y = 0;
        Baseline baseline;
        float top = 0;  // the line's extent across its baseline, in its frame
        float bottom = 0;
        bool right_to_left = false;
        bool in_annotation = false;
    };

    // A glyph with text offered to the line in progress, placed in the line's frame.
    struct Offer {
        const Glyph& glyph;
        std::u32string_view text;
        double size;  // the glyph's, never 0
        PlacedGlyph placed;
    };

    // What becomes of an offered glyph.
    enum class Verdict {
        new_line,      // it belongs to another line, which it starts
        repeat,        // it repeats a glyph of the line and is left out
        composes,      // it and the line's last glyph are an accent and its letter
        on_baseline,   // it joins the line on its baseline
        off_baseline,  // it joins the line, carrying its run on off the baseline
    };

    // An accent and the letter it stands over or under, the one drawn after the other.
    struct AccentPair {
        bool accent_first;
        char32_t letter;
        char32_t mark;  // the accent's combining mark
    };

    // Adds a glyph with text; false when it was left out as a repeat or composed with the
    // glyph before it.
    bool add_text(const Glyph& glyph, std::u32string_view text);
    Verdict judge(const Offer& offer) const;
    bool runs_along(const Glyph& glyph) const;
    bool stands_on_baseline(const Offer& offer) const;
    bool continues_run(const Offer& offer) const;
    bool goes_back_over_last(const Offer& offer) const;
    bool repeats_earlier_glyph(const Offer& offer) const;
    bool jumps_back(const Offer& offer) const;
    std::optional<AccentPair> accent_pair(const Offer& offer) const;

    void start_line(const Glyph& glyph, double size, std::u32string_view text);
    void extend(const Offer& offer, bool on_baseline);
    void compose_accent(const Offer& offer, const AccentPair& pair);
    void add_cover(const Glyph& glyph);
    void add_held_cover(const Glyph& cover);
    void append(const PlacedGlyph& placed, std::u32string_view text, double ascent,
                double descent);
    void set_baseline_by_size(const PlacedGlyph& placed, double descent);
    void finish_line();
    void empty_line();

    PlacedGlyph place(const Glyph& glyph, double size) const;
    bool line_open() const { return page_.glyphs.size() > line_.glyph_begin; }
    std::size_t glyph_count() const { return page_.glyphs.size() - line_.glyph_begin; }
    std::u32string_view characters(const PlacedGlyph& placed) const;

    PageLines page_;
    Line line_;
    // A glyph without text drawn where no right-to-left line was open to take it, kept
    // for the glyph drawn next.
    std::optional<Glyph> held_cover_;
};

}  // namespace quillmere
