/*
 * Reduces a page URI to the origin text the bridge compares, and turns such an origin into the
 * pattern that user scripts are limited to.
 */
#include "shell/origin_check.h"

#include <glib.h>

#include "glib/glib_ptr.h"

namespace quenlow::shell {

std::string origin_of(const std::string& uri)
{
    // A URI GLib cannot parse, such as a relative one, yields the empty origin, as does a parsed
    // URI without a host.
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed)
        return {};
    std::string origin;
    const char* host = g_uri_get_host(parsed);
    if (host && *host) {
        glib::GCharPtr scheme(g_ascii_strdown(g_uri_get_scheme(parsed), -1));
        glib::GCharPtr lower_host(g_ascii_strdown(host, -1));
        origin = std::string(scheme.get()) + "://" + lower_host.get();
        if (int port = g_uri_get_port(parsed); port != -1)
            origin += ":" + std::to_string(port);
    }
    g_uri_unref(parsed);
    return origin;
}

std::string documents_pattern_of(const std::string& origin)
{
    std::size_t host_start = origin.find("://");
    host_start = host_start == std::string::npos ? 0 : host_start + 3;
    std::size_t port_start = origin.rfind(':');
    bool has_port = port_start != std::string::npos && port_start >= host_start && port_start + 1 < origin.size() &&
                    origin.find_first_not_of("0123456789", port_start + 1) == std::string::npos;
    return origin.substr(0, has_port ? port_start : std::string::npos) + "/*";
}

}  // namespace quenlow::shell
