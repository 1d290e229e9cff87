/*
 * Wraps curl's URL API for the http commands. parse turns text into an owned handle, or null, and
 * part copies one component out and frees curl's string. The exported helpers check scope, resolve
 * a Location and build an origin on top of these two.
 */
#include "plugins/http/url_tools.h"

#include "config/permission_set.h"
#include "plugins/http/curl_handles.h"

namespace quenlow::plugins::http {

namespace {

UrlHandle parse(const std::string& url)
{
    UrlHandle handle(curl_url());
    // The handle is created before parsing, so an allocation failure and an unparsable URL both
    // give null.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return nullptr;
    return handle;
}

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, flags) != CURLUE_OK)
        return {};
    CurlText text(raw);
    return text.get();
}

}  // namespace

bridge::Result<void> require_in_scope(const std::string& url)
{
    if (config::http_url_allowed(url))
        return {};
    return bridge::Error{config::http_scope_refusal(url), bridge::ErrorKind::refused};
}

std::optional<std::string> resolve_location(const std::string& base, const std::string& location)
{
    UrlHandle parsed = parse(base);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    std::string resolved = part(parsed.get(), CURLUPART_URL);
    if (resolved.empty())
        return std::nullopt;
    return resolved;
}

std::string origin_of(const std::string& url)
{
    UrlHandle parsed = parse(url);
    if (!parsed)
        return {};
    return part(parsed.get(), CURLUPART_SCHEME) + "://" + part(parsed.get(), CURLUPART_HOST) + ":" +
           part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

}  // namespace quenlow::plugins::http
