// How the reader program reports back to the converter: a stream of frames on its standard
// output, each a one-byte kind, the payload's length as 8 bytes (least significant first),
// the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/model/conversion_error.h"

namespace quillmere::reader_protocol {

enum class Frame : char {
    page_count = 'N',  // payload: the count as 8 bytes
    page_text = 'T',   // payload: one page's cleaned text
    failure = 'E',     // payload: the failure's category letter, then its description
    out_of_memory = 'M',
    done = 'D',
};

std::string encode(Frame kind, std::string_view payload = {});
std::string encode_count(std::uint64_t count);
std::uint64_t decode_count(std::string_view payload);

// A failure frame for `category` and `message`, and the ConversionError it stands for.
std::string encode_failure(ErrorCategory category, std::string_view message);
ConversionError decode_failure(std::string_view payload);

struct Decoded {
    Frame kind;
    std::string payload;
};

// Takes the first complete frame off the front of `buffer`; nullopt while it is incomplete.
std::optional<Decoded> take_frame(std::string& buffer, std::size_t& offset);

}  // namespace quillmere::reader_protocol
