/*
 * Picks the content type an asset is served with. content_type_for first checks the key's
 * extension for SVG. Next it compares the content's leading bytes against a table of binary
 * signatures, a RIFF/WEBP container and a set of HTML tag openings. Only then does it look up the
 * lowercased extension, with a generic binary type for anything unmatched. lower_extension is
 * shared by every path that reads the key, so extension matching is case-insensitive throughout,
 * and is_script_key uses it to pick out JavaScript keys.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace quenlow::assets {

namespace {

// Maps one lowercased extension, without its dot, to a type; type_from_extension scans the table
// in order and takes the first equal entry.
struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

// Module scripts need a JavaScript type; the fonts keep the type the page's
// style sheet has always been served with.
constexpr std::array k_extension_types{
    ExtensionType{"html", "text/html"},
    ExtensionType{"htm", "text/html"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"map", "application/json"},
    ExtensionType{"webmanifest", "application/manifest+json"},
    ExtensionType{"png", "image/png"},
    ExtensionType{"jpg", "image/jpeg"},
    ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"gif", "image/gif"},
    ExtensionType{"webp", "image/webp"},
    ExtensionType{"avif", "image/avif"},
    ExtensionType{"ico", "image/x-icon"},
    ExtensionType{"woff2", "application/font-woff"},
    ExtensionType{"woff", "application/font-woff"},
    ExtensionType{"ttf", "font/ttf"},
    ExtensionType{"otf", "font/otf"},
    ExtensionType{"wasm", "application/wasm"},
    ExtensionType{"txt", "text/plain"},
    ExtensionType{"xml", "application/xml"},
    ExtensionType{"pdf", "application/pdf"},
};

// Returned when neither a signature nor a known extension matches, which includes every key with
// no extension.
constexpr std::string_view k_unknown_type = "application/octet-stream";

struct Signature {
    std::string_view bytes;
    std::string_view type;
};

// Checked in order and the first prefix match wins; the entries that begin with zero bytes are
// built with an explicit length of 4 because a plain string literal would stop at its first zero.
constexpr std::array k_binary_signatures{
    Signature{"\x89PNG\r\n\x1a\n", "image/png"},
    Signature{"\xff\xd8\xff", "image/jpeg"},
    Signature{"GIF87a", "image/gif"},
    Signature{"GIF89a", "image/gif"},
    Signature{std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
    Signature{"wOF2", "application/font-woff"},
    Signature{"wOFF", "application/font-woff"},
    Signature{std::string_view("\x00\x01\x00\x00", 4), "font/ttf"},
    Signature{"OTTO", "font/otf"},
    Signature{std::string_view("\x00" "asm", 4), "application/wasm"},
    Signature{"%PDF-", "application/pdf"},
};

// Tag openings that mark a document as HTML when they come first (after
// white space), followed by a space or ">".
constexpr std::array<std::string_view, 17> k_html_openings{
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
    "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--",
};

// Views the bytes as characters without copying; the view is only valid while the span's storage
// is.
std::string_view as_chars(std::span<const std::uint8_t> content)
{
    return {reinterpret_cast<const char*>(content.data()), content.size()};
}

bool starts_html(std::string_view text)
{
    // Leading white space is skipped; a text that is empty or all white space is never taken as
    // HTML.
    std::size_t start = text.find_first_not_of(" \t\n\f\r");
    if (start == std::string_view::npos)
        return false;
    text.remove_prefix(start);
    return std::any_of(k_html_openings.begin(), k_html_openings.end(), [&](std::string_view opening) {
        // The <= keeps one character after the opening for the check below: a text that is exactly
        // "<P" has nothing after it and is rejected.
        if (text.size() <= opening.size())
            return false;
        // The openings hold only upper-case letters, so only the document's character is folded;
        // "<!--" has no letters and compares as it stands.
        auto same_letter = [](char want, char got) { return std::toupper(static_cast<unsigned char>(got)) == want; };
        if (!std::equal(opening.begin(), opening.end(), text.begin(), same_letter))
            return false;
        // The opening must end at a space or ">", so "<A" matches "<a href" but not "<abbr>", and
        // "<B" does not match "<BODY", which has its own entry.
        char next = text[opening.size()];
        return next == ' ' || next == '>';
    });
}

std::optional<std::string_view> type_from_signature(std::span<const std::uint8_t> content)
{
    std::string_view text = as_chars(content);
    for (const Signature& signature : k_binary_signatures) {
        if (text.starts_with(signature.bytes))
            return signature.type;
    }
    // The content must start with "RIFF" and carry "WEBP" at offset 8; the four bytes in between
    // are not checked, and content shorter than 12 bytes cannot hold both.
    if (text.size() >= 12 && text.starts_with("RIFF") && text.substr(8, 4) == "WEBP")
        return "image/webp";
    // HTML is tried only after every binary signature, so content that opens with one of the
    // listed tags is typed HTML whatever its extension.
    if (starts_html(text))
        return k_html_type;
    return std::nullopt;
}

std::string lower_extension(std::string_view key)
{
    // Only the last path segment is read, so a dot in a folder name is ignored: "/a.b/c" yields
    // empty text, "/x/Site.MIN.JS" yields "js".
    std::size_t slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    // A trailing dot gives an empty extension, which matches no table entry.
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string_view type_from_extension(std::string_view key)
{
    std::string extension = lower_extension(key);
    for (const ExtensionType& entry : k_extension_types) {
        if (entry.extension == extension)
            return entry.type;
    }
    return k_unknown_type;
}

}  // namespace

// Because signatures come before extensions, recognisable content wins over the key: a PNG stored
// under "/logo.jpg" is typed image/png.
std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> content)
{
    if (lower_extension(key) == "svg")
        return "image/svg+xml";
    if (auto sniffed = type_from_signature(content))
        return *sniffed;
    return type_from_extension(key);
}

bool is_script_key(std::string_view key)
{
    // Case-insensitive through lower_extension: "/app.MJS" counts, "/app.json" does not.
    std::string extension = lower_extension(key);
    return extension == "js" || extension == "mjs";
}

}  // namespace quenlow::assets
