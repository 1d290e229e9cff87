#pragma once

#include <string>

namespace quenlow::shell {

// "scheme://host[:port]" of an absolute URI, lower-case scheme and host;
// empty when the URI has no host (about:, data:, file:).
std::string origin_of(const std::string& uri);

}  // namespace quenlow::shell
