#include "shell/jsc_convert.h"

#include "bridge/base64.h"
#include "bridge/json_bytes.h"
#include "bridge/json_depth.h"
#include "shell/gobject_ptr.h"

namespace quenlow::shell {

namespace {

GObjectPtr<JSCValue> property(JSCValue* object, const char* name)
{
    return adopt(jsc_value_object_get_property(object, name));
}

// An absent member reads as an empty object; anything else must be a JSON object.
std::string read_object(JSCValue* object, const char* name, bridge::Json& out)
{
    auto member = property(object, name);
    if (!member || jsc_value_is_undefined(member.get()) || jsc_value_is_null(member.get())) {
        out = bridge::Json::object();
        return {};
    }
    if (!jsc_value_is_object(member.get()) || jsc_value_is_array(member.get()))
        return std::string(name) + " must be an object";
    GCharPtr json(jsc_value_to_json(member.get(), 0));
    if (!json)
        return std::string(name) + " cannot be converted to JSON";
    if (bridge::json_nests_deeper_than(json.get()))
        return bridge::too_deep_refusal();
    out = bridge::Json::parse(json.get(), nullptr, false);
    if (out.is_discarded() || !out.is_object())
        return std::string(name) + " cannot be converted to JSON";
    return {};
}

// The relay sends bytes as {"$bytes": Base64}: typed arrays reach the host
// as plain objects of numbered keys. A typed array or ArrayBuffer is taken as
// it is, should the engine ever pass one.
std::string read_body(JSCValue* object, bridge::Bytes& out)
{
    auto body = property(object, "body");
    if (!body || jsc_value_is_undefined(body.get()) || jsc_value_is_null(body.get()))
        return {};
    gsize length = 0;
    const void* data = nullptr;
    if (jsc_value_is_typed_array(body.get())) {
        data = jsc_value_typed_array_get_data(body.get(), &length);
    } else if (jsc_value_is_array_buffer(body.get())) {
        data = jsc_value_array_buffer_get_data(body.get(), &length);
    } else {
        auto tagged = jsc_value_is_object(body.get()) ? property(body.get(), "$bytes") : nullptr;
        if (!tagged || !jsc_value_is_string(tagged.get()))
            return "body must be a Uint8Array";
        GCharPtr text(jsc_value_to_string(tagged.get()));
        auto bytes = bridge::base64_decode(text ? text.get() : "");
        if (!bytes)
            return "body is not valid Base64";
        out = std::move(*bytes);
        return {};
    }
    if (length > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.assign(bytes, bytes + length);
    }
    return {};
}

bool holds_binary(const bridge::Json& value)
{
    if (value.is_binary())
        return true;
    if (value.is_structured()) {
        for (const auto& item : value)
            if (holds_binary(item))
                return true;
    }
    return false;
}

}  // namespace

std::string read_request(JSCValue* value, bridge::Request& request)
{
    if (!value || !jsc_value_is_object(value) || jsc_value_is_array(value))
        return "the request must be an object {cmd, args, headers, body}";
    auto cmd = property(value, "cmd");
    if (!cmd || !jsc_value_is_string(cmd.get()))
        return "the request's cmd must be a string";
    GCharPtr cmd_text(jsc_value_to_string(cmd.get()));
    request.cmd = cmd_text ? cmd_text.get() : "";
    if (auto error = read_object(value, "args", request.args); !error.empty())
        return error;
    if (auto error = read_object(value, "headers", request.headers); !error.empty())
        return error;
    return read_body(value, request.body);
}

JSCValue* to_relay_value(JSCContext* context, const bridge::Json& value)
{
    bool has_bytes = holds_binary(value);
    bridge::Json wrapped = bridge::Json::array({has_bytes, has_bytes ? bridge::bytes_to_tagged(value) : value});
    std::string text = wrapped.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
    // The reply crosses as JSON text: objects converted by the web view lose
    // their key order, and rows must keep their column order.
    return jsc_value_new_string(context, text.c_str());
}

}  // namespace quenlow::shell
