/*
 * Reads one line of the bridge server's JSON line protocol into a Line and formats the answers.
 * parse_line checks nesting depth on the raw text before parsing. It keeps the id so that even a
 * refused line can be answered, then tells server queries apart from bridge requests, whose
 * members read_request checks one by one. format_success and format_failure echo the id with an ok
 * flag, and success values have their bytes tagged.
 */
#include "line_protocol.h"

#include "bridge/base64.h"
#include "bridge/json_bytes.h"
#include "bridge/json_depth.h"
#include "config/origin.h"

namespace quenlow::bridge_server {

namespace {

using bridge::Json;

// An absent member gives the fallback. A member that is present but not a string is an error, so
// null is refused as well.
bridge::Result<std::string> optional_text(const Json& line, const char* name, const std::string& fallback)
{
    if (!line.contains(name))
        return fallback;
    if (!line[name].is_string())
        return bridge::Error{std::string(name) + " must be text"};
    return line[name].get<std::string>();
}

bridge::Result<bridge::Request> read_request(const Json& json)
{
    bridge::Request request;
    if (!json.contains("cmd") || !json["cmd"].is_string())
        return bridge::Error{"cmd must be text"};
    request.cmd = json["cmd"].get<std::string>();
    // args goes through tagged_to_bytes first, and any error it reports is returned as is. The
    // object check comes only after that conversion.
    auto args = bridge::tagged_to_bytes(json.value("args", Json::object()));
    if (!args)
        return bridge::Error{args.error()};
    request.args = std::move(args).value();
    if (!request.args.is_object())
        return bridge::Error{"args must be an object"};
    request.headers = json.value("headers", Json::object());
    if (!request.headers.is_object())
        return bridge::Error{"headers must be an object"};
    if (json.contains("body") && !json["body"].is_null()) {
        // A non-string body and a string that fails to decode get the same error.
        auto body = json["body"].is_string() ? bridge::base64_decode(json["body"].get<std::string>()) : std::nullopt;
        if (!body)
            return bridge::Error{"body must be Base64 text"};
        request.body = std::move(*body);
    }
    auto window = optional_text(json, "window", "main");
    if (!window)
        return bridge::Error{window.error()};
    auto origin = optional_text(json, "origin", config::k_app_origin);
    if (!origin)
        return bridge::Error{origin.error()};
    request.window = std::move(window).value();
    request.origin = std::move(origin).value();
    return request;
}

}  // namespace

Line parse_line(const std::string& text)
{
    Line line;
    // A request nested too deep is read only down to the limit, for its id.
    bool too_deep = bridge::json_nests_deeper_than(text);
    // During a too-deep parse, this callback discards every value nested deeper than
    // k_max_json_depth. The kept tree stays shallow while the top-level id survives.
    auto shallow = [](int depth, Json::parse_event_t, Json&) {
        return static_cast<std::size_t>(depth) <= bridge::k_max_json_depth;
    };
    // With exceptions turned off, text that fails to parse comes back as a discarded value instead
    // of throwing.
    Json json = too_deep ? Json::parse(text, shallow, false) : Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        line.error = "malformed request: not a JSON object";
        return line;
    }
    // The id is read before any later check, so every error below is answered with the caller's
    // id. A missing id becomes null.
    line.id = json.value("id", Json());
    if (too_deep) {
        line.error = "malformed request: " + bridge::too_deep_refusal();
        return line;
    }
    // Any line with a server member is treated as a query and never read as a request, even if it
    // also has cmd.
    if (json.contains("server")) {
        auto query = optional_text(json, "server", "");
        if (!query)
            line.error = "malformed request: " + query.error();
        else
            line.server_query = std::move(query).value();
        return line;
    }
    auto request = read_request(json);
    if (!request)
        line.error = "malformed request: " + request.error();
    else
        line.request = std::move(request).value();
    return line;
}

std::string format_success(const Json& id, const Json& value)
{
    // The replace handler writes U+FFFD in place of invalid UTF-8 instead of throwing. An answer
    // is therefore always produced, even for text that is not valid UTF-8.
    return Json{{"id", id}, {"ok", true}, {"value", bridge::bytes_to_tagged(value)}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

std::string format_failure(const Json& id, bridge::ErrorKind kind, const std::string& message)
{
    return Json{{"id", id}, {"ok", false}, {"error", bridge::error_reply(kind, message)}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quenlow::bridge_server
