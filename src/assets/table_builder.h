#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/result.h"

namespace quenlow::assets {

// One file of the page's build folder, by its table key.
struct SourceFile {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

struct BuiltAsset {
    std::string key;  // empty for an unused slot
    std::vector<std::uint8_t> compressed;
    std::vector<std::string> inline_script_hashes;
};

// Everything the asset table holds, in slot order, before it is written out as
// source (by the build) or viewed as an AssetTable (by tests).
struct BuiltAssetTable {
    std::vector<BuiltAsset> slots;
    std::vector<std::uint32_t> bucket_seeds;
    std::vector<std::string> script_hashes;
};

// Compresses the files, hashes the scripts and the inline scripts of the HTML
// documents, and lays out the index. Fails on a repeated or malformed key.
bridge::Result<BuiltAssetTable> build_asset_table(std::vector<SourceFile> files, int quality);

}  // namespace quenlow::assets
