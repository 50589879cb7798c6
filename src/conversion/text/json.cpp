/*
 * Turns text into JSON strings and hexadecimal digits, and tells whether it is well-formed UTF-8.
 * Quoting and checking walk the text with utf8::next_code_point and step on by the length it
 * returns, which is at least one byte even for ill-formed input, so both walks end. The
 * hexadecimal form goes byte by byte without decoding, so it keeps ill-formed bytes that quoting
 * replaces.
 */
#include "conversion/text/json.h"

#include "conversion/text/utf8.h"

namespace quillmere::json {

std::string quoted(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::CodePoint c = utf8::next_code_point(text, pos);
        if (!c.well_formed) {
            out += "\\ufffd";
        } else if (c.value == U'"') {
            out += "\\\"";
        } else if (c.value == U'\\') {
            out += "\\\\";
        } else if (c.value == U'\n') {
            out += "\\n";
        } else if (c.value == U'\t') {
            out += "\\t";
        } else if (c.value == U'\r') {
            out += "\\r";
        } else if (c.value < 0x20 || c.value == 0x7F) {
            out += "\\u00";
            out += digits[c.value >> 4];
            out += digits[c.value & 0xF];
        } else {
            out.append(text.substr(pos, c.length));
        }
        pos += c.length;
    }
    out += '"';
    return out;
}

bool is_well_formed(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::CodePoint c = utf8::next_code_point(text, pos);
        if (!c.well_formed)
            return false;
        pos += c.length;
    }
    return true;
}

std::string hex(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

}  // namespace quillmere::json
