// What the reading rules of more than one stage ask of a glyph's characters.
#pragma once

#include <algorithm>
#include <string_view>

namespace quillmere {

// Letters of the scripts written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko and
// their presentation forms).
inline bool is_right_to_left(char32_t c) {
    if (c < 0x0590)  // nearly all text: one comparison turns it away
        return false;
    return (c >= 0x0590 && c <= 0x07FF) || (c >= 0x0860 && c <= 0x08FF) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// White space between words, of every kind Unicode has: the space, the no-break spaces,
// the spaces of typographic widths, the ideographic space.
inline bool is_space(char32_t c) {
    return c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The hyphens that join a compound's parts: the hyphen-minus, the hyphen and the
// non-breaking hyphen.
inline bool is_hyphen(char32_t c) {
    return c == U'-' || c == 0x2010 || c == 0x2011;
}

// A letter beyond ASCII (Unicode's categories Lu to Lo).
bool is_letter_beyond_ascii(char32_t c);

// A letter of any script (Unicode's categories Lu to Lo). Asked of nearly every glyph's
// characters, most of them ASCII, whose only letters are A to Z and a to z.
inline bool is_letter(char32_t c) {
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    return is_letter_beyond_ascii(c);
}

inline bool has_right_to_left(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(), is_right_to_left);
}

// Also true for no text at all.
inline bool is_blank(std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), is_space);
}

}  // namespace quillmere
