// Our own line finding: turns a page's glyphs, as the PDF engine drew them, into the
// page's lines of text. Independent of the engine, so that it can be tested with
// glyphs made up in a test as well as with real PDFs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// One glyph as drawn, in device space with y growing downwards, in points.
struct Glyph {
    std::uint32_t text_begin = 0;   // the glyph's characters in PageGlyphs::text
    std::uint32_t text_length = 0;  // 0 when the glyph maps to no character
    double x = 0;                   // origin of the glyph on its baseline
    double y = 0;
    double advance_x = 0;  // how far the pen moves after the glyph
    double advance_y = 0;
    double direction_x = 1;  // unit vector along the baseline, in reading direction
    double direction_y = 0;
    double size = 0;  // font size as drawn
};

// A page's glyphs in content-stream order, with their characters in one buffer.
struct PageGlyphs {
    std::vector<Glyph> glyphs;
    std::u32string text;

    void add(const Glyph& glyph, std::u32string_view characters);
};

// The page's text: one line per baseline run of glyphs, in drawing order, separated by line
// feeds with none after the last line; "" when the page has no text. Inside a line, glyphs
// stay in drawing order (which is the logical order for right-to-left text too), a gap
// wider than a fraction of the font size becomes one space, and a glyph drawn again over
// itself (fake bold, shadows) is kept once. Latin ligature characters are spelled out.
std::string assemble_page_text(const PageGlyphs& page);

}  // namespace quillmere
