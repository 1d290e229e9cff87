// The web engine's floor for the benchmarks: one GtkWindow with one
// WebKitWebView that serves the page's build folder from the same custom
// scheme, with no bridge, tray, policy or compression. Its one script message
// handler, window.webkit.messageHandlers.bare in the page's own world, answers
// every message at once with a fixed reply the size of a short command value:
// the barest script message there is. Its page's process loads
// bare_extension (from web-extension/ beside it), whose __bareHost(text,
// deliver) takes a message to the host and back, answered as at once: the
// barest round trip through a process extension. The page itself finds no
// bridge.
// Usage: bare_webview [--automation] DIST_DIR (--automation lets
// WebKitWebDriver drive it, as the program's own flag does).
#include <cstdio>
#include <filesystem>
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

gboolean answer(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer)
{
    JSCValue* text = jsc_value_new_string(jsc_value_get_context(value), "[false,\"1.0.0\"]");
    webkit_script_message_reply_return_value(reply, text);
    g_object_unref(text);
    return TRUE;
}

// Answered from the loop's next iteration: an answer given from inside the
// engine's delivery of the message reaches the page later, so this is the
// cheaper of the two (the program answers the same way).
gboolean answer_message(WebKitWebView*, WebKitUserMessage* message, gpointer)
{
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* pending = WEBKIT_USER_MESSAGE(data);
            webkit_user_message_send_reply(pending,
                                           webkit_user_message_new("bare", g_variant_new_string("1[false,\"1.0.0\"]")));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(message), g_object_unref);
    return TRUE;
}

GtkWidget* g_view = nullptr;

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer)
{
    return WEBKIT_WEB_VIEW(g_view);
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quenlow");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    bool automation = argc == 3 && std::string(argv[1]) == "--automation";
    if (argc != 2 && !automation) {
        std::fprintf(stderr, "usage: bare_webview [--automation] DIST_DIR\n");
        return 2;
    }
    g_root = argv[argc - 1];
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_set_automation_allowed(context, automation);
    if (automation)
        g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), nullptr);
    std::string extensions = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "web-extension").string();
    webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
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
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(answer), nullptr);
    g_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                                     "is-controlled-by-automation", automation, nullptr));
    g_object_unref(manager);
    g_signal_connect(g_view, "user-message-received", G_CALLBACK(answer_message), nullptr);
    // The driver ends a session by closing the web view.
    g_signal_connect(g_view, "close", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), g_view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(g_view), "quenlow://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
