#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quenlow::assets {

// 64-bit FNV-1a over the key, started from a seed-dependent basis and finished
// with the splitmix64 mixer so that every seed gives an unrelated function.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed)
{
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

// Two-level perfect hash ("hash and displace"): seed 0 picks a key's bucket,
// and the bucket's own seed picks the key's slot. No two keys share a slot.
constexpr std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> bucket_seeds,
                                        std::size_t slot_count)
{
    std::uint64_t bucket = asset_key_hash(key, 0) % bucket_seeds.size();
    return static_cast<std::size_t>(asset_key_hash(key, bucket_seeds[bucket]) % slot_count);
}

struct PerfectHashLayout {
    std::vector<std::uint32_t> bucket_seeds;
    std::size_t slot_count = 0;
    // slot_of_key[i] is the slot of keys[i].
    std::vector<std::size_t> slot_of_key;
};

// Computes a layout for distinct keys; nullopt when a key repeats.
std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace quenlow::assets
