/*
 * Tests how served responses get their Content-Security-Policy, using tables built in memory
 * through OwnedAssetTable, and also calls the policy builders directly. The entry document's
 * policy gains the hash of every script file in the table. Other HTML documents also add the
 * hashes of their own inline scripts. Nonce placeholders in a document are replaced in each
 * response by fresh decimal nonces that also enter the policy, and extend_sources adds 'self' only
 * when the list lacks it as a whole token.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/asset_server.h"
#include "assets/content_security_policy.h"

using namespace quenlow::assets;
using namespace quenlow::assets::testing;

namespace {

// SHA-256 sources of the fixture scripts, computed with the openssl tool.
const std::string k_hash_a = "'sha256-A37NHbOMIwwkh4fmD9e/wMsBAbGHtZU1tudIO+di01A='";  // "export const a = 1;\n"
const std::string k_hash_b = "'sha256-tdVGdT0zcJ3/UIpvLC5Uf0MiZ/uwW2jT2nT6X3van3o='";  // "export const b = 2;\n"
const std::string k_hash_inline_1 = "'sha256-CihokcEcBW4atb/CW/XWsvWwbTjqwQlE9nj9ii5ww5M='";  // "console.log(1)"
const std::string k_hash_inline_2 = "'sha256-aybePbPqnNCh3niMDkNgmlmjZUGb+g9wK0iprf/nwQc='";  // "\n  window.x = 2;\n"

// The entry document loads b.mjs but has no inline script body, so only file hashes can enter its
// policy.
const std::string k_index = "<!doctype html><html><head><script type=\"module\" src=\"/assets/b.mjs\"></script>"
                            "</head><body><div id=\"root\"></div></body></html>";

// Every directive is fixed except the script-src list, which the caller supplies whole.
std::string policy_with_script_sources(const std::string& script_sources)
{
    return "default-src 'self'; img-src 'self' data: https:; script-src " + script_sources +
           "; style-src 'self' 'unsafe-inline'; connect-src 'self' https: http://localhost:* http://127.0.0.1:*; "
           "font-src 'self' data:; frame-src https://www.geogebra.org; child-src https://www.geogebra.org";
}

TEST(ContentSecurityPolicy, base_policy_without_any_scripts)
{
    // With no script files in the table, script-src stays the base list.
    OwnedAssetTable owned({text_file("/index.html", "<!doctype html><p>no scripts</p>")});
    EXPECT_EQ(serve_asset_from(owned.table(), "/").content_security_policy,
              policy_with_script_sources("'self' https://www.geogebra.org"));
}

TEST(ContentSecurityPolicy, entry_document_gains_exactly_the_script_hash_list)
{
    OwnedAssetTable owned({
        text_file("/index.html", k_index),
        text_file("/assets/b.mjs", "export const b = 2;\n"),
        text_file("/assets/a.js", "export const a = 1;\n"),
        text_file("/assets/style.css", "body{}"),
    });
    // a comes before b although b.mjs is listed first and is the only one referenced: every script
    // file is hashed, in key order ("/assets/a.js" sorts before "/assets/b.mjs"). The CSS file
    // adds nothing.
    AssetResponse response = serve_asset_from(owned.table(), "/settings");
    EXPECT_EQ(response.content_security_policy,
              policy_with_script_sources("'self' https://www.geogebra.org " + k_hash_a + " " + k_hash_b));
    EXPECT_EQ(as_text(response.body), k_index);
}

TEST(ContentSecurityPolicy, inline_scripts_follow_the_script_hash_list)
{
    OwnedAssetTable owned({
        text_file("/index.html", k_index),
        text_file("/assets/a.js", "export const a = 1;\n"),
        text_file("/embed.html", "<!doctype html><script>console.log(1)</script><p>x</p>"
                                 "<script src=\"/assets/a.js\"></script><SCRIPT type=\"module\">\n  window.x = 2;\n</SCRIPT>"),
    });
    // Expected order: file hashes first, then inline bodies in document order. The uppercase
    // SCRIPT tag counts, its body is hashed with its leading newline and spaces, and the script
    // with a src and an empty body adds nothing.
    EXPECT_EQ(serve_asset_from(owned.table(), "/embed").content_security_policy,
              policy_with_script_sources("'self' https://www.geogebra.org " + k_hash_a + " " + k_hash_inline_1 +
                                         " " + k_hash_inline_2));
    // The entry document's own inline list is empty.
    EXPECT_EQ(serve_asset_from(owned.table(), "/").content_security_policy,
              policy_with_script_sources("'self' https://www.geogebra.org " + k_hash_a));
}

// True only when the whole text parses as an unsigned 64-bit decimal with no leading zero, "0"
// excepted. "007", "-1", "" and "18446744073709551616" (out of range) all give false. On empty
// text from_chars fails first, so text[0] is never read.
bool is_u64_decimal(const std::string& text)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && (text == "0" || text[0] != '0');
}

TEST(ContentSecurityPolicy, nonce_placeholders_become_fresh_numeric_nonces)
{
    const std::string document = "<!doctype html><script nonce=\"__QUENLOW_SCRIPT_NONCE__\">console.log(1)</script>"
                                 "<style nonce=\"__QUENLOW_STYLE_NONCE__\">p{}</style>"
                                 "<script nonce=\"__QUENLOW_SCRIPT_NONCE__\" src=\"/assets/a.js\"></script>";
    OwnedAssetTable owned({text_file("/index.html", document), text_file("/assets/a.js", "export const a = 1;\n")});

    // Capture groups 1 and 2 are the two script nonces in order, 3 and 4 the file hash and the
    // inline hash, and 5 the style nonce. Dots and stars are escaped so they match literally.
    const std::regex policy_shape(
        "default-src 'self'; img-src 'self' data: https:; "
        "script-src 'self' https://www\\.geogebra\\.org 'nonce-([0-9]+)' 'nonce-([0-9]+)' (\\S+) (\\S+); "
        "style-src 'self' 'unsafe-inline' 'nonce-([0-9]+)'; "
        "connect-src 'self' https: http://localhost:\\* http://127\\.0\\.0\\.1:\\*; font-src 'self' data:; "
        "frame-src https://www\\.geogebra\\.org; child-src https://www\\.geogebra\\.org");
    std::set<std::string> seen;
    // Two rounds: seen gathers all six nonces, so a repeat within one response or across both
    // fails.
    for (int round = 0; round < 2; ++round) {
        AssetResponse response = serve_asset_from(owned.table(), "/");
        ASSERT_TRUE(response.content_security_policy);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(*response.content_security_policy, match, policy_shape))
            << *response.content_security_policy;
        // The file hash follows the nonces, and the nonce-marked inline script is still hashed
        // after it.
        EXPECT_EQ(match[3], k_hash_a);
        EXPECT_EQ(match[4], k_hash_inline_1);
        const std::string first = match[1], second = match[2], style = match[5];
        for (const std::string& nonce : {first, second, style}) {
            EXPECT_TRUE(is_u64_decimal(nonce)) << nonce;
            EXPECT_TRUE(seen.insert(nonce).second) << "nonce " << nonce << " repeated";
        }
        // Each placeholder takes the nonce at its own position: the first script placeholder gets
        // the first script-src nonce, the second gets the second, and the style placeholder gets
        // the style-src nonce.
        EXPECT_EQ(as_text(response.body), "<!doctype html><script nonce=\"" + first +
                                              "\">console.log(1)</script><style nonce=\"" + style +
                                              "\">p{}</style><script nonce=\"" + second +
                                              "\" src=\"/assets/a.js\"></script>");
    }
}

TEST(ContentSecurityPolicy, style_sources_extend_style_src_only)
{
    // Style sources go only into style-src; with no script sources, script-src stays the base
    // list.
    std::string policy = build_content_security_policy({.script_sources = {}, .style_sources = {"'sha256-s'"}});
    EXPECT_EQ(policy, "default-src 'self'; img-src 'self' data: https:; script-src 'self' https://www.geogebra.org; "
                      "style-src 'self' 'unsafe-inline' 'sha256-s'; connect-src 'self' https: http://localhost:* "
                      "http://127.0.0.1:*; font-src 'self' data:; frame-src https://www.geogebra.org; "
                      "child-src https://www.geogebra.org");
}

TEST(ContentSecurityPolicy, extending_adds_self_only_when_absent)
{
    struct Case {
        std::string sources;
        std::vector<std::string> additions;
        std::string expected;
    };
    // 'self' is put before the additions only when no whole token equals it, so 'selfish' does not
    // count. With no additions the list is returned unchanged, even without 'self'. Empty sources
    // give "'self'" and the additions with no leading space.
    const std::vector<Case> cases{
        {"'self' https://x", {}, "'self' https://x"},
        {"https://x", {}, "https://x"},
        {"https://x", {"'nonce-1'"}, "https://x 'self' 'nonce-1'"},
        {"'self' https://x", {"'nonce-1'", "'sha256-a'"}, "'self' https://x 'nonce-1' 'sha256-a'"},
        {"https://x 'self'", {"'sha256-a'"}, "https://x 'self' 'sha256-a'"},
        {"'selfish'", {"'sha256-a'"}, "'selfish' 'self' 'sha256-a'"},
        {"", {"'sha256-a'"}, "'self' 'sha256-a'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extend_sources(c.sources, c.additions), c.expected) << "sources: " << c.sources;
}

}  // namespace
