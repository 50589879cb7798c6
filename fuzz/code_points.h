// Small helpers shared by the fuzz targets: a plain UTF-8 decoder and encoder written from
// the definition of UTF-8, independent of the library's own, and a way to stop on a broken
// property that libFuzzer reports as a crash with the input saved.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::fuzzing {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

inline bool is_surrogate(char32_t code_point) {
    return code_point >= 0xD800 && code_point <= 0xDFFF;
}

// The well-formed sequence of `length` bytes at text[pos], if there is one: the lead byte
// announces that length, the others are continuation bytes, and the value is neither
// overlong, nor a surrogate, nor above U+10FFFF.
inline bool decode_as(std::string_view text, std::size_t pos, std::size_t length,
                      char32_t& code_point) {
    if (pos + length > text.size())
        return false;
    static constexpr unsigned char lead_mask[] = {0, 0x80, 0xE0, 0xF0, 0xF8};
    static constexpr unsigned char lead_bits[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<unsigned char>(text[pos]);
    if ((lead & lead_mask[length]) != lead_bits[length])
        return false;
    char32_t value = lead & static_cast<unsigned char>(~lead_mask[length]);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if ((byte & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (byte & 0x3Fu);
    }
    if (value < smallest[length] || value > 0x10FFFF || is_surrogate(value))
        return false;
    code_point = value;
    return true;
}

// The code points of the well-formed sequences in `text`, in order; a byte that begins no
// well-formed sequence is skipped. `ill_formed` tells whether any byte was skipped.
inline std::u32string decode_utf8(std::string_view text, bool* ill_formed = nullptr) {
    std::u32string code_points;
    bool skipped = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t code_point = 0;
        std::size_t length = 1;
        while (length <= 4 && !decode_as(text, pos, length, code_point))
            ++length;
        if (length <= 4) {
            code_points.push_back(code_point);
            pos += length;
        } else {
            skipped = true;
            ++pos;
        }
    }
    if (ill_formed != nullptr)
        *ill_formed = skipped;
    return code_points;
}

// UTF-8 for any value up to U+10FFFF, surrogates included (in the three-byte form that
// well-formed UTF-8 forbids).
inline void append_utf8(std::string& out, char32_t code_point) {
    const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (code_point < 0x80) {
        byte(code_point);
    } else if (code_point < 0x800) {
        byte(0xC0 | (code_point >> 6));
        byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        byte(0xE0 | (code_point >> 12));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    } else {
        byte(0xF0 | (code_point >> 18));
        byte(0x80 | ((code_point >> 12) & 0x3F));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    }
}

}  // namespace quillmere::fuzzing
