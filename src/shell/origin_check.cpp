#include "shell/origin_check.h"

#include <glib.h>

#include "shell/gobject_ptr.h"

namespace quenlow::shell {

std::string origin_of(const std::string& uri)
{
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed)
        return {};
    std::string origin;
    const char* host = g_uri_get_host(parsed);
    if (host && *host) {
        GCharPtr scheme(g_ascii_strdown(g_uri_get_scheme(parsed), -1));
        GCharPtr lower_host(g_ascii_strdown(host, -1));
        origin = std::string(scheme.get()) + "://" + lower_host.get();
        if (int port = g_uri_get_port(parsed); port != -1)
            origin += ":" + std::to_string(port);
    }
    g_uri_unref(parsed);
    return origin;
}

}  // namespace quenlow::shell
