#pragma once

#include <string>

#include <jsc/jsc.h>

#include "bridge/message.h"

namespace quenlow::shell {

// Reads a page request {cmd, args, headers, body} into `request`. Returns the
// error text when the value is not such a request.
std::string read_request(JSCValue* value, bridge::Request& request);

// Converts a command's value for the page: Json binary becomes a Uint8Array
// (also inside objects and arrays), everything else goes through JSON.
JSCValue* to_page_value(JSCContext* context, const bridge::Json& value);

}  // namespace quenlow::shell
