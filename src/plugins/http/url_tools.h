#pragma once

#include <optional>
#include <string>

#include "bridge/result.h"

namespace quenlow::plugins::http {

// The http commands' URL scope (the permission set's): fails with the refusal
// text for a URL outside it.
bridge::Result<void> require_in_scope(const std::string& url);

// Resolves a redirect's Location against the URL that answered with it.
// Returns nothing when the result is not a usable URL.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location);

// "scheme://host:port" of a URL (the port filled in when the URL omits it),
// empty when the URL does not parse.
std::string origin_of(const std::string& url);

}  // namespace quenlow::plugins::http
