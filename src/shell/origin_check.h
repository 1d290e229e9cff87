#pragma once

#include <string>

namespace quenlow::shell {

// "scheme://host[:port]" of an absolute URI, lower-case scheme and host;
// empty when the URI has no host (about:, data:, file:).
std::string origin_of(const std::string& uri);

// The user-script URL pattern that admits every document of `origin`
// ("scheme://host[:port]"). WebKit's patterns name no port and match any, so
// the port is left out; the bridge still checks the page's full origin.
std::string documents_pattern_of(const std::string& origin);

}  // namespace quenlow::shell
