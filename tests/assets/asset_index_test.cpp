/*
 * Tests the parts behind the asset table. These are the perfect-hash layout that gives each key
 * its own slot, the table's exact-match lookup, and the builder's key rules. Also covered are the
 * collection of script hashes, the inline-script scan of HTML, SHA-256 hash sources checked
 * against OpenSSL, and the Brotli round trip. chunk_keys makes key sets of any size, starting with
 * the two site keys.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/perfect_hash.h"
#include "assets/script_hashes.h"
#include "openssl_hash.h"

using namespace quenlow::assets;
using namespace quenlow::assets::testing;

namespace {

// Returns exactly count keys. For a count of 1 the loop never runs and resize drops
// "/favicon.svg"; for 40, it adds chunks 0 to 37.
std::vector<std::string> chunk_keys(std::size_t count)
{
    std::vector<std::string> keys{"/index.html", "/favicon.svg"};
    for (std::size_t i = 0; keys.size() < count; ++i)
        keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
    keys.resize(count);
    return keys;
}

TEST(PerfectHash, every_key_gets_its_own_slot)
{
    // Sizes run from a single key up to 3000, so both tiny and large layouts are covered.
    for (std::size_t count : {1U, 2U, 3U, 7U, 40U, 3000U}) {
        SCOPED_TRACE(count);
        std::vector<std::string> keys = chunk_keys(count);
        std::vector<std::string_view> views(keys.begin(), keys.end());
        auto layout = build_perfect_hash(views);
        ASSERT_TRUE(layout);
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < views.size(); ++i) {
            // The slot is computed from the key, the seeds and the slot count alone, and it must
            // agree with the builder's slot_of_key.
            std::size_t slot = perfect_hash_slot(views[i], layout->bucket_seeds, layout->slot_count);
            EXPECT_EQ(slot, layout->slot_of_key[i]);
            slots.insert(slot);
        }
        // The set reaching count shows no two keys share a slot.
        EXPECT_EQ(slots.size(), count);
        // The bound keeps the table under twice the key count plus one: at most 80 slots for 40
        // keys.
        EXPECT_LT(layout->slot_count, 2 * count + 1);
    }
}

TEST(PerfectHash, repeated_keys_are_refused)
{
    std::vector<std::string_view> keys{"/a", "/b", "/a"};
    // A key given twice makes the whole build fail.
    EXPECT_FALSE(build_perfect_hash(keys));
}

TEST(AssetTable, finds_exactly_its_keys)
{
    std::vector<SourceFile> files;
    for (const std::string& key : chunk_keys(300))
        files.push_back(text_file(key, key));
    OwnedAssetTable owned(files);
    AssetTable table = owned.table();
    for (const SourceFile& file : files) {
        const AssetEntry* entry = table.find(file.key);
        ASSERT_NE(entry, nullptr) << file.key;
        EXPECT_EQ(entry->key, file.key);
        EXPECT_EQ(brotli_decompress(entry->compressed), file.bytes);
    }
    using namespace std::string_view_literals;
    // Near misses: empty, the root, a shortened extension, a trailing slash, other case, no
    // leading slash, the first chunk index past the built ones, and a key with a trailing NUL that
    // the sv literal keeps.
    for (std::string_view other : {""sv, "/"sv, "/index.htm"sv, "/index.html/"sv, "/INDEX.HTML"sv, "index.html"sv,
                                   "/assets/chunk-300.js"sv, "/assets/chunk-1.js\0"sv}) {
        EXPECT_EQ(table.find(other), nullptr) << other;
    }
    // A table with no files finds nothing.
    EXPECT_EQ(OwnedAssetTable({}).table().find("/index.html"), nullptr);
}

TEST(AssetTable, build_refuses_keys_that_are_not_paths)
{
    // A key must start with a slash and be more than the slash alone. A repeated key is refused
    // even when its content differs.
    for (const char* key : {"index.html", "/", ""}) {
        auto built = build_asset_table({text_file(key, "x")}, 1);
        EXPECT_FALSE(built) << key;
    }
    auto repeated = build_asset_table({text_file("/a", "x"), text_file("/a", "y")}, 1);
    EXPECT_FALSE(repeated);
}

TEST(AssetTable, script_hashes_cover_every_script_file)
{
    // Only .js and .mjs files count, with the extension in any case, so c.JS counts. Source maps,
    // CSS and HTML do not. The result must equal the expected list in its exact order, which
    // differs from the file order.
    OwnedAssetTable owned({
        text_file("/index.html", "<!doctype html>"),
        text_file("/assets/b.mjs", "b"),
        text_file("/assets/a.js", "a"),
        text_file("/assets/a.js.map", "{}"),
        text_file("/assets/style.css", "p{}"),
        text_file("/assets/lazy/c.JS", "c"),
    });
    std::vector<std::string> hashes(owned.table().script_hashes().begin(), owned.table().script_hashes().end());
    EXPECT_EQ(hashes, (std::vector<std::string>{openssl_sha256_source("a"), openssl_sha256_source("b"),
                                                openssl_sha256_source("c")}));
}

TEST(InlineScripts, only_script_elements_without_src_count)
{
    // A script element counts only without a src attribute. The name matches in any case and after
    // a newline. data-src and "src" inside a quoted value do not count, a scripts element is not a
    // script, and an empty script gives an empty entry.
    const std::string html = "<!doctype html><head>"
                             "<script>one()</script>"
                             "<script type=\"module\" src=\"/assets/x.js\"></script>"
                             "<script src=/assets/y.js></script>"
                             "<SCRIPT Type='module'>two()</SCRIPT >"
                             "<script data-src=\"/z.js\">three()</script>"
                             "<script title=\"a > b src\">four()</script>"
                             "<scripts>not a script</scripts>"
                             "<script defer\nSRC='/w.js'></script>"
                             "<script></script>"
                             "</head>";
    EXPECT_EQ(inline_scripts(html), (std::vector<std::string_view>{"one()", "two()", "three()", "four()", ""}));
    EXPECT_TRUE(inline_scripts("<!doctype html><p>no scripts</p>").empty());
    // A script that is never closed yields its text up to the end of the input.
    EXPECT_EQ(inline_scripts("<script>never closed"), (std::vector<std::string_view>{"never closed"}));
}

TEST(InlineScripts, hash_sources_match_openssl)
{
    for (std::string_view text : {"", "one()", "\n  window.x = 2;\n", "中文"}) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(csp_sha256_source(bytes), openssl_sha256_source(text));
    }
    // A known value: SHA-256 of the empty string.
    EXPECT_EQ(csp_sha256_source({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

TEST(BrotliCodec, round_trips_what_it_compresses)
{
    // 200000 bytes in which every third byte comes from a linear congruential step and the rest
    // repeat "abc", so the input compresses only in part.
    std::string mixed;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245 + 12345;
        mixed += (i % 3 == 0) ? static_cast<char>(state >> 24) : "abc"[i % 3];
    }
    // Empty input, one byte and the mixed input must each decompress back to the same bytes.
    for (const std::string& text : {std::string(), std::string("x"), mixed}) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        auto compressed = brotli_compress(bytes, k_asset_brotli_quality);
        ASSERT_TRUE(compressed);
        EXPECT_EQ(brotli_decompress(*compressed), bytes);
    }
}

}  // namespace
