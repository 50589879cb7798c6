// Text as a JSON string, for reports that programs read.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::json {

// `text` (UTF-8) as a JSON string, quotes included: the quote, the backslash and the control
// characters escaped, every other code point as it is. Ill-formed bytes, which JSON cannot
// hold, become U+FFFD.
std::string quoted(std::string_view text);

// Whether `text` is well-formed UTF-8 throughout.
bool is_well_formed(std::string_view text);

// The bytes of `text` in lowercase hexadecimal, two digits each.
std::string hex(std::string_view text);

}  // namespace quillmere::json
