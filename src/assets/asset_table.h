#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "assets/perfect_hash.h"

namespace quenlow::assets {

// One file of the page's build folder.
struct AssetEntry {
    // "/index.html", "/favicon.svg", "/assets/..."; empty for an unused slot.
    std::string_view key;
    // The file's bytes, Brotli-compressed.
    std::span<const std::uint8_t> compressed;
    // For HTML documents: the CSP hash sources of their inline scripts.
    std::span<const std::string_view> inline_script_hashes;
};

// The page's files with their exact-match index. The compiled table lives in
// static storage; tests build their own over storage they own.
class AssetTable {
public:
    constexpr AssetTable(std::span<const AssetEntry> slots, std::span<const std::uint32_t> bucket_seeds,
                         std::span<const std::string_view> script_hashes, std::string_view any_origin_prefix = {})
        : m_slots(slots),
          m_bucket_seeds(bucket_seeds),
          m_script_hashes(script_hashes),
          m_any_origin_prefix(any_origin_prefix)
    {
    }

    // Constant time: one slot is computed and its key compared.
    constexpr const AssetEntry* find(std::string_view key) const
    {
        if (m_slots.empty() || m_bucket_seeds.empty())
            return nullptr;
        const AssetEntry& entry = m_slots[perfect_hash_slot(key, m_bucket_seeds, m_slots.size())];
        return !entry.key.empty() && entry.key == key ? &entry : nullptr;
    }

    // Every slot, unused ones (empty key) included.
    constexpr std::span<const AssetEntry> slots() const { return m_slots; }

    // The CSP hash source of every script file of the build, in key order.
    constexpr std::span<const std::string_view> script_hashes() const { return m_script_hashes; }

    // Whether the file of the key is served to any origin, as a script host
    // serves its scripts to other sites; none is unless the table names a
    // key prefix for it.
    constexpr bool served_to_any_origin(std::string_view key) const
    {
        return !m_any_origin_prefix.empty() && key.starts_with(m_any_origin_prefix);
    }

private:
    std::span<const AssetEntry> m_slots;
    std::span<const std::uint32_t> m_bucket_seeds;
    std::span<const std::string_view> m_script_hashes;
    std::string_view m_any_origin_prefix;
};

// The table built from the page's build folder and compiled into the program.
const AssetTable& compiled_asset_table();

}  // namespace quenlow::assets
