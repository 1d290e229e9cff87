#include "shell/bridge_transport.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "shell/gobject_ptr.h"
#include "shell/jsc_convert.h"
#include "shell/main_loop.h"
#include "shell/page_scripts.h"

namespace quenlow::shell {

namespace {

// One request's way back to the page. The router may answer from any thread;
// the reply's text is made there, and only handing it to WebKit and releasing
// the WebKit objects happen on the main loop, in one task. A request whose
// answer was never given is rejected rather than left hanging.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context)))
    {
    }

    ~PendingReply()
    {
        if (!m_reply)
            return;
        auto* reply = m_reply;
        auto* context = m_context;
        invoke_on_main([reply, context] {
            webkit_script_message_reply_return_error_message(reply, "the command ended without an answer");
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // True for the first call only.
    bool claim() { return !m_claimed.exchange(true); }

    // Main thread only. `text` is the reply text of a success, or the error.
    void finish(bool ok, const std::string& text)
    {
        if (ok) {
            auto value = adopt(jsc_value_new_string(m_context, text.c_str()));
            webkit_script_message_reply_return_value(m_reply, value.get());
        } else {
            webkit_script_message_reply_return_error_message(m_reply, text.c_str());
        }
        webkit_script_message_reply_unref(std::exchange(m_reply, nullptr));
        g_object_unref(m_context);
    }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    std::atomic<bool> m_claimed{false};
};

void add_script(WebKitUserContentManager* manager, const char* source, const char* world,
                const std::vector<std::string>& patterns)
{
    std::vector<const char*> allow;
    for (const auto& pattern : patterns)
        allow.push_back(pattern.c_str());
    allow.push_back(nullptr);
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow.data(),
                                                 nullptr)
              : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

BridgeTransport::BridgeTransport(WebKitUserContentManager* manager, const bridge::Router& router,
                                 std::function<std::string()> page_origin,
                                 const std::vector<std::string>& app_url_patterns)
    : m_manager(manager), m_router(router), m_page_origin(std::move(page_origin))
{
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, k_bridge_handler,
                                                                           k_bridge_world);
    m_signal = g_signal_connect(manager, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), this);
    // Both scripts go into the top-level document of the application's own
    // origin only; frames never get them.
    add_script(manager, k_page_bridge_script, nullptr, app_url_patterns);
    add_script(manager, k_relay_script, k_bridge_world, app_url_patterns);
}

BridgeTransport::~BridgeTransport()
{
    g_signal_handler_disconnect(m_manager, m_signal);
}

gboolean BridgeTransport::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self)
{
    auto* transport = static_cast<BridgeTransport*>(self);
    bridge::Request request;
    if (auto error = read_request(value, request); !error.empty()) {
        webkit_script_message_reply_return_error_message(reply, ("malformed bridge request: " + error).c_str());
        return TRUE;
    }
    request.window = "main";
    request.origin = transport->m_page_origin();

    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    transport->m_router.dispatch(std::move(request), [pending](bridge::Outcome outcome) {
        if (!pending->claim())
            return;
        std::string text = outcome.ok ? reply_text(outcome.value) : std::move(outcome.error);
        invoke_on_main([pending, ok = outcome.ok, text = std::move(text)] { pending->finish(ok, text); });
    });
    return TRUE;
}

}  // namespace quenlow::shell
