// The reading order of a line with right-to-left text, a step of line building.
#pragma once

#include <span>
#include <string_view>

#include "conversion/pdf/page_lines.h"

namespace quillmere {

// Right-to-left text is usually drawn right to left, in reading order, and is left so.
// Some writers draw it left to right instead, in the order it shows on the page: then the
// line's glyphs are put in order from its right end, with numbers and Latin words inside it
// kept left to right. `characters` are the line's.
void restore_reading_order(std::span<PlacedGlyph> glyphs, std::u32string_view characters);

}  // namespace quillmere
