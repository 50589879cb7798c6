/*
 * Ends a page: its last line is closed, then the lines are laid out, ordered and written.
 */
#include "conversion/pdf/line_assembly.h"

#include <cstddef>
#include <vector>

#include "conversion/pdf/line_layout.h"
#include "conversion/pdf/page_order.h"

namespace quillmere {

std::string LineAssembler::finish() {
    PageLines& page = lines_.finish_page();
    lay_out_lines(page);
    const std::vector<std::size_t> order =
        page_order(page, page_height_,
                   [&](const LineRecord& line) { return text_.length(page, line); });
    std::string text = text_.write(page, order);
    // Must come last: `page` refers to the builder's own storage, emptied here.
    lines_.clear();
    return text;
}

}  // namespace quillmere
