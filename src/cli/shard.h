// A share of a batch for one of several machines: `--shard K/N` takes the files whose key
// hashes into the K-th of N parts, so that N runs given the same files convert each of them
// exactly once between them, with nothing shared but the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere {

struct Shard {
    std::uint64_t index = 1;  // 1 to count
    std::uint64_t count = 1;
};

// "K/N" with 1 <= K <= N, both whole numbers written in decimal digits; none otherwise.
std::optional<Shard> parse_shard(std::string_view text);

// The part, 1 to `count`, that `key` falls in: its 64-bit FNV-1a hash, modulo `count`, plus
// one. The same on every system and every run, as it hashes the key's bytes alone.
std::uint64_t shard_of(std::string_view key, std::uint64_t count);

}  // namespace quillmere
