#pragma once

#include <optional>
#include <string>

#include "bridge/message.h"

namespace quenlow::bridge_server {

// One line of input: a bridge request, or a question to the server itself.
struct Line {
    bridge::Json id;
    std::optional<bridge::Request> request;
    std::string server_query;  // "events": what the stand-in desktop recorded; "page-gone": as a reload does
    std::string error;         // set when the line is not a valid request
};

// {"id", "cmd", "args"?, "headers"?, "body"? (Base64), "window"?, "origin"?}
// or {"id", "server": "events"}. The window defaults to "main" and the origin
// to the application's own; a test sets them to see the gate refuse.
Line parse_line(const std::string& text);

std::string format_success(const bridge::Json& id, const bridge::Json& value);
std::string format_failure(const bridge::Json& id, bridge::ErrorKind kind, const std::string& message);

}  // namespace quenlow::bridge_server
