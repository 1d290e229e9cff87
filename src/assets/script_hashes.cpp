/*
 * Finds the inline scripts of an HTML document and turns bytes into a CSP hash source.
 * inline_scripts walks the document with three scanners. find_script_open locates a script start
 * tag, read_attributes steps over its attributes to the closing ">" while noting a src attribute,
 * and find_script_close locates the end tag from where the content starts. Every comparison of tag
 * and attribute names ignores case, and the scanners work on positions only, so the returned views
 * point into the caller's document, which must outlive them.
 */
#include "assets/script_hashes.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace quenlow::assets {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Sizes are compared first, so std::equal never reads past the end of b.
bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Position of the next "<script" that opens a script element (not "<scripts"
// or similar), or npos.
std::size_t find_script_open(std::string_view html, std::size_t from)
{
    constexpr std::string_view tag = "<script";
    // Each "<" is tried in turn; a candidate too close to the end to hold "<script" fails the end
    // <= size test and is passed over.
    for (std::size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1)) {
        std::size_t end = at + tag.size();
        // Accepts "<SCRIPT>", "<script type=module>", "<script/>" and a document that ends right
        // after the name, but not "<scripts>".
        if (end <= html.size() && equals_ignoring_case(html.substr(at, tag.size()), tag) &&
            (end == html.size() || is_space(html[end]) || html[end] == '>' || html[end] == '/'))
            return at;
    }
    return std::string_view::npos;
}

// Reads the attributes of a start tag from `pos` (just after its name) up to
// and including its ">"; returns the position after it and whether a src
// attribute was present.
std::pair<std::size_t, bool> read_attributes(std::string_view html, std::size_t pos)
{
    bool has_src = false;
    while (pos < html.size()) {
        char c = html[pos];
        if (c == '>')
            return {pos + 1, has_src};
        if (is_space(c) || c == '/') {
            ++pos;
            continue;
        }
        // A name runs until white space, ">", "/" or "="; a name of "src" in any case marks the
        // tag, with or without a value.
        std::size_t name_start = pos;
        while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>' && html[pos] != '/' &&
               html[pos] != '=')
            ++pos;
        if (equals_ignoring_case(html.substr(name_start, pos - name_start), "src"))
            has_src = true;
        while (pos < html.size() && is_space(html[pos]))
            ++pos;
        // An attribute without "=" has no value, and the loop goes on from the character it
        // stopped at.
        if (pos >= html.size() || html[pos] != '=')
            continue;
        ++pos;
        while (pos < html.size() && is_space(html[pos]))
            ++pos;
        // A quoted value is skipped to its matching quote, so a ">" inside quotes does not end the
        // tag; an unclosed quote runs to the end of the document.
        if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
            std::size_t close = html.find(html[pos], pos + 1);
            pos = close == std::string_view::npos ? html.size() : close + 1;
        } else {
            while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>')
                ++pos;
        }
    }
    // Reaching the end without ">" puts the content start at the end, so that script's text is
    // empty.
    return {html.size(), has_src};
}

std::size_t find_script_close(std::string_view html, std::size_t from)
{
    constexpr std::string_view tag = "</script";
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 1)) {
        // substr clamps at the end of the document, so a "</" too near the end to hold the whole
        // tag never matches.
        if (equals_ignoring_case(html.substr(at, tag.size()), tag))
            return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string csp_sha256_source(std::span<const std::uint8_t> bytes)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    // A one-shot digest over the whole span; its 32 bytes become 44 Base64 characters, so with the
    // prefix and the closing quote the result is 53 characters long.
    SHA256(bytes.data(), bytes.size(), digest.data());
    // Base64 of 32 bytes is 44 characters; EVP_EncodeBlock adds a terminator.
    std::array<unsigned char, 45> base64{};
    // The returned count excludes the terminator, so the string below holds exactly the 44
    // characters.
    int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest.size()));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(length)) +
           "'";
}

std::vector<std::string_view> inline_scripts(std::string_view html)
{
    std::vector<std::string_view> scripts;
    std::size_t pos = 0;
    while ((pos = find_script_open(html, pos)) != std::string_view::npos) {
        // The content begins just after the start tag's ">".
        auto [content_start, has_src] = read_attributes(html, pos + std::string_view("<script").size());
        std::size_t close = find_script_close(html, content_start);
        // A script with no end tag runs to the end of the document.
        std::size_t content_end = close == std::string_view::npos ? html.size() : close;
        // A script with src is skipped even when text stands between its tags; one with nothing
        // between its tags gives an empty view, which still gets hashed.
        if (!has_src)
            scripts.push_back(html.substr(content_start, content_end - content_start));
        // The next search starts at the end tag, whose "</" cannot match "<script", so each script
        // is visited once.
        pos = content_end;
    }
    return scripts;
}

}  // namespace quenlow::assets
