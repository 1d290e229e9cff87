#pragma once

#include <string>

namespace quenlow::plugins::http {

// Asks the desktop's proxy settings (GIO's proxy resolver: desktop settings
// or the usual environment variables) which proxy serves this URL. Returns
// the proxy URL for curl, or the empty text for a direct connection. Blocks
// (a lookup may consult a PAC script): call it off the main thread.
std::string system_proxy_for(const std::string& url);

}  // namespace quenlow::plugins::http
