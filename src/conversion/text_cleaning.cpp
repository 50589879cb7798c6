#include "conversion/text_cleaning.h"

#include <cstddef>
#include <cstdint>

#include "conversion/utf8.h"

namespace quillmere {
namespace {}  // namespace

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

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const std::uint32_t low = text[i + 1];
            utf8::append(out,
                         static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            ++i;
        } else {
            utf8::append(out,
                         static_cast<char32_t>(unit));  // lone surrogates included, see the header
        }
    }
    return out;
}

}  // namespace quillmere
