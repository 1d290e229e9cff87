#pragma once

#include <string>

#include <jsc/jsc.h>

#include "bridge/message.h"
#include "bridge/result.h"

namespace quenlow::shell {

// The relay's message parsed: the JSON text of one request, or of a list of
// requests sent together. Discarded when the value is not JSON text; text
// nested too deep is not parsed at all and reads as the refusal's text, which
// read_request answers.
bridge::Json read_message(JSCValue* value);
// The same, for the message's text itself.
bridge::Json read_message_text(const char* json);

// Reads one request, {cmd, args, headers, body} with the body as
// {"$bytes": Base64}, out of `message` into `request`. Fails, saying why,
// when it is not such a request.
bridge::Result<void> read_request(bridge::Json& message, bridge::Request& request);

// The reply text for a command's value: the JSON text of [has_bytes, value],
// with any Json binary written as {"$bytes": Base64}. The page turns those
// into Uint8Array (typed arrays do not cross the web view's reply as typed
// arrays, and objects would lose their key order). Safe on any thread.
std::string reply_text(const bridge::Json& value);

// The text a failure reaches the page as: the JSON text of
// {"kind": ..., "message": ...}. Safe on any thread.
std::string failure_text(bridge::ErrorKind kind, const std::string& message);

// One answer within the reply to requests sent together: [1, reply text] or
// [0, {"kind": ..., "message": ...}].
std::string batch_answer_text(const bridge::Outcome& outcome);

}  // namespace quenlow::shell
