#pragma once

namespace quenlow::config {

// The page is served from this custom, secure scheme; requests from any other
// origin are refused by the bridge.
inline constexpr const char* k_app_scheme = "quenlow";
inline constexpr const char* k_app_origin = "quenlow://localhost";
inline constexpr const char* k_app_entry_url = "quenlow://localhost/index.html";

// Only a development build loads the page from the development server and
// admits its origin.
inline constexpr const char* k_dev_server_url = "http://localhost:1420/";
inline constexpr const char* k_dev_server_origin = "http://localhost:1420";

}  // namespace quenlow::config
