// Text writing, the last stage of the line assembly: a page's lines, in the page's order,
// become its text, written once. Between a line's glyphs, a gap wider than a word space is
// one space (spacing) and a note's mark at the start of the line is a word of its own
// (marks); Latin ligatures are spelled out and Arabic presentation forms written as the
// letters they show, no space follows an Arabic letter that joins the next, and the pieces
// of an Arabic word set apart by the font's kerning stay one word. A rule on what is
// written for a line's glyphs, or between them, goes here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "conversion/pdf/page_lines.h"

namespace quillmere {

class TextWriter {
  public:
    // The page's text: its lines in `order` (indices of its records), separated by line
    // feeds with none after the last.
    std::string write(const PageLines& page, std::span<const std::size_t> order);

    // The length of a line's text, in bytes.
    std::size_t length(const PageLines& page, const LineRecord& line);

  private:
    // A stretch of glyphs judged for letter-spacing: its gaps come before the glyphs up to
    // `end`.
    struct Stretch {
        std::size_t end;
        bool space_glyph_inside;  // a space glyph stands between two of its glyphs
    };
    // Space glyphs before glyph `end` (one with text, or the line's end), and whether they
    // are written.
    struct SpaceRun {
        std::size_t end;
        bool written;
    };

    void find_word_gaps(const GlyphRun& run, const LineRecord& line);
    void keep_word_pieces_together(const GlyphRun& run, const LineRecord& line);
    Stretch measure_stretch(const GlyphRun& run, std::size_t first, double line_size);
    std::optional<double> letter_spacing(const Stretch& stretch, bool whole_line, double line_size);
    bool words_stand_apart(const Stretch& stretch, double letter_gap, double line_size) const;
    SpaceRun space_run(const GlyphRun& run, std::size_t first, bool right_to_left) const;
    void write_line(const GlyphRun& run, const LineRecord& line, std::string& out);

    // Facts of a glyph's characters (a glyph without text is blank and has no other).
    enum : std::uint8_t {
        blank = 1,
        starts_with_letter = 2,
        ends_with_letter = 4,
        starts_with_space = 8,
        ends_with_space = 16,
        ends_with_hyphen = 32
    };

    std::vector<std::uint8_t> facts_;  // per glyph of the line
    std::vector<double> gaps_;         // per glyph of the line: the gap before it
    std::vector<float> thresholds_;  // per glyph of the line: the gap before it that is a space
    std::vector<float> letter_gaps_;
    std::vector<float> word_spaces_;
    std::string measured_;
};

}  // namespace quillmere
