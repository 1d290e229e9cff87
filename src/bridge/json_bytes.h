#pragma once

#include "bridge/message.h"
#include "bridge/result.h"

namespace quenlow::bridge {

// Bytes inside a JSON value travel as Json binary within the host. A transport
// that speaks plain JSON text writes them as {"$bytes": Base64}; these two map
// between the forms, at any depth.
Json bytes_to_tagged(const Json& value);

// Fails for a {"$bytes"} object whose text is not Base64.
Result<Json> tagged_to_bytes(const Json& value);

}  // namespace quenlow::bridge
