/*
 * Converts between the web view's message text and the bridge's request and reply forms. Incoming
 * text is depth-checked before it is parsed. read_request then moves cmd, args, headers and a
 * Base64 body out of the parsed object instead of copying them. Outgoing values become the text
 * [has_bytes, value] with binary parts written as tagged Base64, and each batch answer adds a
 * leading 1 or 0 for success.
 */
#include "shell/jsc_convert.h"

#include "bridge/base64.h"
#include "bridge/json_bytes.h"
#include "bridge/json_depth.h"
#include "glib/glib_ptr.h"

namespace quenlow::shell {

namespace {

// An absent or null member reads as an empty object; anything else must be
// an object.
bridge::Result<void> read_object(bridge::Json& message, const char* name, bridge::Json& out)
{
    auto member = message.find(name);
    if (member == message.end() || member->is_null()) {
        out = bridge::Json::object();
        return {};
    }
    if (!member->is_object())
        return bridge::Error{std::string(name) + " must be an object"};
    // The member is moved out, so `message` must not be read for it afterwards.
    out = std::move(*member);
    return {};
}

bridge::Result<void> read_body(const bridge::Json& message, bridge::Bytes& out)
{
    auto body = message.find("body");
    if (body == message.end() || body->is_null())
        return {};
    // Only an object whose single member is "$bytes" counts as a body; e.g. {"$bytes": "...", "x":
    // 1} is refused.
    auto tagged = body->is_object() && body->size() == 1 ? body->find("$bytes") : body->end();
    if (tagged == body->end() || !tagged->is_string())
        return bridge::Error{"body must be a Uint8Array"};
    auto bytes = bridge::base64_decode(tagged->get_ref<const std::string&>());
    if (!bytes)
        return bridge::Error{"body is not valid Base64"};
    out = std::move(*bytes);
    return {};
}

bool holds_binary(const bridge::Json& value)
{
    if (value.is_binary())
        return true;
    // Arrays and objects are searched recursively, so one binary value anywhere marks the whole
    // reply as holding bytes.
    if (value.is_structured()) {
        for (const auto& item : value)
            if (holds_binary(item))
                return true;
    }
    return false;
}

}  // namespace

bridge::Json read_message(JSCValue* value)
{
    if (!value || !jsc_value_is_string(value))
        // Not braced: a braced value_t would make a one-element array.
        return bridge::Json(bridge::Json::value_t::discarded);  // NOLINT(modernize-return-braced-init-list)
    glib::GCharPtr text(jsc_value_to_string(value));
    // A null string from JSC is read as empty text, which fails to parse and yields a discarded
    // value.
    return read_message_text(text ? text.get() : "");
}

bridge::Json read_message_text(const char* json)
{
    // The depth check runs on the raw text, so deeply nested input never reaches the recursive
    // parser.
    if (bridge::json_nests_deeper_than(json))
        return bridge::too_deep_refusal();
    // Exceptions are disabled, so malformed text yields a discarded value instead of throwing.
    return bridge::Json::parse(json, nullptr, false);
}

bridge::Result<void> read_request(bridge::Json& message, bridge::Request& request)
{
    // A bare string is the refusal that read_message_text returns for text nested too deep, so
    // that string becomes the error.
    if (message.is_string())
        return bridge::Error{message.get<std::string>()};
    if (!message.is_object())
        return bridge::Error{"the request must be an object {cmd, args, headers, body}"};
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string())
        return bridge::Error{"the request's cmd must be a string"};
    // The command name is moved out of the message rather than copied.
    request.cmd = std::move(cmd->get_ref<std::string&>());
    if (auto args = read_object(message, "args", request.args); !args)
        return args;
    if (auto headers = read_object(message, "headers", request.headers); !headers)
        return headers;
    return read_body(message, request.body);
}

std::string reply_text(const bridge::Json& value)
{
    // The replace handler writes invalid UTF-8 as replacement characters, so dump does not throw.
    constexpr auto k_replace = bridge::Json::error_handler_t::replace;
    // A body read is bare bytes: write its Base64 straight into the text
    // rather than through a tagged copy of the value.
    if (value.is_binary())
        return R"([true,{"$bytes":")" + bridge::base64_encode(value.get_binary()) + R"("}])";
    if (holds_binary(value))
        return "[true," + bridge::bytes_to_tagged(value).dump(-1, ' ', false, k_replace) + "]";
    // Values with no binary parts carry false, so the page can skip converting tagged bytes.
    return "[false," + value.dump(-1, ' ', false, k_replace) + "]";
}

std::string batch_answer_text(const bridge::Outcome& outcome)
{
    // Successes and failures share one array shape and differ only in the leading 1 or 0.
    if (outcome.ok)
        return "[1," + reply_text(outcome.value) + "]";
    return "[0," + failure_text(outcome.kind, outcome.error) + "]";
}

std::string failure_text(bridge::ErrorKind kind, const std::string& message)
{
    return bridge::error_reply(kind, message).dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
}

}  // namespace quenlow::shell
