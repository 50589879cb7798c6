// Which folders the uninstaller removes: the install folder and the folders above it that
// the installer created, up to the highest of them, which the installer recorded. The same
// on every system, so that the Linux suite tests it too.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::setup_support {

// Whether two names are the same; Windows compares them without regard to case.
using SameName = std::function<bool(std::wstring_view, std::wstring_view)>;

// `folder`, then each folder above it up to and including `top`, deepest first: none when
// `top` is neither `folder` nor a folder above it, so that a record that does not fit the
// install folder removes nothing. Names are Windows paths, such as
// "C:\Users\Ann\AppData\Local\Programs\Quillmere"; backslashes at their ends do not count.
std::vector<std::wstring> folder_and_parents_up_to(std::wstring_view folder, std::wstring_view top,
                                                   const SameName& same_name);

}  // namespace quillmere::setup_support
