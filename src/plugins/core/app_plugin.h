#pragma once

#include "bridge/plugin.h"

namespace quenlow::plugins {

// The application's identity: `version`, `name`, `identifier` and the other
// app getters.
bridge::Plugin make_app_plugin();

}  // namespace quenlow::plugins
