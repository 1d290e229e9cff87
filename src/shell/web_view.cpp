#include "shell/web_view.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/origin_check.h"
#include "shell/scheme_handler.h"

namespace quenlow::shell {

WebView::WebView(const config::Folders& folders, const bridge::Router& router, WebViewOptions options,
                 std::function<void(const std::string&)> external_link, std::function<void()> automation_closed)
    : m_router(router),
      m_options(std::move(options)),
      m_external_link(std::move(external_link)),
      m_automation_closed(std::move(automation_closed))
{
    // Without explicit folders WebKit would keep its data under the program's
    // name in the user's home; ours live in the application's own folders.
    std::string data_dir = (folders.app_data / "webview").string();
    std::string cache_dir = (folders.app_cache / "webview").string();
    m_data_manager = glib::adopt(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                           "base-cache-directory", cache_dir.c_str(), nullptr));
    m_context = glib::adopt(webkit_web_context_new_with_website_data_manager(m_data_manager.get()));
    register_app_scheme(m_context.get());

    // Automation is refused unless the program was started to be driven.
    webkit_web_context_set_automation_allowed(m_context.get(), m_options.automation);
    if (m_options.automation)
        g_signal_connect(m_context.get(), "automation-started", G_CALLBACK(on_automation_started), this);

    // The page's process loads the bridge's entry from beside the program,
    // and only for documents of the application's origin. Without it every
    // request is refused as the bridge not being available.
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        std::fprintf(stderr, "[bridge] cannot find the program's folder: %s\n", error.message().c_str());
    else
        webkit_web_context_set_web_extensions_directory(m_context.get(),
                                                        (program.parent_path() / "web-extension").c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(m_context.get(),
                                                                   g_variant_new_string(m_options.app_origin.c_str()));

    m_content_manager = glib::adopt(webkit_user_content_manager_new());
    // The view is a floating widget; sinking it makes the reference ours.
    m_view = glib::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager",
                     m_content_manager.get(), "is-controlled-by-automation", m_options.automation, nullptr))));
    std::vector<std::string> patterns{documents_pattern_of(m_options.app_origin)};
    m_transport = std::make_unique<BridgeTransport>(
        m_content_manager.get(), m_view.get(), router,
        // Every request asks; the address changes far less often.
        [this, shown = std::string(), origin = std::string()]() mutable {
            const char* uri = webkit_web_view_get_uri(m_view.get());
            if (!uri)
                return std::string();
            if (shown != uri) {
                shown = uri;
                origin = origin_of(shown);
            }
            return origin;
        },
        patterns);
    g_signal_connect(m_view.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view.get(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view.get(), "close", G_CALLBACK(on_close), this);
    g_signal_connect(m_view.get(), "web-process-terminated", G_CALLBACK(on_process_terminated), this);
}

WebView::~WebView()
{
    g_cancellable_cancel(m_calls.get());
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    g_signal_handlers_disconnect_by_data(m_context.get(), this);
}

GtkWidget* WebView::widget() const
{
    return GTK_WIDGET(m_view.get());
}

void WebView::load_entry()
{
    webkit_web_view_load_uri(m_view.get(), m_options.entry_url.c_str());
}

void WebView::on_process_failed_again(std::function<void()> failed_again)
{
    m_failed_again = std::move(failed_again);
}

void WebView::on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self)
{
    constexpr std::chrono::minutes k_recovery_window{1};
    auto* view = static_cast<WebView*>(self);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "was stopped for its memory" : "crashed";
    auto now = std::chrono::steady_clock::now();
    // Every write of the page was committed as it was made: loading the page
    // again loses nothing.
    if (view->m_last_recovery && now - *view->m_last_recovery < k_recovery_window && view->m_failed_again) {
        std::fprintf(stderr, "[lib] the page's process %s again within a minute\n", why);
        view->m_failed_again();
        return;
    }
    std::fprintf(stderr, "[lib] the page's process %s; loading the page again\n", why);
    view->m_last_recovery = now;
    view->load_entry();
}

namespace {

struct PendingCall {
    glib::GObjectPtr<GCancellable> cancellable;
    PageCallDone done;
};

}  // namespace

void WebView::call_async_function(const std::string& body, PageCallDone done)
{
    auto call = std::make_unique<PendingCall>(PendingCall{glib::retain(m_calls.get()), std::move(done)});
    // No world name: the function runs in the page's own world, beside its scripts.
    webkit_web_view_call_async_javascript_function(m_view.get(), body.c_str(), static_cast<gssize>(body.size()),
                                                   nullptr, nullptr, nullptr, m_calls.get(), on_function_done,
                                                   call.release());
}

void WebView::on_function_done(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* raw_error = nullptr;
    glib::GObjectPtr<JSCValue> value = glib::adopt(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
    glib::GErrorPtr error(raw_error);
    if (g_cancellable_is_cancelled(call->cancellable.get()))
        return;
    if (error) {
        call->done(bridge::Error{error->message});
        return;
    }
    call->done(value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get()));
}

bool WebView::in_app_origin(const std::string& uri) const
{
    return origin_of(uri) == m_options.app_origin;
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self)
{
    auto* view = static_cast<WebView*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = raw_uri ? raw_uri : "";

    // The window never opens a second window: such requests go to the open rule.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        view->m_external_link(uri);
        return TRUE;
    }
    if (view->in_app_origin(uri))
        return FALSE;
    // A followed link leaves the application: it opens outside, the page stays.
    auto type_of_navigation = webkit_navigation_action_get_navigation_type(action);
    if (type_of_navigation == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        webkit_policy_decision_ignore(decision);
        view->m_external_link(uri);
        return TRUE;
    }
    // Frames the page embeds may load the origins its content policy admits
    // and local documents (about:, data:, blob:); the decision does not say
    // which frame navigates, so load-changed keeps the top level in place.
    std::string origin = origin_of(uri);
    bool frame_origin = origin.empty() || std::find(view->m_options.frame_origins.begin(),
                                                    view->m_options.frame_origins.end(),
                                                    origin) != view->m_options.frame_origins.end();
    if (frame_origin && type_of_navigation != WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED &&
        type_of_navigation != WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED)
        return FALSE;
    std::fprintf(stderr, "[window] refused to navigate to %s\n", uri.c_str());
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void WebView::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer self)
{
    auto* view = static_cast<WebView*>(self);
    // The old document is gone once the new one commits, and the new one has
    // not run a script yet: a transaction the old page left open must not
    // swallow the new page's writes.
    if (event == WEBKIT_LOAD_COMMITTED)
        view->m_router.page_gone();
    const char* raw_uri = webkit_web_view_get_uri(web_view);
    std::string uri = raw_uri ? raw_uri : "";
    if (uri.empty() || view->in_app_origin(uri))
        return;
    std::fprintf(stderr, "[window] refused to leave the application for %s\n", uri.c_str());
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
        // Stopping a provisional load keeps the current page and its state.
        webkit_web_view_stop_loading(web_view);
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        view->load_entry();
    }
}

void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self)
{
    auto* view = static_cast<WebView*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, view->m_options.product_name.c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(view->m_options.version_major),
                                        static_cast<guint64>(view->m_options.version_minor),
                                        static_cast<guint64>(view->m_options.version_patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* WebView::on_create_web_view(WebKitAutomationSession*, gpointer self)
{
    // The driver drives the program's own window rather than a new one.
    return static_cast<WebView*>(self)->m_view.get();
}

void WebView::on_close(WebKitWebView*, gpointer self)
{
    auto* view = static_cast<WebView*>(self);
    if (view->m_options.automation)
        view->m_automation_closed();
}

}  // namespace quenlow::shell
