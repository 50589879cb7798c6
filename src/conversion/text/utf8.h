// Small UTF-8 helpers shared by the text cleaning, the line assembly and the XML writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::utf8 {

// Length of the well-formed UTF-8 sequence at text[pos], following the Unicode standard's
// table of well-formed byte sequences (no overlong forms, no surrogates, nothing above
// U+10FFFF). Returns 0 for ill-formed bytes and sets `skip` to the number of bytes to drop
// (at least one): the longest prefix that could have begun a valid sequence, so that the
// byte which broke the sequence is read again as the start of the next one.
std::size_t sequence_length(std::string_view text, std::size_t pos, std::size_t& skip);

// Appends the UTF-8 form of `code_point`. Surrogates get the three-byte form that UTF-8
// forbids, which the cleaning then drops like any ill-formed input.
void append(std::string& out, char32_t code_point);

// Decodes UTF-16 into UTF-8. A high surrogate followed by a low surrogate becomes the one
// code point above U+FFFF that the pair stands for. A lone surrogate is written in the
// three-byte form that UTF-8 forbids, so that clean_text drops it like any other surrogate.
std::string from_utf16(std::u16string_view text);

}  // namespace quillmere::utf8
