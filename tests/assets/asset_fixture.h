/*
 * Helpers for building asset tables inside tests. OwnedAssetTable runs build_asset_table at the
 * asset Brotli quality and keeps the built slots. From them it derives AssetEntry records and
 * string_view lists that point into that owned data. refresh re-derives those views after any
 * change, and table() wraps them in an AssetTable. Tests replace one stored compressed stream to
 * simulate damage, or read a stream back to derive damaged variants from it.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"
#include "assets/brotli_codec.h"
#include "assets/table_builder.h"

namespace quenlow::assets::testing {

inline SourceFile text_file(std::string key, std::string_view text)
{
    return {.key = std::move(key), .bytes = {text.begin(), text.end()}};
}

inline std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// An asset table built by the same code as the compiled one, over storage the
// test owns; a stored stream can be replaced to simulate a damaged entry.
class OwnedAssetTable {
public:
    // On a build failure, the error is reported as a test failure and m_built stays default.
    // refresh then yields an empty table, so lookups find nothing.
    explicit OwnedAssetTable(std::vector<SourceFile> files)
    {
        auto built = build_asset_table(std::move(files), k_asset_brotli_quality);
        if (!built)
            ADD_FAILURE() << built.error();
        else
            m_built = std::move(built).value();
        refresh();
    }

    // Only the compressed bytes of the matching slot change. Keys, slots and seeds stay as they
    // were, so a lookup still lands on this entry and sees the new bytes.
    void replace_stream(std::string_view key, std::vector<std::uint8_t> stream)
    {
        for (BuiltAsset& asset : m_built.slots) {
            if (asset.key == key) {
                asset.compressed = std::move(stream);
                // The entries were derived from the old bytes, so they are rebuilt here.
                refresh();
                return;
            }
        }
        ADD_FAILURE() << "no asset " << key;
    }

    std::vector<std::uint8_t> stream(std::string_view key) const
    {
        for (const BuiltAsset& asset : m_built.slots) {
            if (asset.key == key)
                return asset.compressed;
        }
        ADD_FAILURE() << "no asset " << key;
        return {};
    }

    // The any_origin_prefix is passed straight to AssetTable; the empty default marks no path for
    // any origin.
    AssetTable table(std::string_view any_origin_prefix = {}) const
    {
        return AssetTable(m_entries, m_built.bucket_seeds, m_script_hashes, any_origin_prefix);
    }

private:
    // m_inline gets one list per slot before the loop. The list each entry's inline_script_hashes
    // is built from is therefore not moved while later slots are added.
    void refresh()
    {
        m_inline.assign(m_built.slots.size(), {});
        m_entries.clear();
        for (std::size_t i = 0; i < m_built.slots.size(); ++i) {
            const BuiltAsset& asset = m_built.slots[i];
            m_inline[i].assign(asset.inline_script_hashes.begin(), asset.inline_script_hashes.end());
            m_entries.push_back({.key = asset.key, .compressed = asset.compressed, .inline_script_hashes = m_inline[i]});
        }
        // The table-wide script hashes, held as string_views over the strings in m_built.
        m_script_hashes.assign(m_built.script_hashes.begin(), m_built.script_hashes.end());
    }

    BuiltAssetTable m_built;
    std::vector<std::vector<std::string_view>> m_inline;
    std::vector<AssetEntry> m_entries;
    std::vector<std::string_view> m_script_hashes;
};

}  // namespace quenlow::assets::testing
