// The page-text model: what the reading stage hands to the writing stage. Both include this
// header; neither includes the other.
#pragma once

#include <string>
#include <vector>

namespace quillmere {

// One string per page of a PDF, in page order, each cleaned of control characters; lines
// within a page separated by line feeds and by nothing else. A page without text is "".
using PagesText = std::vector<std::string>;

}  // namespace quillmere
