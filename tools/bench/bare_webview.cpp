// The floor for the start-up benchmark: one GtkWindow with one WebKitWebView
// that serves the page's build folder from the same custom scheme, with no
// bridge, tray, policy or compression. Usage: bare_webview DIST_DIR
#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

std::string g_root;

void serve(WebKitURISchemeRequest* request, gpointer)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = "/index.html";
    std::string file = g_root + path;
    if (!g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR))
        file = g_root + "/index.html";
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* type = g_str_has_suffix(file.c_str(), ".js")     ? "text/javascript"
                       : g_str_has_suffix(file.c_str(), ".css")  ? "text/css"
                       : g_str_has_suffix(file.c_str(), ".svg")  ? "image/svg+xml"
                       : g_str_has_suffix(file.c_str(), ".html") ? "text/html"
                                                                 : "application/octet-stream";
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), type);
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_webview DIST_DIR\n");
        return 2;
    }
    g_root = argv[1];
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "quenlow", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "quenlow");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "quenlow");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quenlow");
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "quenlow://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
