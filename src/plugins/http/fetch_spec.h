#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/message.h"
#include "bridge/result.h"

namespace quenlow::plugins::http {

using HeaderPair = std::pair<std::string, std::string>;

// Header names compare without regard to case.
bool same_header_name(std::string_view a, std::string_view b);
// The first value of the named header, or null.
const std::string* find_header(const std::vector<HeaderPair>& headers, std::string_view name);

// One request as the page described it in `fetch`'s clientConfig.
struct FetchSpec {
    std::string method = "GET";
    std::string url;
    std::vector<HeaderPair> headers;
    bridge::Bytes body;
    bool has_body = false;
    // The most response-body bytes the page accepts; none when absent.
    std::optional<std::uint64_t> max_body;
};

// The refusal of a response body that exceeds the request's `max_body`.
std::string body_too_large(const std::string& url, std::uint64_t max_body);

// Reads {clientConfig: {method, url, headers: [[name, value], ...], data,
// maxBodyBytes}} from a `fetch` request; `maxBodyBytes`, when given, is a
// positive whole number. `data` may be bytes, a list of byte values or null; when
// it is null or absent, the request's raw body (if any) is the request body.
// Names, values and the method are checked so that no line break or other
// control character can reach the request head.
bridge::Result<FetchSpec> parse_fetch_spec(bridge::Request& request);

}  // namespace quenlow::plugins::http
