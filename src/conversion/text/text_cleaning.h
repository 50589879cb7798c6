// Cleaning of extracted page text: what may not stand in a page's text is removed.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Removes, per code point, every C0 control except line feed, DEL and every C1 control;
// also drops ill-formed UTF-8, which includes encoded surrogates (lone or paired).
// Every other code point passes unchanged and in order. Input and output are UTF-8.
std::string clean_text(std::string_view text);

// Whether a page's cleaned text holds nothing but white space (spaces, line feeds, and the
// other space characters of Unicode), so that its page may be a scan.
bool holds_only_white_space(std::string_view text);

}  // namespace quillmere
