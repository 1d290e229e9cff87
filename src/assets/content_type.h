#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quenlow::assets {

inline constexpr std::string_view k_html_type = "text/html";

// The content type of an asset: from the content's signature where it has one,
// otherwise from the key's extension; SVG always by extension, because an SVG
// file may open with a comment that reads like the start of an HTML document.
std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> content);

// True for the files whose hash goes into the script hash list.
bool is_script_key(std::string_view key);

}  // namespace quenlow::assets
