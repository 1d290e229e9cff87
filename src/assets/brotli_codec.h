#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quenlow::assets {

// The quality the build compresses the page's files with: the densest, since
// compression happens once at build time and decoding speed barely depends on it.
inline constexpr int k_asset_brotli_quality = 11;

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> data, int quality);

// Decodes one complete stream into a fresh buffer whose initial capacity is
// the compressed size; nullopt for a corrupt or truncated stream or for bytes
// after its end.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace quenlow::assets
