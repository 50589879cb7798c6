/*
 * Reads a share of a batch from text and assigns keys to shares, both numbered from 1.
 */
#include "shard.h"

#include <charconv>
#include <system_error>

namespace quillmere {

namespace {

std::optional<std::uint64_t> whole_number(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops without an error at the first non-digit, so "3x" is caught only by the end
    // check; overflow sets the error.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<Shard> parse_shard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::uint64_t> index = whole_number(text.substr(0, slash));
    const std::optional<std::uint64_t> count = whole_number(text.substr(slash + 1));
    // These bounds also keep the count from being 0, which shard_of divides by.
    if (!index || !count || *index < 1 || *index > *count)
        return std::nullopt;
    return Shard{*index, *count};
}

std::uint64_t shard_of(std::string_view key, std::uint64_t count) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : key) {
        // Where char is signed, a byte above 0x7F would otherwise sign-extend and change the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash % count + 1;
}

}  // namespace quillmere
