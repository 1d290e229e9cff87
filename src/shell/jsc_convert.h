#pragma once

#include <string>

#include <jsc/jsc.h>

#include "bridge/message.h"

namespace quenlow::shell {

// Reads a page request, the JSON text of {cmd, args, headers, body} with the
// body as {"$bytes": Base64}, into `request`. Returns the error text when the
// value is not such a request.
std::string read_request(JSCValue* value, bridge::Request& request);

// The reply text for a command's value: the JSON text of [has_bytes, value],
// with any Json binary written as {"$bytes": Base64}. The page turns those
// into Uint8Array (typed arrays do not cross the web view's reply as typed
// arrays, and objects would lose their key order). Safe on any thread.
std::string reply_text(const bridge::Json& value);

}  // namespace quenlow::shell
