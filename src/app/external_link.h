#pragma once

#include <string>

#include "bridge/desktop.h"

namespace quenlow::app {

// A link the page follows or opens in a new window leaves the application:
// it opens with the system's default handler when the shell open rule admits
// it, and is refused (with a line on standard error) otherwise.
void open_external_link(bridge::Desktop& desktop, const std::string& uri);

}  // namespace quenlow::app
