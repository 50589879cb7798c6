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

        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {  // a C0 control other than line feed, or DEL
            ++pos;
            continue;
        }
        std::size_t skip = 0;
        const std::size_t length = utf8::sequence_length(text, pos, skip);
        if (length == 0) {
            pos += skip;
            continue;
        }
        // U+0080 to U+009F, the C1 controls, are encoded as C2 80 to C2 9F.
        const bool c1_control = byte == 0xC2 && static_cast<unsigned char>(text[pos + 1]) <= 0x9F;
        if (!c1_control)
            cleaned.append(text.data() + pos, length);
        pos += length;
    }
    return cleaned;
}

bool holds_only_white_space(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t skip = 0;
        const std::size_t length = utf8::sequence_length(text, pos, skip);
        if (length == 0)
            return false;
        char32_t c = static_cast<unsigned char>(text[pos]);
        if (length > 1) {
            c &= 0xFFU >> (length + 1);
            for (std::size_t i = 1; i < length; ++i)
                c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3FU);
        }
        const bool space = c == U' ' || c == U'\n' || c == 0xA0 || c == 0x1680 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
                           c == 0x3000;
        if (!space)
            return false;
        pos += length;
    }
    return true;
}

}  // namespace quillmere
