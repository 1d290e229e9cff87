/*
 * Checks that the asset table compiled into the program matches the build folder on disk, byte for
 * byte after Brotli decompression. It also checks that the table's stored script hashes agree with
 * SHA-256 sources recomputed through OpenSSL. dist_files reads the folder afresh in each test and
 * serves as the reference. The tests compare that reference with the table's slots, with find, and
 * with what serve_asset answers, including the Content-Security-Policy header and the entry
 * document served for paths that name no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/asset_server.h"
#include "assets/asset_table.h"
#include "assets/brotli_codec.h"
#include "assets/script_hashes.h"
#include "openssl_hash.h"

using namespace quenlow::assets;
using namespace quenlow::assets::testing;
namespace fs = std::filesystem;

namespace {

// The page's build folder as it is now: key -> bytes.
std::map<std::string, std::string> dist_files()
{
    std::map<std::string, std::string> files;
    const fs::path root = QUENLOW_DIST_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Folders and other non-regular entries are skipped, so only files become keys.
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The key is the path relative to the root with forward slashes and a leading slash, so
        // root/assets/a.js becomes "/assets/a.js". Reading in binary mode keeps the bytes
        // unaltered for the exact comparison.
        files["/" + entry.path().lexically_relative(root).generic_string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// True when the key ends with at least one of the suffixes; an empty list gives false.
bool ends_with_any(const std::string& key, std::initializer_list<const char*> suffixes)
{
    for (const char* suffix : suffixes) {
        if (key.ends_with(suffix))
            return true;
    }
    return false;
}

TEST(CompiledAssetTable, holds_exactly_the_files_of_the_build_folder)
{
    const auto files = dist_files();
    // These guards keep the comparison below from passing on an empty or wrong folder.
    ASSERT_TRUE(files.contains("/index.html"));
    ASSERT_TRUE(files.contains("/favicon.svg"));

    const AssetTable& table = compiled_asset_table();
    std::map<std::string, std::string> compiled;
    for (const AssetEntry& entry : table.slots()) {
        // Slots with an empty key hold no file and are skipped.
        if (entry.key.empty())
            continue;
        auto bytes = brotli_decompress(entry.compressed);
        // A failed decompression stops the test and names the key.
        ASSERT_TRUE(bytes) << entry.key;
        compiled[std::string(entry.key)] = {bytes->begin(), bytes->end()};
        // find must return the very slot being iterated, so lookup and storage agree on one entry.
        EXPECT_EQ(table.find(entry.key), &entry);
    }
    // Map equality catches missing files, extra files and any byte that differs.
    EXPECT_EQ(compiled, files);
}

TEST(CompiledAssetTable, hashes_match_the_files_recomputed_with_openssl)
{
    const auto files = dist_files();
    const AssetTable& table = compiled_asset_table();

    std::vector<std::string> script_hashes;
    // files is a std::map, so keys come in sorted order, and the table's script hash list must
    // follow that same order.
    for (const auto& [key, bytes] : files) {
        if (ends_with_any(key, {".js", ".mjs"}))
            script_hashes.push_back(openssl_sha256_source(bytes));
        // Only HTML documents carry inline script hashes; every other file stops here.
        if (!ends_with_any(key, {".html"}))
            continue;
        std::vector<std::string> inline_hashes;
        for (std::string_view script : inline_scripts(bytes))
            inline_hashes.push_back(openssl_sha256_source(script));
        const AssetEntry* entry = table.find(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(std::vector<std::string>(entry->inline_script_hashes.begin(), entry->inline_script_hashes.end()),
                  inline_hashes)
            << key;
    }
    // Guards against both lists being empty and comparing equal by default.
    ASSERT_FALSE(script_hashes.empty());
    EXPECT_EQ(std::vector<std::string>(table.script_hashes().begin(), table.script_hashes().end()), script_hashes);
    EXPECT_TRUE(table.find("/index.html")->inline_script_hashes.empty());

    std::string script_src = "'self' https://www.geogebra.org";
    for (const std::string& hash : script_hashes)
        script_src += " " + hash;
    // "/notes/3" names no file, so the answer is the entry document with the file-script hashes in
    // its policy.
    AssetResponse response = serve_asset("/notes/3");
    EXPECT_EQ(response.content_type, "text/html");
    EXPECT_EQ(std::string(response.body.begin(), response.body.end()), files.at("/index.html"));
    EXPECT_EQ(response.content_security_policy,
              "default-src 'self'; img-src 'self' data: https:; script-src " + script_src +
                  "; style-src 'self' 'unsafe-inline'; connect-src 'self' https: http://localhost:* "
                  "http://127.0.0.1:*; font-src 'self' data:; frame-src https://www.geogebra.org; "
                  "child-src https://www.geogebra.org");
}

// The test pages and the stand-in for the GeoGebra host are built apart and
// only the test program embeds them: the program answers their paths with its
// entry document, as any path that names no file, and to no other origin.
TEST(CompiledAssetTable, holds_no_test_page)
{
    const auto files = dist_files();
    // No key may contain "/testing" anywhere, not only as a prefix.
    for (const AssetEntry& entry : compiled_asset_table().slots())
        EXPECT_EQ(entry.key.find("/testing"), std::string_view::npos) << entry.key;
    for (const char* path : {"/draw/testing/geogebra.html", "/draw/engine/testing/canvas.html",
                             "/draw/testing/panel.html", "/testing/geogebra/apps/deployggb.js"}) {
        SCOPED_TRACE(path);
        AssetResponse response = serve_asset(path);
        EXPECT_EQ(response.content_type, "text/html");
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), files.at("/index.html"));
        // any_origin stays false, so these answers are not opened to other origins.
        EXPECT_FALSE(response.any_origin);
    }
}

}  // namespace
