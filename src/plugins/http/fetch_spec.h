#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/message.h"

namespace quenlow::plugins::http {

using HeaderPair = std::pair<std::string, std::string>;

// One request as the page described it in `fetch`'s clientConfig.
struct FetchSpec {
    std::string method = "GET";
    std::string url;
    std::vector<HeaderPair> headers;
    bridge::Bytes body;
    bool has_body = false;
};

// Reads {clientConfig: {method, url, headers: [[name, value], ...], data}} from
// a `fetch` request. `data` may be bytes, a list of byte values or null; when
// it is null or absent, the request's raw body (if any) is the request body.
// Returns the spec or the error text. Names, values and the method are
// checked so that no line break or other control character can reach the
// request head.
std::variant<FetchSpec, std::string> parse_fetch_spec(bridge::Request& request);

}  // namespace quenlow::plugins::http
