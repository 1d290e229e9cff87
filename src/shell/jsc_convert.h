#pragma once

#include <string>

#include <jsc/jsc.h>

#include "bridge/message.h"

namespace quenlow::shell {

// Reads a page request {cmd, args, headers, body} into `request`. Returns the
// error text when the value is not such a request.
std::string read_request(JSCValue* value, bridge::Request& request);

// Converts a command's value for the relay: [has_bytes, value], the value as
// JSON with any Json binary written as {"$bytes": Base64}, which the relay
// turns into a Uint8Array for the page (typed arrays do not cross the web
// view's reply as typed arrays).
JSCValue* to_relay_value(JSCContext* context, const bridge::Json& value);

}  // namespace quenlow::shell
