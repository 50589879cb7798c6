// Pages of text joined by form feeds, the page separator of the extraction comparison.
#pragma once

#include <string>
#include <vector>

namespace quillmere::tools {

inline std::string join_pages(const std::vector<std::string>& pages) {
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            out += '\f';
        out += pages[i];
    }
    return out;
}

}  // namespace quillmere::tools
