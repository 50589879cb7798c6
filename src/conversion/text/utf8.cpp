// Decoding well-formed UTF-8 code points, encoding a code point, decoding UTF-16, and case
// folding (utf8proc's tables).
#include "conversion/text/utf8.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quillmere::utf8 {
namespace {

// Length of the well-formed sequence at text[pos]; 0 for ill-formed bytes, with `skip` set
// to the number of bytes to drop.
std::size_t sequence_length(std::string_view text, std::size_t pos, std::size_t& skip) {
    // Past the end this gives 0x100, which is above every byte, so a sequence cut short by the end
    // of the text fails the same range tests as a wrong byte.
    const auto at = [&](std::size_t i) -> unsigned {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0x100U;
    };
    const unsigned lead = at(0);
    if (lead < 0x80)
        return 1;
    unsigned second_low = 0x80;
    unsigned second_high = 0xBF;
    std::size_t length = 0;
    // The leads left to the last branch begin no well-formed sequence: 80 to BF are continuation
    // bytes, C0 and C1 could start only overlong forms, and F5 and above would exceed U+10FFFF.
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
        skip = 1;
        return 0;
    }
    const unsigned second = at(1);
    // Only the second byte's range depends on the lead. When it fails, the lead alone is dropped:
    // in E0 80 the 80 is looked at again and then dropped by itself.
    if (second < second_low || second > second_high) {
        skip = 1;
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned byte = at(i);
        if (byte < 0x80 || byte > 0xBF) {
            // The bytes before this one were a valid beginning and go together: E2 82 41 drops two
            // bytes, and 41 is then read as "A".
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
        // Clears the length marker of the lead byte, leaving 5, 4 or 3 bits for a length of 2, 3
        // or 4. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        value &= 0xFFU >> (length + 1);
        for (std::size_t i = 1; i < length; ++i)
            value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3FU);
    }
    return CodePoint{value, length, true};
}

// Each limit is the first value that needs another byte. U+00E9 takes two: 0xC0 with the upper
// bits 3, then 0x80 with the lower six, giving C3 A9.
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
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const std::uint32_t low = text[i + 1];
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600. The extra step below then passes over the low half.
            append(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            ++i;
        } else {
            append(out,
                   static_cast<char32_t>(unit));  // lone surrogates included, see the header
        }
    }
    return out;
}

namespace {

// Well-formed text upper-cased code point by code point, then folded and composed.
void append_folded(std::string& out, std::string_view well_formed) {
    if (well_formed.empty())
        return;
    std::string upper;
    for (std::size_t pos = 0; pos < well_formed.size();) {
        const CodePoint point = next_code_point(well_formed, pos);
        // Upper-casing has to come before the folding, which alone would keep "ı" apart from "i".
        // Both become "I" here and "i" in the fold.
        append(upper,
               static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(point.value))));
        pos += point.length;
    }
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(upper.data()),
        static_cast<utf8proc_ssize_t>(upper.size()), &mapped,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    // utf8proc_map allocates its result with malloc, so it is released with free. Taking ownership
    // before the length is tested covers both ways out, and a null pointer is not passed to free.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    if (length < 0) {
        out += upper;  // out of memory: the upper case alone
        return;
    }
    out.append(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

}  // namespace

std::string case_folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;  // where the well-formed text not yet folded starts
    for (std::size_t pos = 0; pos < text.size();) {
        const CodePoint point = next_code_point(text, pos);
        if (!point.well_formed) {
            // Ill-formed bytes would make utf8proc_map fail, so the text is folded in the runs
            // between them. A run is folded whole, not point by point, because composing needs
            // neighbours together, such as "e" and a following U+0301.
            append_folded(out, text.substr(run, pos - run));
            out.append(text.substr(pos, point.length));
            run = pos + point.length;
        }
        pos += point.length;
    }
    // The last run has no ill-formed bytes after it to close it. For well-formed text it is the
    // whole text; after ill-formed bytes at the very end it is empty and adds nothing.
    append_folded(out, text.substr(run));
    return out;
}

}  // namespace quillmere::utf8
