#pragma once

namespace quenlow::config {

// The program's identity and package information, compiled in. The
// application context parses the version; the core `plugin:app` commands
// answer `name`, `version` and `identifier` from these.
inline constexpr const char* k_product_name = "Quenlow";
inline constexpr const char* k_version = "1.0.0";
inline constexpr const char* k_identifier = "com.quenlow.app";
inline constexpr const char* k_authors = "you";
inline constexpr const char* k_description = "Quenlow - AI-powered study assistant";

}  // namespace quenlow::config
