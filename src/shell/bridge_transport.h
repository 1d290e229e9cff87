#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "bridge/router.h"

namespace quenlow::shell {

class PendingReply;

// Carries bridge requests from the page to the router and the answers back.
// The page's requests come as messages from the page's process, which only
// the application's top-level document can send (web_process/); the relay's
// window commands come to a handler registered in a script world of its own
// that only that document can reach (see page_scripts.h).
class BridgeTransport {
public:
    // `page_origin` answers the origin of the document the web view shows.
    BridgeTransport(WebKitUserContentManager* manager, WebKitWebView* view, const bridge::Router& router,
                    std::function<std::string()> page_origin, const std::vector<std::string>& app_url_patterns);
    ~BridgeTransport();
    BridgeTransport(const BridgeTransport&) = delete;
    BridgeTransport& operator=(const BridgeTransport&) = delete;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    // Dispatches one request, or the requests sent together, answering through `pending`.
    void serve(bridge::Json message, const std::shared_ptr<PendingReply>& pending) const;

    WebKitUserContentManager* m_manager;
    WebKitWebView* m_view;
    const bridge::Router& m_router;
    std::function<std::string()> m_page_origin;
    gulong m_signal = 0;
    gulong m_page_signal;
};

}  // namespace quenlow::shell
