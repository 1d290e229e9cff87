#pragma once

#include <webkit2/webkit2.h>

namespace quenlow::shell {

// Registers the application's scheme on `context`, secure and CORS-enabled,
// answering every request from the embedded asset table.
void register_app_scheme(WebKitWebContext* context);

}  // namespace quenlow::shell
