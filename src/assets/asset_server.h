#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::assets {

class AssetTable;

// The answer to one request for a path of the application's origin.
struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
    // Set for HTML documents only: the Content-Security-Policy header value.
    std::optional<std::string> content_security_policy;
    // Whether the answer may be read by any origin (Access-Control-Allow-Origin: *).
    bool any_origin = false;
};

// Answers a request path ("/", "/index.html", "/notes/3", "/assets/x.js")
// from the asset table compiled into the program.
AssetResponse serve_asset(std::string_view path);

// The same answer from a given table. A path that names no file gets the
// entry document "/index.html", so that a reload on one of the page's own
// routes starts the page again; only when even that is unavailable is the
// answer an error.
AssetResponse serve_asset_from(const AssetTable& table, std::string_view path);

}  // namespace quenlow::assets
