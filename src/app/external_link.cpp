/*
 * Hands a link to the desktop's default handler once the open rule admits it, and tells the page
 * with a script event when the link does not leave. A refused link never reaches the desktop, and
 * a desktop failure carries its own error text as the reason.
 */
#include "app/external_link.h"

#include <cstdio>

#include "bridge/message.h"
#include "plugins/opener/open_rule.h"

namespace quenlow::app {

std::optional<LinkFailure> open_external_link(bridge::Desktop& desktop, const std::string& uri)
{
    if (!plugins::matches_open_rule(uri)) {
        std::fprintf(stderr, "[window] not opening %s: the open rule does not admit it\n", uri.c_str());
        return LinkFailure{.refused = true, .reason = "the open rule does not admit it"};
    }
    if (auto opened = desktop.open_uri(plugins::link_for_desktop(uri)); !opened) {
        std::fprintf(stderr, "[window] cannot open %s: %s\n", uri.c_str(), opened.error().c_str());
        return LinkFailure{.refused = false, .reason = opened.error()};
    }
    return std::nullopt;
}

std::string link_failure_script(const std::string& uri, const LinkFailure& failure)
{
    // The address comes from the page's content: it enters the script only as
    // JSON text, every character outside ASCII escaped.
    bridge::Json detail = {{"uri", uri}, {"refused", failure.refused}};
    // An indent of -1 gives one compact line, and ensure_ascii escapes non-ASCII. The replace
    // handler substitutes invalid UTF-8 instead of throwing, so a malformed address still yields a
    // script.
    std::string text = detail.dump(-1, ' ', true, bridge::Json::error_handler_t::replace);
    return "window.dispatchEvent(new CustomEvent(\"quenlow:link-failed\", { detail: " + text + " }));";
}

void follow_external_link(bridge::Desktop& desktop, shell::Application& app, const std::string& uri)
{
    auto failure = open_external_link(desktop, uri);
    if (!failure)
        return;
    // The lambda copies the URI so that it outlives this call for the asynchronous answer.
    app.call_page_function(link_failure_script(uri, *failure), [uri](const bridge::Result<bool>& told) {
        if (!told)
            std::fprintf(stderr, "[window] cannot tell the page that %s did not open: %s\n", uri.c_str(),
                         told.error().c_str());
    });
}

}  // namespace quenlow::app
