#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenlow::config {

// The default window icon: 32 x 32 pixels of straight (not premultiplied)
// 8-bit RGBA, rows from the top. The window shows it and the tray uses it.
inline constexpr int k_default_icon_size = 32;
inline constexpr std::size_t k_default_icon_bytes = std::size_t{k_default_icon_size} * k_default_icon_size * 4;

extern const std::array<std::uint8_t, k_default_icon_bytes> k_default_icon_pixels;

}  // namespace quenlow::config
