/*
 * Turns the clientConfig of a fetch request into a FetchSpec, refusing wrong types, methods and
 * header names outside the token characters, and header values that carry control characters.
 * parse_fetch_spec checks the url and method itself, then hands headers and body to read_headers
 * and read_body, which fill the same spec in place, and reads maxBodyBytes last. The first error
 * ends the parse, and the partly filled spec is dropped. The header lookup helpers compare names
 * without regard to case and give the first match.
 */
#include "plugins/http/fetch_spec.h"

#include <algorithm>
#include <cctype>

#include "bridge/args.h"

namespace quenlow::plugins::http {

namespace {

using bridge::Json;

// True only for non-empty text in which every byte is alphanumeric or one of the listed marks, so
// spaces, colons, CR and LF are refused: "X-Trace" passes, while "X Trace" fails at the space.
bool is_token(const std::string& text)
{
    static const std::string extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string::npos;
    });
}

// Refuses every byte below 0x20 except tab, and DEL; bytes from 0x80 up pass because c is
// unsigned. An empty value passes.
bool is_field_value(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](unsigned char c) {
        return (c < 0x20 && c != '\t') || c == 0x7f;
    });
}

bridge::Result<void> read_headers(const Json& headers, FetchSpec& spec)
{
    // Absent or null headers leave spec.headers empty.
    if (headers.is_null())
        return {};
    if (!headers.is_array())
        return bridge::Error{"headers must be a list of [name, value] pairs", bridge::ErrorKind::invalid};
    for (const Json& pair : headers) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return bridge::Error{"headers must be a list of [name, value] pairs", bridge::ErrorKind::invalid};
        std::string name = pair[0].get<std::string>();
        std::string value = pair[1].get<std::string>();
        if (!is_token(name))
            return bridge::Error{"invalid header name: " + name, bridge::ErrorKind::invalid};
        if (!is_field_value(value))
            return bridge::Error{"invalid value for header " + name, bridge::ErrorKind::invalid};
        // Pairs are kept in the page's order, and duplicate names are kept.
        spec.headers.emplace_back(std::move(name), std::move(value));
    }
    return {};
}

bridge::Result<void> read_body(const Json& data, bridge::Request& request, FetchSpec& spec)
{
    // Given data wins over the raw body. Null data with an empty raw body leaves has_body false,
    // so an empty body is sent as no body.
    if (data.is_null()) {
        if (!request.body.empty()) {
            spec.body = std::move(request.body);
            spec.has_body = true;
        }
        return {};
    }
    if (data.is_binary()) {
        const auto& bytes = data.get_binary();
        spec.body.assign(bytes.begin(), bytes.end());
        spec.has_body = true;
        return {};
    }
    if (!data.is_array())
        return bridge::Error{"data must be bytes, a list of byte values or null", bridge::ErrorKind::invalid};
    spec.body.reserve(data.size());
    for (const Json& value : data) {
        // Negative or fractional numbers fail is_number_unsigned, and 256 fails the range check.
        // An empty list still sets has_body, with an empty body.
        if (!value.is_number_unsigned() || value.get<unsigned>() > 255)
            return bridge::Error{"data must hold byte values from 0 to 255", bridge::ErrorKind::invalid};
        spec.body.push_back(static_cast<std::uint8_t>(value.get<unsigned>()));
    }
    spec.has_body = true;
    return {};
}

}  // namespace

bool same_header_name(std::string_view a, std::string_view b)
{
    // The lengths are compared first, so std::equal never reads past b; "Host" matches "host".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Linear scan. The pointer points into the vector and is only good until the vector changes.
const std::string* find_header(const std::vector<HeaderPair>& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (same_header_name(key, name))
            return &value;
    }
    return nullptr;
}

bridge::Result<FetchSpec> parse_fetch_spec(bridge::Request& request)
{
    const Json& config = bridge::arg_or_null(request.args, "clientConfig");
    if (config.is_null())
        return bridge::Error{"clientConfig is missing", bridge::ErrorKind::invalid};
    if (!config.is_object())
        return bridge::Error{std::string("wrong type for clientConfig: ") + config.type_name() + ", not an object",
                             bridge::ErrorKind::invalid};
    FetchSpec spec;
    const Json& url = bridge::arg_or_null(config, "url");
    if (!url.is_string())
        return bridge::Error{"clientConfig.url must be text", bridge::ErrorKind::invalid};
    spec.url = url.get<std::string>();
    const Json& method = bridge::arg_or_null(config, "method");
    // An empty method keeps the default GET. A lowercase method is uppercased, so "post" becomes
    // "POST" before the token check.
    if (method.is_string() && !method.get<std::string>().empty()) {
        spec.method = method.get<std::string>();
        std::transform(spec.method.begin(), spec.method.end(), spec.method.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    } else if (!method.is_null() && !method.is_string()) {
        return bridge::Error{"clientConfig.method must be text", bridge::ErrorKind::invalid};
    }
    // Also runs on the default, so every method that reaches the request head has passed is_token.
    if (!is_token(spec.method))
        return bridge::Error{"invalid method: " + spec.method, bridge::ErrorKind::invalid};
    if (auto headers = read_headers(bridge::arg_or_null(config, "headers"), spec); !headers)
        return bridge::Error{headers.error(), headers.kind()};
    if (auto body = read_body(bridge::arg_or_null(config, "data"), request, spec); !body)
        return bridge::Error{body.error(), body.kind()};
    const Json& max_body = bridge::arg_or_null(config, "maxBodyBytes");
    // 0, negative or fractional values, and non-numbers are refused; null or absent leaves
    // max_body unset.
    if (max_body.is_number_unsigned() && max_body.get<std::uint64_t>() > 0)
        spec.max_body = max_body.get<std::uint64_t>();
    else if (!max_body.is_null())
        return bridge::Error{"clientConfig.maxBodyBytes must be a positive whole number", bridge::ErrorKind::invalid};
    return spec;
}

std::string body_too_large(const std::string& url, std::uint64_t max_body)
{
    return "the response from " + url + " is larger than the " + std::to_string(max_body) + " bytes allowed";
}

}  // namespace quenlow::plugins::http
