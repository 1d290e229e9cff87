#include "bridge/json_bytes.h"

#include <stdexcept>

#include "bridge/base64.h"

namespace quenlow::bridge {

namespace {

constexpr const char* k_tag = "$bytes";

bool is_tagged(const Json& value)
{
    return value.is_object() && value.size() == 1 && value.contains(k_tag) && value[k_tag].is_string();
}

}  // namespace

Json bytes_to_tagged(const Json& value)
{
    if (value.is_binary())
        return Json{{k_tag, base64_encode(value.get_binary())}};
    if (value.is_array() || value.is_object()) {
        Json out = value.is_array() ? Json::array() : Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.is_array())
                out.push_back(bytes_to_tagged(*it));
            else
                out[it.key()] = bytes_to_tagged(*it);
        }
        return out;
    }
    return value;
}

Json tagged_to_bytes(const Json& value)
{
    if (is_tagged(value)) {
        auto bytes = base64_decode(value[k_tag].get<std::string>());
        if (!bytes)
            throw std::invalid_argument("$bytes is not Base64");
        return Json::binary(std::move(*bytes));
    }
    if (value.is_array() || value.is_object()) {
        Json out = value.is_array() ? Json::array() : Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.is_array())
                out.push_back(tagged_to_bytes(*it));
            else
                out[it.key()] = tagged_to_bytes(*it);
        }
        return out;
    }
    return value;
}

}  // namespace quenlow::bridge
