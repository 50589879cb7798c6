// Fuzz target for clean_text (and utf8::from_utf16 in front of it). Each input is read three
// ways: as UTF-8 bytes; as code points, three bytes each taken modulo 0x110000 and encoded
// with surrogates in their three-byte form; and as UTF-16 code units, two bytes each.
// For each, the result must hold exactly the input's code points that cleaning keeps, in
// order, as well-formed UTF-8, and cleaning it again must change nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "code_points.h"
#include "conversion/text/text_cleaning.h"
#include "conversion/text/utf8.h"

namespace {

using namespace quillmere::fuzzing;

// What clean_text removes: C0 controls except line feed, DEL, and C1 controls.
bool removed(char32_t code_point) {
    return (code_point < 0x20 && code_point != '\n') || (code_point >= 0x7F && code_point <= 0x9F);
}

std::u32string kept(const std::u32string& code_points) {
    std::u32string out;
    for (const char32_t code_point : code_points) {
        if (!removed(code_point) && !is_surrogate(code_point))
            out.push_back(code_point);
    }
    return out;
}

void check_cleaned(const std::string& cleaned, const std::u32string& expected) {
    bool ill_formed = false;
    const std::u32string result = decode_utf8(cleaned, &ill_formed);
    check(!ill_formed, "the cleaned text is ill-formed UTF-8");
    for (const char32_t code_point : result)
        check(!removed(code_point), "the cleaned text holds a removed code point");
    check(result == expected, "the cleaned text is not the input's kept code points in order");
    check(quillmere::clean_text(cleaned) == cleaned, "cleaning twice changes the text");
}

void as_utf8(std::string_view bytes) {
    check_cleaned(quillmere::clean_text(bytes), kept(decode_utf8(bytes)));
}

void as_code_points(const std::uint8_t* data, std::size_t size) {
    std::u32string code_points;
    std::string text;
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const auto value = (char32_t{data[i]} << 16 | char32_t{data[i + 1]} << 8 | data[i + 2]);
        code_points.push_back(value % 0x110000);
        append_utf8(text, code_points.back());
    }
    check_cleaned(quillmere::clean_text(text), kept(code_points));
}

void as_utf16(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i + 2 <= size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    // A high surrogate directly followed by a low one stands for one code point above
    // U+FFFF; any other surrogate stands alone, and cleaning drops it.
    std::u32string code_points;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code_points.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
            ++i;
        } else {
            code_points.push_back(unit);
        }
    }
    check_cleaned(quillmere::clean_text(quillmere::utf8::from_utf16(units)), kept(code_points));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    as_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
    as_code_points(data, size);
    as_utf16(data, size);
    return 0;
}
