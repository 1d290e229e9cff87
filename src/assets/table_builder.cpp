/*
 * Builds the asset table from the page's files. The files are sorted by key, each key is checked,
 * and the keys get a perfect-hash layout. Each file is then compressed and stored in the slot the
 * layout chose for it, along with the CSP hashes of its inline scripts when its content type is
 * HTML. Script files also add the hash of their whole bytes to a list kept for the whole table.
 */
#include "assets/table_builder.h"

#include <algorithm>
#include <string_view>

#include "assets/brotli_codec.h"
#include "assets/content_type.h"
#include "assets/perfect_hash.h"
#include "assets/script_hashes.h"

namespace quenlow::assets {

namespace {

// Non-HTML files get no hashes; the script views point into file.bytes and are all hashed before
// this returns.
std::vector<std::string> inline_script_hashes(const SourceFile& file)
{
    std::vector<std::string> hashes;
    if (content_type_for(file.key, file.bytes) != k_html_type)
        return hashes;
    std::string_view html(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    for (std::string_view script : inline_scripts(html))
        hashes.push_back(csp_sha256_source({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()}));
    return hashes;
}

}  // namespace

bridge::Result<BuiltAssetTable> build_asset_table(std::vector<SourceFile> files, int quality)
{
    // Sorting gives the same layout and script hash order for the same set of files, whatever
    // order they arrive in, and keeps keys[i] paired with files[i] below.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });

    std::vector<std::string_view> keys;
    for (const SourceFile& file : files) {
        // An empty key fails the slash test, and "/" alone fails the length test; "/a" is the
        // shortest key accepted.
        if (!file.key.starts_with('/') || file.key.size() < 2)
            return bridge::Error{"asset key \"" + file.key + "\" does not start with \"/\" and a name"};
        keys.push_back(file.key);
    }
    auto layout = build_perfect_hash(keys);
    if (!layout)
        return bridge::Error{"asset keys repeat"};

    BuiltAssetTable table;
    // Slots that no file lands on keep a default BuiltAsset, whose empty key marks them unused.
    table.slots.resize(layout->slot_count);
    table.bucket_seeds = layout->bucket_seeds;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const SourceFile& file = files[i];
        auto compressed = brotli_compress(file.bytes, quality);
        if (!compressed)
            return bridge::Error{"could not compress " + file.key};
        if (is_script_key(file.key))
            table.script_hashes.push_back(csp_sha256_source(file.bytes));
        table.slots[layout->slot_of_key[i]] = {.key = file.key,
                                               .compressed = std::move(*compressed),
                                               .inline_script_hashes = inline_script_hashes(file)};
    }
    return table;
}

}  // namespace quenlow::assets
