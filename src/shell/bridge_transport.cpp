#include "shell/bridge_transport.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glib/glib_ptr.h"
#include "shell/jsc_convert.h"
#include "shell/main_loop.h"
#include "shell/page_scripts.h"
#include "shell/web_process/host_message.h"

namespace quenlow::shell {

// One request's way back to the page: the reply of a script message (the
// relay's window commands) or the page's message from the page's process
// (every other request). The router may answer from any thread; the reply's
// text is made there, and only handing it to WebKit and releasing the WebKit
// objects happen on the main loop, in one task. A request whose answer was
// never given is rejected rather than left hanging.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context)))
    {
    }
    explicit PendingReply(WebKitUserMessage* message) : m_message(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}

    ~PendingReply()
    {
        if (!m_reply && !m_message)
            return;
        auto* reply = m_reply;
        auto* context = m_context;
        auto* message = m_message;
        invoke_on_main([reply, context, message] {
            finish_with(reply, context, message, false,
                        failure_text(bridge::ErrorKind::failed, "the command ended without an answer"));
        });
    }

    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // True for the first call only.
    bool claim() { return !m_claimed.exchange(true); }

    // Main thread only. `text` is the reply text of a success, or the failure
    // text of an error (failure_text).
    void finish(bool ok, const std::string& text)
    {
        finish_with(std::exchange(m_reply, nullptr), std::exchange(m_context, nullptr),
                    std::exchange(m_message, nullptr), ok, text);
    }

private:
    // Answers through whichever of the two the request came by, and lets go of it.
    static void finish_with(WebKitScriptMessageReply* reply, JSCContext* context, WebKitUserMessage* message,
                            bool ok, const std::string& text)
    {
        if (message) {
            std::string answer = (ok ? "1" : "0") + text;
            webkit_user_message_send_reply(message,
                                           webkit_user_message_new(k_host_message, g_variant_new_string(answer.c_str())));
            g_object_unref(message);
            return;
        }
        if (ok) {
            auto value = glib::adopt(jsc_value_new_string(context, text.c_str()));
            webkit_script_message_reply_return_value(reply, value.get());
        } else {
            webkit_script_message_reply_return_error_message(reply, text.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }

    WebKitScriptMessageReply* m_reply = nullptr;
    JSCContext* m_context = nullptr;
    WebKitUserMessage* m_message = nullptr;
    std::atomic<bool> m_claimed{false};
};

namespace {

// The answers to requests the page sent together in one message, given back
// together, in the order sent, once the last is in. Each request keeps its
// own answer; one that is never answered gets the same error as a lone one.
class BatchAnswers {
public:
    BatchAnswers(std::shared_ptr<PendingReply> pending, std::size_t count)
        : m_pending(std::move(pending)), m_answers(count), m_remaining(count)
    {
    }

    // Called once per slot, from any thread.
    void answer(std::size_t slot, const bridge::Outcome& outcome)
    {
        m_answers[slot] = batch_answer_text(outcome);
        if (m_remaining.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        std::string text = "[";
        for (std::size_t i = 0; i < m_answers.size(); ++i) {
            if (i > 0)
                text += ',';
            text += m_answers[i];
        }
        text += ']';
        queue_on_main([pending = m_pending, text = std::move(text)] { pending->finish(true, text); });
    }

private:
    std::shared_ptr<PendingReply> m_pending;
    std::vector<std::string> m_answers;
    std::atomic<std::size_t> m_remaining;
};

// One request's place in a batch: answers it once, or, if the command lets
// go of its reply without answering, answers it with the error.
class BatchSlot {
public:
    BatchSlot(std::shared_ptr<BatchAnswers> batch, std::size_t slot) : m_batch(std::move(batch)), m_slot(slot) {}
    ~BatchSlot()
    {
        if (!m_answered.exchange(true))
            m_batch->answer(m_slot, bridge::Outcome::failure(bridge::ErrorKind::failed, "the command ended without an answer"));
    }
    BatchSlot(const BatchSlot&) = delete;
    BatchSlot& operator=(const BatchSlot&) = delete;

    void answer(const bridge::Outcome& outcome)
    {
        if (!m_answered.exchange(true))
            m_batch->answer(m_slot, outcome);
    }

private:
    std::shared_ptr<BatchAnswers> m_batch;
    std::size_t m_slot;
    std::atomic<bool> m_answered{false};
};

// Reads one request of the page's, from its own window and its document's
// origin, or says why it is not one.
bridge::Result<bridge::Request> read_one(bridge::Json& message, const std::string& origin)
{
    bridge::Request request;
    if (auto read = read_request(message, request); !read)
        return bridge::Error{"malformed bridge request: " + read.error(), bridge::ErrorKind::invalid};
    request.window = "main";
    request.origin = origin;
    return request;
}

// Requests sent together are dispatched one by one in the order sent, each
// through the gate, as if each had come alone.
void dispatch_batch(const bridge::Router& router, const std::string& origin, bridge::Json& message,
                    std::shared_ptr<PendingReply> pending)
{
    auto batch = std::make_shared<BatchAnswers>(std::move(pending), message.size());
    for (std::size_t slot = 0; slot < message.size(); ++slot) {
        auto place = std::make_shared<BatchSlot>(batch, slot);
        auto request = read_one(message[slot], origin);
        if (!request) {
            place->answer(bridge::Outcome::failure(request.kind(), request.error()));
            continue;
        }
        router.dispatch(std::move(request).value(), [place](const bridge::Outcome& outcome) { place->answer(outcome); });
    }
}

void add_script(WebKitUserContentManager* manager, const char* source, const char* world,
                const std::vector<std::string>& patterns)
{
    std::vector<const char*> allow;
    allow.reserve(patterns.size() + 1);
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

BridgeTransport::BridgeTransport(WebKitUserContentManager* manager, WebKitWebView* view, const bridge::Router& router,
                                 std::function<std::string()> page_origin,
                                 const std::vector<std::string>& app_url_patterns)
    : m_manager(manager),
      m_view(view),
      m_router(router),
      m_page_origin(std::move(page_origin)),
      m_page_signal(g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_message), this))
{
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, k_bridge_handler,
                                                                           k_bridge_world);
    // Connected once the handler is registered, not in the initializer list.
    m_signal = g_signal_connect(manager, "script-message-with-reply-received::bridge", G_CALLBACK(on_message),  // NOLINT(cppcoreguidelines-prefer-member-initializer)
                                this);
    // Both scripts go into the top-level document of the application's own
    // origin only; frames never get them, nor the page process's entry to
    // the host (web_process/bridge_extension.cpp).
    add_script(manager, k_page_bridge_script, nullptr, app_url_patterns);
    add_script(manager, k_relay_script, k_bridge_world, app_url_patterns);
}

BridgeTransport::~BridgeTransport()
{
    g_signal_handler_disconnect(m_manager, m_signal);
    g_signal_handler_disconnect(m_view, m_page_signal);
}

void BridgeTransport::serve(bridge::Json message, const std::shared_ptr<PendingReply>& pending) const
{
    if (message.is_array() && !message.empty()) {
        dispatch_batch(m_router, m_page_origin(), message, pending);
        return;
    }
    auto request = read_one(message, m_page_origin());
    if (!request) {
        if (pending->claim())
            pending->finish(false, failure_text(request.kind(), request.error()));
        return;
    }
    m_router.dispatch(std::move(request).value(), [pending](const bridge::Outcome& outcome) {
        if (!pending->claim())
            return;
        std::string text = outcome.ok ? reply_text(outcome.value) : failure_text(outcome.kind, outcome.error);
        // Queued even from the main thread: an answer given from inside the
        // engine's delivery of the request reaches the page later than one
        // given from the loop's next iteration.
        queue_on_main([pending, ok = outcome.ok, text = std::move(text)] { pending->finish(ok, text); });
    });
}

gboolean BridgeTransport::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self)
{
    static_cast<BridgeTransport*>(self)->serve(read_message(value),
                                               std::make_shared<PendingReply>(reply, jsc_value_get_context(value)));
    return TRUE;
}

gboolean BridgeTransport::on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer self)
{
    if (g_strcmp0(webkit_user_message_get_name(message), k_host_message) != 0)
        return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    const char* text = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                           ? g_variant_get_string(parameters, nullptr)
                           : "";
    static_cast<BridgeTransport*>(self)->serve(read_message_text(text), std::make_shared<PendingReply>(message));
    return TRUE;
}

}  // namespace quenlow::shell
