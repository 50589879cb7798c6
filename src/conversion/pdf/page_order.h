// Page order, the second stage of the line assembly: the order in which a page's finished
// lines are read. Lines are read as they were drawn, but where the page's lines run
// different ways, those across its main direction are read where they stand
// (cross-direction lines), and a running head or foot standing apart in the page's margin
// goes before or after the rest (running heads and feet). A rule that moves whole lines
// goes here.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "conversion/pdf/page_lines.h"

namespace quillmere {

// The length of a line's text, which weighs the ways a page's lines run.
using TextLength = std::function<std::size_t(const LineRecord&)>;

// The page's lines in reading order, as indices into its records. `page_height` is the
// page's height in the lines' units, 0 when it is not known (heads and feet then stay where
// they were drawn). `text_length` is asked only of pages whose lines run more than one way.
// The page's gutters are those of columns drawn across it (line_layout.h): the lines beside
// one, on its left, are read before those on its right.
std::vector<std::size_t> page_order(const PageLines& page, double page_height,
                                    const TextLength& text_length);

}  // namespace quillmere
