// The line assembly: turns a page's glyphs, as the PDF engine draws them, into the page's
// lines of text. Independent of the engine, so that tests drive it with glyphs made up for
// the purpose as well as through real PDFs. It works in three stages, each with its rules
// (whose thresholds are in reading_rules.h):
// - line building (line_builder.h): glyphs in drawing order become line records, each
//   keeping its run of glyphs, its box and its direction (membership, duplicates, accents,
//   and the reading order of right-to-left text);
// - page order (page_order.h): the order in which the page's lines are read
//   (cross-direction lines, running heads and feet);
// - text writing (text_writer.h): the lines' text in that order, written once at the end
//   (spacing, marks, ligatures, joining forms).
#pragma once

#include <string>
#include <string_view>

#include "conversion/pdf/glyph.h"
#include "conversion/pdf/line_builder.h"
#include "conversion/pdf/text_writer.h"

namespace quillmere {

class LineAssembler {
  public:
    // The next glyph in drawing order, with the characters it stands for. A glyph without
    // characters is no text, but inside right-to-left text it still covers its place (an
    // Arabic elongation drawn between letters).
    void add(const Glyph& glyph, std::u32string_view characters) { lines_.add(glyph, characters); }

    // The height of the pages drawn from now on, in the glyphs' units (device space, y
    // growing downwards from the page's top edge). Unknown (0) at first: running heads and
    // feet are then read where they were drawn.
    void set_page_height(double height) { page_height_ = height; }

    // The page's text, lines separated by line feeds with none after the last; "" when no
    // glyph had characters. The assembler is then ready for the next page.
    std::string finish();

  private:
    LineBuilder lines_;
    TextWriter text_;
    double page_height_ = 0;
};

}  // namespace quillmere
