#include "assets/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace quenlow::assets {

namespace {

// Seeds tried per bucket before the table is made a little larger.
constexpr std::uint32_t k_seed_attempts = 1U << 20;

// Places every bucket, largest first, into a table of slot_count slots;
// nullopt when some bucket finds no seed that lands all its keys on free slots.
std::optional<PerfectHashLayout> place(std::span<const std::string_view> keys, std::size_t slot_count)
{
    std::size_t bucket_count = std::max<std::size_t>(1, keys.size() / 2);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < keys.size(); ++i)
        buckets[asset_key_hash(keys[i], 0) % bucket_count].push_back(i);

    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    PerfectHashLayout layout{.bucket_seeds = std::vector<std::uint32_t>(bucket_count, 1),
                             .slot_count = slot_count,
                             .slot_of_key = std::vector<std::size_t>(keys.size())};
    std::vector<bool> taken(slot_count, false);
    std::vector<std::size_t> slots;
    for (std::size_t bucket : order) {
        const auto& members = buckets[bucket];
        if (members.empty())
            break;
        bool placed = false;
        for (std::uint32_t seed = 1; seed <= k_seed_attempts && !placed; ++seed) {
            slots.clear();
            for (std::size_t key : members) {
                std::size_t slot = asset_key_hash(keys[key], seed) % slot_count;
                if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end())
                    break;
                slots.push_back(slot);
            }
            if (slots.size() != members.size())
                continue;
            for (std::size_t i = 0; i < members.size(); ++i) {
                taken[slots[i]] = true;
                layout.slot_of_key[members[i]] = slots[i];
            }
            layout.bucket_seeds[bucket] = seed;
            placed = true;
        }
        if (!placed)
            return std::nullopt;
    }
    return layout;
}

}  // namespace

std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys)
{
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size())
        return std::nullopt;
    if (keys.empty())
        return PerfectHashLayout{};
    // A minimal table almost always works; spare slots make the search easier
    // should it not.
    for (std::size_t slot_count = keys.size();; slot_count += std::max<std::size_t>(1, keys.size() / 8)) {
        if (auto layout = place(keys, slot_count))
            return layout;
    }
}

}  // namespace quenlow::assets
