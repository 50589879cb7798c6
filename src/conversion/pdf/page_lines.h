// What the stages of the line assembly hand on: a page's lines, each a record that keeps
// its run of glyphs, and the glyphs' characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// A glyph placed in the frame of its line: u along the baseline, v across it towards the
// lines that follow. Held small because a line may have millions: positions are placed at
// float precision and held as floats but for u, and the characters are the line's, apart.
// u is a double so that sums along the line (where a glyph ends, the gap after it) are not
// rounded to float again.
struct PlacedGlyph {
    double u;
    float v;
    float advance;  // along the baseline; negative when the pen moves backwards
    float size;
    std::uint32_t text_begin;   // in the line's characters
    std::uint32_t text_length;  // 0: no text, only the place it covers
    bool joins_next;
    bool is_accent;  // a spacing accent, not yet composed with a letter
};

// The characters a glyph of a line stands for.
inline std::u32string_view glyph_text(const PlacedGlyph& glyph,
                                      std::u32string_view line_characters) {
    return line_characters.substr(glyph.text_begin, glyph.text_length);
}

// A finished line: its run of glyphs in reading order, which way it runs, its box on the
// page (device space, y downwards), and its baseline, which writing its text measures from.
struct LineRecord {
    std::size_t glyph_begin;  // in the page's glyphs
    std::size_t glyph_end;
    std::size_t character_begin;  // in the page's characters
    std::size_t character_end;
    float direction_x;
    float direction_y;
    float left;
    float top;
    float right;
    float bottom;
    double baseline;     // v of the baseline in the line's frame
    double size;         // font size of the glyphs that set the baseline
    bool right_to_left;  // the line has right-to-left text
    bool in_annotation;  // drawn by an annotation (a form field's value)
};

// The glyphs of one line and the characters they stand for.
struct GlyphRun {
    std::span<const PlacedGlyph> glyphs;
    std::u32string_view characters;

    std::u32string_view text(const PlacedGlyph& glyph) const {
        return glyph_text(glyph, characters);
    }
};

// The gutter between two columns that were drawn across the page, a baseline at a time, and
// how far down the page it runs (device space, y downwards): lines beside it, wholly to its
// left, are read before those wholly to its right.
struct ColumnGutter {
    float from;
    float to;
    float top;
    float bottom;
};

// A page's lines: the finished lines' records, and the glyphs and characters of all its
// lines, one line after the other (the line in progress, if any, last); and the gutters of
// the columns drawn across it, which the line layout finds.
struct PageLines {
    std::vector<LineRecord> records;
    std::vector<PlacedGlyph> glyphs;
    std::u32string characters;
    std::vector<ColumnGutter> gutters;

    GlyphRun run(const LineRecord& line) const {
        return {std::span<const PlacedGlyph>(glyphs).subspan(line.glyph_begin,
                                                             line.glyph_end - line.glyph_begin),
                std::u32string_view(characters)
                    .substr(line.character_begin, line.character_end - line.character_begin)};
    }

    void clear() {
        records.clear();
        glyphs.clear();
        characters.clear();
        gutters.clear();
    }
};

}  // namespace quillmere
