/*
 * Serves the application's own scheme from the embedded asset table. Each request WebKit hands
 * over is checked against the application's origin, then answered with the asset's status, type,
 * body and headers. Registration marks the scheme secure and CORS-enabled.
 */
#include "shell/scheme_handler.h"

#include <string>

#include <libsoup/soup.h>

#include "assets/asset_server.h"
#include "config/origin.h"
#include "glib/glib_ptr.h"

namespace quenlow::shell {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer)
{
    // Only the application's own host is served: "quenlow://localhost/...".
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::string expected_prefix = std::string(config::k_app_origin) + "/";
    // A URI that does not start with k_app_origin followed by "/" fails with not-found before any
    // asset lookup, so another host on the same scheme never reaches the table.
    if (!uri || !std::string_view(uri).starts_with(expected_prefix)) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page: %s", uri ? uri : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is looked up as "/".
    assets::AssetResponse answer = assets::serve_asset(path ? path : "/");

    gsize length = answer.body.size();
    // g_bytes_new copies the body, so the response keeps its data after answer goes out of scope.
    // The stream holds its own reference to the bytes, which lets this one be dropped at once.
    GBytes* bytes = g_bytes_new(answer.body.data(), length);
    auto stream = glib::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);

    auto response = glib::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (answer.content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy", answer.content_security_policy->c_str());
    // Only the test program's table opens files to other origins: its stand-in
    // for the GeoGebra host, which the applet's sandboxed frame, an opaque
    // origin, loads in CORS mode.
    if (answer.any_origin)
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    // WebKit takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(context, config::k_app_scheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, config::k_app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::k_app_scheme);
}

}  // namespace quenlow::shell
