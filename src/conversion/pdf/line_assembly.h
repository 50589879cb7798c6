// The line assembly: turns a page's glyphs, as the PDF engine draws them, into the page's
// lines of text. Independent of the engine, so that tests drive it with glyphs made up for
// the purpose as well as through real PDFs.
#pragma once

#include <cstddef>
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
    // How far the glyph's font reaches above and below the baseline, in ems.
    double ascent = 0.8;
    double descent = 0.2;
    // The glyph's shaped form joins the letter after it (an Arabic initial or medial form,
    // as its name in the font tells).
    bool joins_next = false;
};

// Assembles a page's lines from its glyphs as they are drawn, holding the glyphs of the
// line in progress and the finished lines' text. A line is a run of glyphs in drawing
// order on one baseline (which is the reading order for right-to-left text too). A gap
// wider than a fraction of the font size becomes one space; a glyph drawn again over
// itself (fake bold, shadows) is kept once; Latin ligature characters are spelled out; a
// spacing accent drawn over or under a letter is composed with it. Lines that run across
// the page's main direction are placed among the others by their top.
class LineAssembler {
  public:
    // The next glyph in drawing order, with the characters it stands for. A glyph without
    // characters is no text, but inside right-to-left text it still covers its place (an
    // Arabic elongation drawn between letters).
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
        std::uint32_t text_begin;   // in line_characters_
        std::uint32_t text_length;  // 0: no text, only the place it covers
        bool joins_next;
        bool is_accent;  // a spacing accent, not yet composed with a letter
    };

    // A finished line: where its text is in the page's text, which way it runs, and its
    // box on the page (device space, y downwards).
    struct LineRecord {
        std::size_t begin;
        std::size_t end;
        float direction_x;
        float direction_y;
        float left;
        float top;
        float right;
        float bottom;
    };

  private:
    Placed place(const Glyph& glyph, double size) const;
    bool continues_run(const Placed& placed, const Glyph& glyph) const;
    bool compose_accent(const Placed& placed, std::u32string_view text);
    void add_cover(const Glyph& glyph);
    std::u32string_view characters(const Placed& placed) const;
    bool has_right_to_left(const Placed& placed) const;
    bool is_blank(const Placed& placed) const;
    bool is_sentence_punctuation(const Placed& placed) const;
    bool repeats_earlier_glyph(const Placed& placed, std::u32string_view text) const;
    bool jumps_back(const Placed& placed, std::u32string_view text) const;
    void append(Placed placed, std::u32string_view text, double ascent, double descent,
                bool sets_baseline = true);
    void restore_reading_order();
    bool drawn_in_display_order() const;
    void keep_left_to_right_runs_in_order();
    void move_leading_punctuation_to_the_end();
    void word_gap_thresholds();
    bool is_raised_mark(const Placed& placed) const;
    void write_line();
    void finish_line();
    void place_cross_lines();

    std::vector<Placed> line_;
    std::u32string line_characters_;
    std::vector<float> thresholds_;  // per glyph: the gap before it that makes a space
    std::vector<float> letter_gaps_;
    std::string text_;
    std::vector<LineRecord> records_;
    std::size_t lines_ = 0;
    double direction_x_ = 1;
    double direction_y_ = 0;
    double baseline_ = 0;
    double line_size_ = 0;
    double baseline_descent_ = 0;  // of the glyph that set the baseline
    float line_top_ = 0;           // the line's extent across its baseline, in its frame
    float line_bottom_ = 0;
    bool line_has_right_to_left_ = false;
};

}  // namespace quillmere
