// clean_text in one pass over the UTF-8 text, copying runs of plain text whole.
#include "conversion/text/text_cleaning.h"

#include <cstddef>

#include "conversion/text/utf8.h"

namespace quillmere {
std::string clean_text(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of printable ASCII and line feeds are by far the common case: copy them whole.
        std::size_t run_end = pos;
        while (run_end < text.size()) {
            const auto byte = static_cast<unsigned char>(text[run_end]);
            if ((byte < 0x20 && byte != '\n') || byte >= 0x7F)
                break;
            ++run_end;
        }
        cleaned.append(text.data() + pos, run_end - pos);
        pos = run_end;
        if (pos == text.size())
            break;

        // Here stands a C0 control other than line feed, DEL, or a byte >= 0x80: controls
        // (the C1 ones are U+0080 to U+009F) and ill-formed bytes are dropped.
        const utf8::CodePoint c = utf8::next_code_point(text, pos);
        const bool control = c.value < 0x20 || (c.value >= 0x7F && c.value <= 0x9F);
        if (c.well_formed && !control)
            cleaned.append(text.data() + pos, c.length);
        pos += c.length;
    }
    return cleaned;
}

bool holds_only_white_space(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const utf8::CodePoint code_point = utf8::next_code_point(text, pos);
        if (!code_point.well_formed)
            return false;
        const char32_t c = code_point.value;
        const bool space = c == U' ' || c == U'\n' || c == 0xA0 || c == 0x1680 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
                           c == 0x3000;
        if (!space)
            return false;
        pos += code_point.length;
    }
    return true;
}

}  // namespace quillmere
