/*
 * Tests serve_asset_from over a small site of pages, scripts, styles, fonts, images and untyped
 * files. It checks how a request path reaches a stored key through a fallback chain that ends at
 * /index.html. It also checks which responses any origin may read, how content types are chosen,
 * and that only HTML carries a content security policy. A stored stream that fails to decode must
 * count as missing. When the entry document itself is unavailable, the answer must be a 500.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/asset_server.h"
#include "assets/brotli_codec.h"

using namespace quenlow::assets;
using namespace quenlow::assets::testing;

namespace {

const std::string k_index = "<!doctype html><html><body><div id=\"root\"></div></body></html>";
// Bytes the server is expected to recognise as image/png, stored under both a .png and a .bin key.
const std::string k_png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8);

std::vector<SourceFile> site_files()
{
    return {
        text_file("/index.html", k_index),
        text_file("/notes.html", "<!doctype html><p>notes</p>"),
        text_file("/docs/index.html", "<!doctype html><p>docs</p>"),
        text_file("/guide.html", "<!doctype html><p>guide</p>"),
        text_file("/guide/index.html", "<!doctype html><p>guide folder</p>"),
        text_file("/favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"),
        text_file("/favicon.ico", std::string("\0\0\1\0\1\0", 6)),
        text_file("/assets/app.js", "export const app = 1;\n"),
        text_file("/assets/style.css", "body{color:red}"),
        text_file("/assets/commented.svg", "<!-- drawn by hand --><svg></svg>"),
        text_file("/assets/geist-latin.woff2", std::string("wOF2\0\1\0\0", 8)),
        text_file("/assets/old.woff", std::string("wOFF\0\1\0\0", 8)),
        text_file("/assets/logo.png", k_png),
        text_file("/assets/shot.bin", k_png),
        text_file("/assets/page.txt", "<!DOCTYPE html><p>sniffed</p>"),
        text_file("/assets/notes.txt", "plain notes"),
        text_file("/assets/data.json", "{\"a\":1}"),
        text_file("/assets/blob", std::string("\1\2\3", 3)),
    };
}

struct Route {
    const char* path;
    const char* served_key;
};

TEST(AssetServer, paths_resolve_through_the_fallback_chain)
{
    OwnedAssetTable owned(site_files());
    // Empty and root paths give /index.html. A bare name tries name.html, then name/index.html,
    // after one trailing slash is dropped, and a missing leading slash is added. Two trailing
    // slashes, unknown paths, case changes and a missing script all end at /index.html.
    const std::vector<Route> routes{
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/notes", "/notes.html"},
        {"/notes/", "/notes.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/guide", "/guide.html"},
        {"/notes/3", "/index.html"},
        {"/settings", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/assets/app.js", "/assets/app.js"},
        {"/assets/app.js/", "/assets/app.js"},
        {"/assets/app.js//", "/index.html"},
        {"assets/app.js", "/assets/app.js"},
        {"/ASSETS/APP.JS", "/index.html"},
    };
    // The uncompressed source text of each key, against which served bodies are compared.
    std::map<std::string, std::string> originals;
    for (const SourceFile& file : site_files())
        originals[file.key] = as_text(file.bytes);

    for (const Route& route : routes) {
        SCOPED_TRACE(route.path);
        AssetResponse response = serve_asset_from(owned.table(), route.path);
        // Every route answers 200, including those that fall back.
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(as_text(response.body), originals.at(route.served_key));
    }
}

TEST(AssetServer, a_missing_script_is_answered_with_the_entry_document)
{
    OwnedAssetTable owned(site_files());
    // The fallback for a missing script is the entry document, served as HTML and carrying its
    // policy.
    AssetResponse response = serve_asset_from(owned.table(), "/assets/missing.js");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, "text/html");
    EXPECT_EQ(as_text(response.body), k_index);
    EXPECT_TRUE(response.content_security_policy.has_value());
}

TEST(AssetServer, only_files_below_the_tables_any_origin_prefix_are_served_to_any_origin)
{
    OwnedAssetTable owned(site_files());
    EXPECT_FALSE(serve_asset_from(owned.table(), "/assets/app.js").any_origin);

    // With the prefix /assets/, files under it are readable by any origin; the favicon and the
    // root are not.
    const AssetTable table = owned.table("/assets/");
    EXPECT_TRUE(serve_asset_from(table, "/assets/app.js").any_origin);
    EXPECT_TRUE(serve_asset_from(table, "/assets/style.css").any_origin);
    EXPECT_FALSE(serve_asset_from(table, "/favicon.svg").any_origin);
    EXPECT_FALSE(serve_asset_from(table, "/").any_origin);
    // A missing file below the prefix is answered with the entry document,
    // which stays the origin's own.
    AssetResponse missing = serve_asset_from(table, "/assets/missing.js");
    EXPECT_EQ(as_text(missing.body), k_index);
    EXPECT_FALSE(missing.any_origin);
}

struct TypeCase {
    const char* path;
    const char* content_type;
};

TEST(AssetServer, content_types_come_from_signature_then_extension)
{
    OwnedAssetTable owned(site_files());
    // The byte signature is checked before the extension; commented.svg shows SVG is still decided
    // by its extension.
    const std::vector<TypeCase> cases{
        {"/index.html", "text/html"},
        {"/notes", "text/html"},
        {"/assets/app.js", "text/javascript"},
        {"/assets/style.css", "text/css"},
        {"/favicon.svg", "image/svg+xml"},
        // Opens like an HTML document, but SVG goes by its extension.
        {"/assets/commented.svg", "image/svg+xml"},
        {"/favicon.ico", "image/x-icon"},
        {"/assets/geist-latin.woff2", "application/font-woff"},
        {"/assets/old.woff", "application/font-woff"},
        {"/assets/logo.png", "image/png"},
        // The signature wins over an extension that says nothing or otherwise.
        {"/assets/shot.bin", "image/png"},
        {"/assets/page.txt", "text/html"},
        {"/assets/notes.txt", "text/plain"},
        {"/assets/data.json", "application/json"},
        {"/assets/blob", "application/octet-stream"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.path);
        AssetResponse response = serve_asset_from(owned.table(), c.path);
        EXPECT_EQ(response.content_type, c.content_type);
        // Only HTML documents carry the policy.
        EXPECT_EQ(response.content_security_policy.has_value(), std::string(c.content_type) == "text/html");
    }
}

// Turns text into the byte vector a stored stream holds.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(AssetServer, a_stream_that_does_not_decode_counts_as_missing)
{
    OwnedAssetTable reference(site_files());
    std::vector<std::uint8_t> valid = reference.stream("/guide.html");
    // The valid stream with its last three bytes removed.
    std::vector<std::uint8_t> truncated(valid.begin(), valid.end() - 3);
    std::vector<std::uint8_t> trailing = valid;
    trailing.push_back(0);

    // Four kinds of damage: text that is not Brotli, a truncated stream, a stream with one extra
    // zero byte, and an empty stream.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> damage{
        {"garbage", bytes("not brotli at all, just text")},
        {"truncated", truncated},
        {"trailing byte", trailing},
        {"empty", {}},
    };
    for (const auto& [name, stream] : damage) {
        SCOPED_TRACE(name);
        OwnedAssetTable owned(site_files());
        owned.replace_stream("/guide.html", stream);
        // The same damage is put into both a page and a script, so one table shows how each kind
        // of path handles it.
        owned.replace_stream("/assets/app.js", stream);
        // "/guide" falls through to the next candidate, "/guide/index.html".
        EXPECT_EQ(as_text(serve_asset_from(owned.table(), "/guide").body), "<!doctype html><p>guide folder</p>");
        AssetResponse script = serve_asset_from(owned.table(), "/assets/app.js");
        // A damaged script is answered as a missing one is, with the entry document as text/html.
        EXPECT_EQ(script.content_type, "text/html");
        EXPECT_EQ(as_text(script.body), k_index);
    }
}

TEST(AssetServer, without_an_entry_document_the_answer_is_an_error)
{
    OwnedAssetTable damaged(site_files());
    damaged.replace_stream("/index.html", bytes("broken"));
    OwnedAssetTable empty({});

    // A damaged entry document and an empty table fail alike: 500, plain text, a message naming
    // /index.html, and no policy.
    for (const AssetTable& table : {damaged.table(), empty.table()}) {
        AssetResponse response = serve_asset_from(table, "/settings");
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.content_type, "text/plain");
        EXPECT_EQ(as_text(response.body), "the page's entry document /index.html is not available");
        EXPECT_FALSE(response.content_security_policy.has_value());
    }
    // Files that are intact are still served.
    EXPECT_EQ(as_text(serve_asset_from(damaged.table(), "/assets/app.js").body), "export const app = 1;\n");
}

TEST(AssetServer, large_assets_decode_completely)
{
    // Far more output than the compressed size, so the buffer has to grow.
    std::string text;
    // 60000 lines whose numbers step by 7919 modulo 10007.
    for (int i = 0; i < 60000; ++i)
        text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    OwnedAssetTable owned({text_file("/index.html", k_index), text_file("/assets/big.js", text)});
    // The compressed stream must be under a quarter of the text's size, so the decoded output far
    // outgrows the input.
    EXPECT_LT(owned.stream("/assets/big.js").size() * 4, text.size());
    EXPECT_EQ(as_text(serve_asset_from(owned.table(), "/assets/big.js").body), text);
}

}  // namespace
