#include "plugins/http/proxy_lookup.h"

#include <memory>

#include <gio/gio.h>

namespace quenlow::plugins::http {

namespace {

struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

std::string system_proxy_for(const std::string& url)
{
    GProxyResolver* resolver = g_proxy_resolver_get_default();  // owned by GIO
    GError* raw_error = nullptr;
    std::unique_ptr<gchar*, StrvFree> proxies(g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &raw_error));
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    // A failed lookup means no usable proxy setting: connect directly, as
    // the desktop's own programs do.
    if (!proxies || !proxies.get()[0])
        return {};
    std::string first = proxies.get()[0];
    return first == "direct://" ? std::string() : first;
}

}  // namespace quenlow::plugins::http
