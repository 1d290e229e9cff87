/*
 * Converts byte values inside a JSON tree between Json binary and single-key {"$bytes": Base64}
 * objects, rebuilding the tree in one recursive walk where a leaf callback may replace a whole
 * value.
 */
#include "bridge/json_bytes.h"

#include "bridge/base64.h"

namespace quenlow::bridge {

namespace {

constexpr const char* k_tag = "$bytes";

bool is_tagged(const Json& value)
{
    // Only an object with exactly this one key and a string value is a tag; {"$bytes": "..", "x":
    // 1} stays an ordinary object.
    return value.is_object() && value.size() == 1 && value.contains(k_tag) && value[k_tag].is_string();
}

// Rebuilds arrays and objects with `leaf` applied to every other value; a
// value `leaf` takes as a whole (it answers true) is not descended into.
template <typename Leaf>
Json map_values(const Json& value, const Leaf& leaf)
{
    Json out;
    // The callback sees containers too, so a tag object is replaced whole before its members would
    // be walked.
    if (leaf(value, out))
        return out;
    if (!value.is_structured())
        return value;
    out = value.is_array() ? Json::array() : Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (value.is_array())
            out.push_back(map_values(*it, leaf));
        else
            out[it.key()] = map_values(*it, leaf);
    }
    return out;
}

}  // namespace

Json bytes_to_tagged(const Json& value)
{
    return map_values(value, [](const Json& item, Json& out) {
        if (!item.is_binary())
            return false;
        out = Json{{k_tag, base64_encode(item.get_binary())}};
        return true;
    });
}

Result<Json> tagged_to_bytes(const Json& value)
{
    bool all_base64 = true;
    Json mapped = map_values(value, [&all_base64](const Json& item, Json& out) {
        if (!is_tagged(item))
            return false;
        auto bytes = base64_decode(item[k_tag].get<std::string>());
        // A bad tag becomes null so the walk can finish, but one bad tag anywhere makes the whole
        // result an error.
        all_base64 = all_base64 && bytes;
        out = bytes ? Json::binary(std::move(*bytes)) : Json();
        return true;
    });
    if (!all_base64)
        return Error{"$bytes is not Base64"};
    return mapped;
}

}  // namespace quenlow::bridge
