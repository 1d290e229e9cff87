/*
 * Turns a request path into a response from an asset table. The path becomes a key, and four
 * candidate keys are tried in order. The first stored file that decompresses is typed, and an HTML
 * document gets fresh nonces and a Content-Security-Policy. Because placeholders are filled per
 * response, each served document carries its own nonce numbers. A failure comes back as a 500
 * text/plain response.
 */
#include "assets/asset_server.h"

#include <array>
#include <cstdio>
#include <string>

#include "assets/asset_table.h"
#include "assets/brotli_codec.h"
#include "assets/content_security_policy.h"
#include "assets/content_type.h"

namespace quenlow::assets {

namespace {

constexpr std::string_view k_entry_document = "/index.html";

AssetResponse failure(std::string_view message)
{
    return {.status = 500, .content_type = "text/plain", .body = {message.begin(), message.end()}};
}

// The key a request path names: one trailing "/" removed, a leading "/" ensured.
std::string key_for_path(std::string_view path)
{
    // Examples: "/notes/" becomes "/notes", "notes/3" becomes "/notes/3", and "/" becomes "" and
    // then "/".
    if (path.ends_with('/'))
        path.remove_suffix(1);
    std::string key(path);
    if (!key.starts_with('/'))
        key.insert(key.begin(), '/');
    return key;
}

std::vector<std::string> append_all(std::vector<std::string> sources, std::span<const std::string_view> more)
{
    sources.insert(sources.end(), more.begin(), more.end());
    return sources;
}

// Fills in the document's nonces and attaches its policy.
AssetResponse html_response(const AssetTable& table, const AssetEntry& entry, std::vector<std::uint8_t> body)
{
    std::string document(body.begin(), body.end());
    auto script_nonces = replace_nonce_placeholders(document, k_script_nonce_placeholder);
    auto style_nonces = replace_nonce_placeholders(document, k_style_nonce_placeholder);
    if (!script_nonces || !style_nonces)
        return failure("could not draw a random nonce for the page's content-security policy");

    // No style hashes are added: 'unsafe-inline' already admits inline styles,
    // and a hash in the list would switch it off for the page's style attributes.
    CspAdditions additions{
        .script_sources = append_all(append_all(std::move(*script_nonces), table.script_hashes()),
                                     entry.inline_script_hashes),
        .style_sources = std::move(*style_nonces),
    };
    return {.status = 200,
            .content_type = std::string(k_html_type),
            .body = {document.begin(), document.end()},
            .content_security_policy = build_content_security_policy(additions)};
}

}  // namespace

AssetResponse serve_asset_from(const AssetTable& table, std::string_view path)
{
    const std::string key = key_for_path(path);
    // For "/notes" the candidates are "/notes", "/notes.html", "/notes/index.html" and finally
    // "/index.html", so an unknown route falls back to the entry document.
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                                std::string(k_entry_document)};
    for (const std::string& candidate : candidates) {
        const AssetEntry* entry = table.find(candidate);
        if (!entry)
            continue;
        // A stream that does not decode is treated as a missing file.
        auto body = brotli_decompress(entry->compressed);
        if (!body) {
            std::fprintf(stderr, "[assets] stored stream of %.*s does not decompress\n",
                         static_cast<int>(entry->key.size()), entry->key.data());
            // Moving on to the next candidate means a corrupt "/notes.html" can still give way to
            // "/index.html".
            continue;
        }
        // The type is decided from the key and the decompressed bytes together. Only the exact
        // HTML type takes the nonce and policy path.
        std::string_view type = content_type_for(entry->key, *body);
        if (type == k_html_type)
            return html_response(table, *entry, std::move(*body));
        return {.status = 200,
                .content_type = std::string(type),
                .body = std::move(*body),
                .any_origin = table.served_to_any_origin(entry->key)};
    }
    return failure("the page's entry document /index.html is not available");
}

AssetResponse serve_asset(std::string_view path) { return serve_asset_from(compiled_asset_table(), path); }

}  // namespace quenlow::assets
