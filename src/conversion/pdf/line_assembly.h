// The line assembly: turns a page's glyphs, as the PDF engine draws them, into the page's
// lines of text. Independent of the engine, so that tests drive it with glyphs made up for
// the purpose as well as through real PDFs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// One glyph as drawn, in device space with y growing downwards, in points.
struct Glyph {
    double x = 0;  // origin of the glyph on its baseline
    double y = 0;
    double advance_x = 0;  // how far the pen moves after the glyph
    double advance_y = 0;
    double direction_x = 1;  // unit vector along the baseline, in reading direction
    double direction_y = 0;
    double size = 0;  // font size as drawn
};

// Assembles a page's lines from its glyphs as they are drawn, holding only the line in
// progress. A line is a run of glyphs in drawing order on one baseline (which is the
// reading order for right-to-left text too). A gap wider than a fraction of the font size
// becomes one space; a glyph drawn again over itself (fake bold, shadows) is kept once;
// Latin ligature characters are spelled out.
class LineAssembler {
  public:
    // The next glyph in drawing order, with the characters it stands for (none: skipped).
    void add(const Glyph& glyph, std::u32string_view characters);

    // The page's text, lines separated by line feeds with none after the last; "" when no
    // glyph had characters. The assembler is then ready for the next page.
    std::string finish();

    // A glyph placed in the frame of its line: u along the baseline, v across it. Held
    // small (floats but for u, which grows along a line without bound; the characters
    // elsewhere) because a line may have millions.
    struct Placed {
        double u;
        float v;
        float advance;  // along the baseline; negative when the pen moves backwards
        float size;
        std::uint32_t text_begin;  // in line_characters_
        std::uint32_t text_length;
    };

  private:
    Placed place(const Glyph& glyph, double size) const;
    std::u32string_view characters(const Placed& placed) const;
    bool has_right_to_left(const Placed& placed) const;
    bool is_blank(const Placed& placed) const;
    bool is_sentence_punctuation(const Placed& placed) const;
    bool repeats_earlier_glyph(const Placed& placed, std::u32string_view text) const;
    bool jumps_back(const Placed& placed, std::u32string_view text) const;
    void append(Placed placed, std::u32string_view text);
    void restore_reading_order();
    bool drawn_in_display_order() const;
    void keep_left_to_right_runs_in_order();
    void move_leading_punctuation_to_the_end();
    double word_gap_threshold() const;
    void finish_line();

    std::vector<Placed> line_;
    std::u32string line_characters_;
    std::string text_;
    std::size_t lines_ = 0;
    double direction_x_ = 1;
    double direction_y_ = 0;
    double baseline_ = 0;
    double line_size_ = 0;
    bool line_has_right_to_left_ = false;
};

}  // namespace quillmere
