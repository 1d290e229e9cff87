#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::assets {

// The answer to one request for a path of the application's origin.
struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
    // Set for HTML documents only: the Content-Security-Policy header value.
    std::optional<std::string> content_security_policy;
};

// Answers a request path ("/", "/index.html", "/notes/3", "/assets/x.js")
// from the asset table compiled into the program.
AssetResponse serve_asset(std::string_view path);

}  // namespace quenlow::assets
