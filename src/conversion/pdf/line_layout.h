// Line layout, between line building and page order: the page's line records made the
// lines that stand on the page, where the drawing order made them otherwise. Two columns of
// prose drawn across the page, a line of the left column then the line of the right
// column beside it, are split into their columns (columns drawn across), which then follow
// each other as if drawn column by column. A rule that cuts or joins line records goes
// here; one that only moves whole lines goes to the page order.
#pragma once

#include "conversion/pdf/page_lines.h"

namespace quillmere {

// Rearranges the page's records (and their glyphs' characters, where a record is cut) as
// the page's lines stand.
void lay_out_lines(PageLines& page);

}  // namespace quillmere
