// Decoding well-formed UTF-8 code points, encoding a code point, and decoding UTF-16.
#include "conversion/text/utf8.h"

#include <cstdint>

namespace quillmere::utf8 {
namespace {

// Length of the well-formed sequence at text[pos]; 0 for ill-formed bytes, with `skip` set
// to the number of bytes to drop.
std::size_t sequence_length(std::string_view text, std::size_t pos, std::size_t& skip) {
    const auto at = [&](std::size_t i) -> unsigned {
        // Reading past the end yields 0x100, which lies outside every byte range tested below, so
        // a sequence cut off by the end of the text fails as ill-formed without a bounds check of
        // its own.
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0x100U;
    };
    const unsigned lead = at(0);
    if (lead < 0x80)
        return 1;
    // The usual range of a continuation byte; four lead bytes narrow it for the second byte only.
    unsigned second_low = 0x80;
    unsigned second_high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            second_low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            second_high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            second_low = 0x90;  // no overlong forms
        if (lead == 0xF4)
            second_high = 0x8F;  // nothing above U+10FFFF
    } else {
        // 0x80 to 0xC1 and 0xF5 to 0xFF begin no well-formed sequence; 0xC0 and 0xC1 could only
        // start overlong forms.
        skip = 1;
        return 0;
    }
    const unsigned second = at(1);
    if (second < second_low || second > second_high) {
        skip = 1;
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned byte = at(i);
        if (byte < 0x80 || byte > 0xBF) {
            // The bytes before i fitted, so they are dropped together and byte i is read afresh:
            // E2 82 41 drops two bytes, and 41 is then decoded as "A".
            skip = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

CodePoint next_code_point(std::string_view text, std::size_t pos) {
    std::size_t skip = 0;
    const std::size_t length = sequence_length(text, pos, skip);
    if (length == 0)
        return CodePoint{0, skip, false};
    char32_t value = static_cast<unsigned char>(text[pos]);
    if (length > 1) {
        // Keeps the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4. E2
        // 82 AC starts as 2, becomes 0x82, then 0x20AC.
        value &= 0xFFU >> (length + 1);
        for (std::size_t i = 1; i < length; ++i)
            value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3FU);
    }
    return CodePoint{value, length, true};
}

// Expects c to be at most U+10FFFF, which is not checked here. U+00E9 takes the two-byte branch
// and gives C3 A9.
void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string from_utf16(std::u16string_view text) {
    std::string out;
    // Only a first guess at the size; text needing three bytes per unit makes the string grow.
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const std::uint32_t low = text[i + 1];
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            append(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            // The low surrogate is used up; without this step it would be written again as a lone
            // one.
            ++i;
        } else {
            append(out,
                   static_cast<char32_t>(unit));  // lone surrogates included, see the header
        }
    }
    return out;
}

}  // namespace quillmere::utf8
