#pragma once

#include <optional>
#include <string>

#include "bridge/desktop.h"
#include "shell/application.h"

namespace quenlow::app {

// Why a link did not leave the application.
struct LinkFailure {
    bool refused = false;  // the open rule does not admit it; else the desktop could not open it
    std::string reason;
};

// A link the page follows or opens in a new window leaves the application:
// it opens with the system's default handler when the shell open rule admits
// it. Otherwise, or when the desktop cannot open it, a line goes to standard
// error and the failure is answered.
std::optional<LinkFailure> open_external_link(bridge::Desktop& desktop, const std::string& uri);

// The page's notice of a link that did not open: the event
// "quenlow:link-failed" with {uri, refused}, for which it shows a toast.
std::string link_failure_script(const std::string& uri, const LinkFailure& failure);

// Opens the link and tells the page when it did not open; a notice the page
// cannot take is logged.
void follow_external_link(bridge::Desktop& desktop, shell::Application& app, const std::string& uri);

}  // namespace quenlow::app
