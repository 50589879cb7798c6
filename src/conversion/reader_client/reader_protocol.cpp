// Encoding and decoding the frames between the converter and the reader program.
#include "conversion/reader_client/reader_protocol.h"

#include "conversion/model/failure_catalogue.h"

namespace quillmere::reader_protocol {
namespace {

constexpr std::size_t header_size = 9;

void append_u64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t read_u64(std::string_view bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

std::string encode(Frame kind, std::string_view payload) {
    std::string out;
    out.reserve(header_size + payload.size());
    out.push_back(static_cast<char>(kind));
    append_u64(out, payload.size());
    out += payload;
    return out;
}

std::string encode_count(std::uint64_t count) {
    std::string payload;
    append_u64(payload, count);
    return encode(Frame::page_count, payload);
}

std::uint64_t decode_count(std::string_view payload) {
    return payload.size() == 8 ? read_u64(payload) : 0;
}

std::string encode_with_page(Frame kind, std::uint64_t page, std::string_view rest) {
    std::string payload;
    payload.reserve(8 + rest.size());
    append_u64(payload, page);
    payload += rest;
    return encode(kind, payload);
}

PagePayload decode_page(std::string_view payload) {
    if (payload.size() < 8)
        return {no_page, {}};
    return {read_u64(payload.substr(0, 8)), payload.substr(8)};
}

std::string encode_failure(std::uint64_t page, ErrorCategory category, std::string_view message) {
    return encode_with_page(Frame::failure, page,
                            static_cast<char>(category) + std::string(message));
}

PageFailure decode_failure(std::string_view payload) {
    const PagePayload decoded = decode_page(payload);
    const std::string_view rest = decoded.rest;
    const auto category = rest.empty() ? std::nullopt : category_from_letter(rest.front());
    // The words are the reader's, from the catalogue on its side.
    if (!category)
        return {decoded.page, failures::passed_on(ErrorCategory::other, std::string(rest))};
    return {decoded.page, failures::passed_on(*category, std::string(rest.substr(1)))};
}

std::string encode_request(std::uint64_t first, std::uint64_t count) {
    std::string payload;
    append_u64(payload, first);
    append_u64(payload, count);
    return encode(Frame::read_pages, payload);
}

Request decode_request(std::string_view payload) {
    if (payload.size() != 16)
        return {};
    return {read_u64(payload.substr(0, 8)), read_u64(payload.substr(8, 8))};
}

std::optional<Decoded> take_frame(std::string& buffer, std::size_t& offset) {
    if (buffer.size() - offset < header_size)
        return std::nullopt;
    const std::string_view rest = std::string_view(buffer).substr(offset);
    const std::uint64_t length = read_u64(rest.substr(1, 8));
    if (rest.size() - header_size < length)
        return std::nullopt;
    Decoded frame{static_cast<Frame>(rest[0]),
                  std::string(rest.substr(header_size, static_cast<std::size_t>(length)))};
    offset += header_size + static_cast<std::size_t>(length);
    // Drop what has been read once it is most of the buffer, so it does not grow forever.
    if (offset > (1U << 20) && offset * 2 > buffer.size()) {
        buffer.erase(0, offset);
        offset = 0;
    }
    return frame;
}

bool is_language_list(std::string_view languages) {
    bool in_name = false;
    for (const char c : languages) {
        const bool name_character =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (name_character) {
            in_name = true;
        } else if (c == '+' && in_name) {
            in_name = false;
        } else {
            return false;
        }
    }
    return in_name;
}

}  // namespace quillmere::reader_protocol
