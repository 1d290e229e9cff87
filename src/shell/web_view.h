#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "bridge/router.h"
#include "shell/application.h"
#include "config/folders.h"
#include "glib/glib_ptr.h"
#include "shell/bridge_transport.h"

namespace quenlow::shell {

struct WebViewOptions {
    bool automation = false;
    // The origin the window may show and the URL it starts at.
    std::string app_origin;
    std::string entry_url;
    // Other origins the page may load into frames (those its content policy
    // admits); every other navigation away from the app origin is refused.
    std::vector<std::string> frame_origins;
    std::string product_name;
    int version_major = 0, version_minor = 0, version_patch = 0;
};

// The one web view of window "main": its own web context with a persistent
// data manager under the application's folders, the "quenlow" scheme served
// from the asset table, the bridge transport, and a navigation policy that
// keeps the view on the application's origin. Each time a new document
// replaces the page, the plugins drop what the old page left open.
class WebView {
public:
    WebView(const config::Folders& folders, const bridge::Router& router, WebViewOptions options,
            std::function<void(const std::string&)> external_link, std::function<void()> automation_closed);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    GtkWidget* widget() const;
    void load_entry();
    // The page's process ended unasked (killed for its memory, crashed): the
    // page is loaded again once; when it ends again within a minute of that,
    // `failed_again` is called instead, and whoever shows it decides.
    void on_process_failed_again(std::function<void()> failed_again);
    // Calls `body` as an async function in the page's own world; `done` gets
    // its answer, or the error text when the call failed. A view destroyed
    // first drops it.
    void call_async_function(const std::string& body, PageCallDone done);

private:
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_function_done(GObject* source, GAsyncResult* result, gpointer data);
    bool in_app_origin(const std::string& uri) const;

    const bridge::Router& m_router;
    WebViewOptions m_options;
    std::function<void(const std::string&)> m_external_link;
    std::function<void()> m_automation_closed;
    std::function<void()> m_failed_again;
    std::optional<std::chrono::steady_clock::time_point> m_last_recovery;
    glib::GObjectPtr<WebKitWebsiteDataManager> m_data_manager;
    glib::GObjectPtr<WebKitWebContext> m_context;
    glib::GObjectPtr<WebKitUserContentManager> m_content_manager;
    glib::GObjectPtr<WebKitWebView> m_view;
    std::unique_ptr<BridgeTransport> m_transport;
    // Cancelled when the view goes, so that no call reports into a dead host.
    glib::GObjectPtr<GCancellable> m_calls = glib::adopt(g_cancellable_new());
};

}  // namespace quenlow::shell
