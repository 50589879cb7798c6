// The install folder and the folders above it that the installer created.
#include "folders.h"

namespace quillmere::setup_support {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring_view without_trailing_separators(std::wstring_view name) {
    while (name.size() > 1 && is_separator(name.back()))
        name.remove_suffix(1);
    return name;
}

// The folder above `name`, or nothing at a root ("C:", "\\server\share" or "\").
std::wstring_view parent_of(std::wstring_view name) {
    const std::size_t separator = name.find_last_of(L"\\/");
    if (separator == std::wstring_view::npos || separator == 0)
        return {};
    std::wstring_view parent = without_trailing_separators(name.substr(0, separator));
    // A drive's root is no folder the installer made.
    if (parent.size() == 2 && parent[1] == L':')
        return {};
    return parent;
}

}  // namespace

std::vector<std::wstring> folder_and_parents_up_to(std::wstring_view folder, std::wstring_view top,
                                                   const SameName& same_name) {
    const std::wstring_view last = without_trailing_separators(top);
    std::vector<std::wstring> folders;
    if (last.empty())
        return folders;
    for (std::wstring_view current = without_trailing_separators(folder); !current.empty();
         current = parent_of(current)) {
        folders.emplace_back(current);
        if (current.size() == last.size() && same_name(current, last))
            return folders;
    }
    return {};
}

}  // namespace quillmere::setup_support
