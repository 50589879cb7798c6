// The reading order of a line with right-to-left text, a step of line building.
#pragma once

#include <span>
#include <string_view>

#include "conversion/pdf/page_lines.h"

namespace quillmere {

// Right-to-left text is usually drawn right to left, in reading order, and is left so.
// Some writers draw it left to right instead, in the order it shows on the page: then the
// line's glyphs are put in order from its right end, with numbers and Latin words inside it
// kept left to right. Others draw a line as several runs, each in reading order but the
// runs from the left: then the runs are read in the order the bidirectional algorithm
// gives for where they stand. A row of cells of both directions (a label beside its value)
// is read cell by cell in the order they were drawn. `characters` are the line's.
void restore_reading_order(std::span<PlacedGlyph> glyphs, std::u32string_view characters);

}  // namespace quillmere
