#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::assets {

// "'sha256-" + standard Base64 (padded) of the SHA-256 of the bytes + "'".
std::string csp_sha256_source(std::span<const std::uint8_t> bytes);

// The text of every inline script of an HTML document (a script element
// without a src attribute), in document order.
std::vector<std::string_view> inline_scripts(std::string_view html);

}  // namespace quenlow::assets
