#include "line_protocol.h"

#include "bridge/base64.h"
#include "bridge/json_bytes.h"
#include "bridge/json_depth.h"
#include "config/origin.h"

namespace quenlow::bridge_server {

namespace {

using bridge::Json;

std::string optional_text(const Json& line, const char* name, const std::string& fallback)
{
    if (!line.contains(name))
        return fallback;
    if (!line[name].is_string())
        throw std::invalid_argument(std::string(name) + " must be text");
    return line[name].get<std::string>();
}

}  // namespace

Line parse_line(const std::string& text)
{
    Line line;
    // A request nested too deep is read only down to the limit, for its id.
    bool too_deep = bridge::json_nests_deeper_than(text);
    auto shallow = [](int depth, Json::parse_event_t, Json&) {
        return static_cast<std::size_t>(depth) <= bridge::k_max_json_depth;
    };
    Json json = too_deep ? Json::parse(text, shallow, false) : Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        line.error = "malformed request: not a JSON object";
        return line;
    }
    line.id = json.value("id", Json());
    if (too_deep) {
        line.error = "malformed request: " + bridge::too_deep_refusal();
        return line;
    }
    try {
        if (json.contains("server")) {
            line.server_query = optional_text(json, "server", "");
            return line;
        }
        bridge::Request request;
        if (!json.contains("cmd") || !json["cmd"].is_string())
            throw std::invalid_argument("cmd must be text");
        request.cmd = json["cmd"].get<std::string>();
        request.args = bridge::tagged_to_bytes(json.value("args", Json::object()));
        if (!request.args.is_object())
            throw std::invalid_argument("args must be an object");
        request.headers = json.value("headers", Json::object());
        if (!request.headers.is_object())
            throw std::invalid_argument("headers must be an object");
        if (json.contains("body") && !json["body"].is_null()) {
            auto body = json["body"].is_string() ? bridge::base64_decode(json["body"].get<std::string>())
                                                 : std::nullopt;
            if (!body)
                throw std::invalid_argument("body must be Base64 text");
            request.body = std::move(*body);
        }
        request.window = optional_text(json, "window", "main");
        request.origin = optional_text(json, "origin", config::k_app_origin);
        line.request = std::move(request);
    } catch (const std::exception& error) {
        line.error = std::string("malformed request: ") + error.what();
    }
    return line;
}

std::string format_success(const Json& id, const Json& value)
{
    return Json{{"id", id}, {"ok", true}, {"value", bridge::bytes_to_tagged(value)}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

std::string format_failure(const Json& id, const std::string& error)
{
    return Json{{"id", id}, {"ok", false}, {"error", error}}.dump(-1, ' ', false,
                                                                  Json::error_handler_t::replace);
}

}  // namespace quenlow::bridge_server
