#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "bridge/router.h"

namespace quenlow::shell {

// Carries bridge requests from the page to the router and the answers back.
// The handler is registered in a script world of its own that only the
// application's top-level document can reach (see page_scripts.h).
class BridgeTransport {
public:
    // `page_origin` answers the origin of the document the web view shows.
    BridgeTransport(WebKitUserContentManager* manager, const bridge::Router& router,
                    std::function<std::string()> page_origin, const std::vector<std::string>& app_url_patterns);
    ~BridgeTransport();
    BridgeTransport(const BridgeTransport&) = delete;
    BridgeTransport& operator=(const BridgeTransport&) = delete;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);

    WebKitUserContentManager* m_manager;
    const bridge::Router& m_router;
    std::function<std::string()> m_page_origin;
    gulong m_signal = 0;
};

}  // namespace quenlow::shell
