#include "shell/bridge_transport.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
        invoke_on_main([pending = m_pending, text = std::move(text)] { pending->finish(true, text); });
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
            m_batch->answer(m_slot, bridge::Outcome::failure("the command ended without an answer"));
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
        return bridge::Error{"malformed bridge request: " + read.error()};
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
            place->answer(bridge::Outcome::failure(request.error()));
            continue;
        }
        router.dispatch(std::move(request).value(), [place](bridge::Outcome outcome) { place->answer(outcome); });
    }
}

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
    bridge::Json message = read_message(value);
    if (message.is_array() && !message.empty()) {
        dispatch_batch(transport->m_router, transport->m_page_origin(), message,
                       std::make_shared<PendingReply>(reply, jsc_value_get_context(value)));
        return TRUE;
    }
    auto request = read_one(message, transport->m_page_origin());
    if (!request) {
        webkit_script_message_reply_return_error_message(reply, request.error().c_str());
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    transport->m_router.dispatch(std::move(request).value(), [pending](bridge::Outcome outcome) {
        if (!pending->claim())
            return;
        std::string text = outcome.ok ? reply_text(outcome.value) : std::move(outcome.error);
        invoke_on_main([pending, ok = outcome.ok, text = std::move(text)] { pending->finish(ok, text); });
    });
    return TRUE;
}

}  // namespace quenlow::shell
