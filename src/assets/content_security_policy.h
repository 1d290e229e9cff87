#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::assets {

// The one origin the GeoGebra applet's deployment script and frames come from.
inline constexpr std::string_view k_geogebra_origin = "https://www.geogebra.org";

// Written into an HTML document where a script or style element needs a nonce;
// every occurrence is replaced by a fresh random number when it is served.
inline constexpr std::string_view k_script_nonce_placeholder = "__QUENLOW_SCRIPT_NONCE__";
inline constexpr std::string_view k_style_nonce_placeholder = "__QUENLOW_STYLE_NONCE__";

// The sources an HTML response adds to the base policy.
struct CspAdditions {
    std::vector<std::string> script_sources;
    std::vector<std::string> style_sources;
};

// Appends sources to a directive's source list: nothing changes when there are
// none; otherwise "'self'" first if the list lacks it, then the additions.
std::string extend_sources(std::string_view sources, std::span<const std::string> additions);

// The header value: the eight directives in their fixed order, joined by "; ",
// with script-src and style-src extended.
std::string build_content_security_policy(const CspAdditions& additions);

// Replaces every occurrence of the placeholder in the document by a fresh
// random unsigned 64-bit decimal number and returns one "'nonce-N'" source per
// occurrence; nullopt when no random number could be drawn.
std::optional<std::vector<std::string>> replace_nonce_placeholders(std::string& document, std::string_view placeholder);

}  // namespace quenlow::assets
