#include "plugins/http/proxy_lookup.h"

#include <gio/gio.h>

#include "glib/glib_ptr.h"

namespace quenlow::plugins::http {

std::string system_proxy_for(const std::string& url)
{
    GProxyResolver* resolver = g_proxy_resolver_get_default();  // owned by GIO
    GError* raw_error = nullptr;
    glib::GStrvPtr proxies(g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &raw_error));
    glib::GErrorPtr error(raw_error);
    // A failed lookup means no usable proxy setting: connect directly, as
    // the desktop's own programs do.
    if (!proxies || !proxies.get()[0])
        return {};
    std::string first = proxies.get()[0];
    return first == "direct://" ? std::string() : first;
}

}  // namespace quenlow::plugins::http
