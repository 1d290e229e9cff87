#pragma once

namespace quenlow::config {

// The program's identity as the app commands report it.
inline constexpr const char* k_product_name = "Quenlow";
inline constexpr const char* k_version = "1.0.0";
inline constexpr const char* k_identifier = "com.quenlow.app";

}  // namespace quenlow::config
