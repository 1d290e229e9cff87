/*
 * Builds the Content-Security-Policy header from eight fixed directives and extends only
 * script-src and style-src with per-response sources. It also fills nonce placeholders with random
 * numbers from OpenSSL. replace_nonce_placeholders runs first, and the sources it returns become
 * the additions that build_content_security_policy appends.
 */
#include "assets/content_security_policy.h"

#include <openssl/rand.h>

#include <array>

namespace quenlow::assets {

namespace {

struct Directive {
    std::string_view name;
    std::string sources;
};

std::array<Directive, 8> base_policy()
{
    const std::string geogebra(k_geogebra_origin);
    return {{
        {"default-src", "'self'"},
        {"img-src", "'self' data: https:"},
        {"script-src", "'self' " + geogebra},
        {"style-src", "'self' 'unsafe-inline'"},
        {"connect-src", "'self' https: http://localhost:* http://127.0.0.1:*"},
        {"font-src", "'self' data:"},
        {"frame-src", geogebra},
        {"child-src", geogebra},
    }};
}

// Compares single-space-separated tokens. For example, with "'self' data:" and "data:", the first
// token is "'self'" and pos moves to 7. The next token is substr(7, 5), "data:", which matches.
bool has_source(std::string_view sources, std::string_view wanted)
{
    std::size_t pos = 0;
    while (pos <= sources.size()) {
        std::size_t end = sources.find(' ', pos);
        if (end == std::string_view::npos)
            end = sources.size();
        if (sources.substr(pos, end - pos) == wanted)
            return true;
        // After the last token pos becomes size plus one, which ends the loop.
        pos = end + 1;
    }
    return false;
}

std::optional<std::uint64_t> random_nonce()
{
    std::uint64_t value = 0;
    // RAND_bytes returns 1 only on success; any other value refuses the nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
        return std::nullopt;
    return value;
}

}  // namespace

std::string extend_sources(std::string_view sources, std::span<const std::string> additions)
{
    std::string extended(sources);
    if (additions.empty())
        return extended;
    // For example, an empty list with the addition "'nonce-5'" gives "'self' 'nonce-5'".
    if (!has_source(sources, "'self'"))
        extended += extended.empty() ? "'self'" : " 'self'";
    for (const std::string& source : additions) {
        extended += ' ';
        extended += source;
    }
    return extended;
}

std::string build_content_security_policy(const CspAdditions& additions)
{
    std::string policy;
    for (const Directive& directive : base_policy()) {
        std::string sources = directive.sources;
        if (directive.name == "script-src")
            sources = extend_sources(sources, additions.script_sources);
        else if (directive.name == "style-src")
            sources = extend_sources(sources, additions.style_sources);
        if (!policy.empty())
            policy += "; ";
        policy += directive.name;
        policy += ' ';
        policy += sources;
    }
    return policy;
}

std::optional<std::vector<std::string>> replace_nonce_placeholders(std::string& document, std::string_view placeholder)
{
    std::vector<std::string> sources;
    for (std::size_t at = document.find(placeholder); at != std::string::npos;
         at = document.find(placeholder, at)) {
        auto nonce = random_nonce();
        if (!nonce)
            return std::nullopt;
        std::string number = std::to_string(*nonce);
        document.replace(at, placeholder.size(), number);
        // The next search starts after the inserted digits, so a replacement is never scanned
        // again.
        at += number.size();
        sources.push_back("'nonce-" + number + "'");
    }
    return sources;
}

}  // namespace quenlow::assets
