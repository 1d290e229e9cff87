#include "shell/jsc_convert.h"

#include <cstring>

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
    out = bridge::Json::parse(json.get(), nullptr, false);
    if (out.is_discarded() || !out.is_object())
        return std::string(name) + " cannot be converted to JSON";
    return {};
}

std::string read_body(JSCValue* object, bridge::Bytes& out)
{
    auto body = property(object, "body");
    if (!body || jsc_value_is_undefined(body.get()) || jsc_value_is_null(body.get()))
        return {};
    gsize length = 0;
    const void* data = nullptr;
    if (jsc_value_is_typed_array(body.get()))
        data = jsc_value_typed_array_get_data(body.get(), &length);
    else if (jsc_value_is_array_buffer(body.get()))
        data = jsc_value_array_buffer_get_data(body.get(), &length);
    else
        return "body must be a Uint8Array";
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

JSCValue* to_page_value(JSCContext* context, const bridge::Json& value)
{
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, bytes.size());
        gsize length = 0;
        void* data = jsc_value_typed_array_get_data(array, &length);
        if (length > 0)
            std::memcpy(data, bytes.data(), length);
        return array;
    }
    if (!holds_binary(value))
        return jsc_value_new_from_json(context, value.dump(-1, ' ', false, bridge::Json::error_handler_t::replace).c_str());
    if (value.is_array()) {
        JSCValue* array = jsc_value_new_array(context, G_TYPE_NONE);
        guint index = 0;
        for (const auto& item : value) {
            auto converted = adopt(to_page_value(context, item));
            jsc_value_object_set_property_at_index(array, index++, converted.get());
        }
        return array;
    }
    JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
    for (const auto& [key, item] : value.items()) {
        auto converted = adopt(to_page_value(context, item));
        jsc_value_object_set_property(object, key.c_str(), converted.get());
    }
    return object;
}

}  // namespace quenlow::shell
