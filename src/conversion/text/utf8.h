// Small UTF-8 helpers shared by the text cleaning, the line assembly, the XML writer and the
// batch, which tells apart the documents of folders that ignore case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::utf8 {

// One step of a walk over UTF-8 text: the code point that starts at a position, or the
// ill-formed bytes there that a reader drops.
struct CodePoint {
    char32_t value;      // the code point; 0 when ill-formed
    std::size_t length;  // bytes it takes, or, when ill-formed, bytes to drop (at least one)
    bool well_formed;
};

// Decodes the code point at text[pos] (pos < text.size()), following the Unicode standard's
// table of well-formed byte sequences (no overlong forms, no surrogates, nothing above
// U+10FFFF). Ill-formed bytes are dropped as the longest prefix that could have begun a
// valid sequence, so that the byte which broke the sequence is read again as the start of
// the next one.
CodePoint next_code_point(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of `code_point`. Surrogates get the three-byte form that UTF-8
// forbids, which the cleaning then drops like any ill-formed input.
void append(std::string& out, char32_t code_point);

// Decodes UTF-16 into UTF-8. A high surrogate followed by a low surrogate becomes the one
// code point above U+FFFF that the pair stands for. A lone surrogate is written in the
// three-byte form that UTF-8 forbids, so that clean_text drops it like any other surrogate.
std::string from_utf16(std::u16string_view text);

// The text with case and canonically equivalent forms made alike, as file systems that
// ignore case compare names, and somewhat more: each code point is taken to its simple
// uppercase (as the tables of NTFS, exFAT and FAT do: "ı" and "i" are both "I" there), then
// the whole is case-folded in full (as APFS and ext4 do: "ß" is "ss") and composed (NFC).
// Two names any of those file systems takes for one fold alike; some names they tell apart
// fold alike too. Ill-formed bytes stay as they are.
std::string case_folded(std::string_view text);

}  // namespace quillmere::utf8
