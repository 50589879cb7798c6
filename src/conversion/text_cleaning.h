// Cleaning of extracted page text, and the UTF-16 to UTF-8 step in front of it.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Removes, per code point, every C0 control except line feed, DEL and every C1 control;
// also drops ill-formed UTF-8, which includes encoded surrogates (lone or paired).
// Every other code point passes unchanged and in order. Input and output are UTF-8.
std::string clean_text(std::string_view text);

// Decodes UTF-16 into UTF-8. A high surrogate followed by a low surrogate becomes the
// one code point above U+FFFF that the pair stands for. A lone surrogate is written in
// the three-byte form that UTF-8 forbids, so that clean_text drops it like any other
// surrogate.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace quillmere
