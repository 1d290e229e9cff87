#pragma once

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// Per-user secret storage: protect and unprotect byte strings.
bridge::Plugin make_secret_plugin(const PluginEnv& env);

}  // namespace quenlow::plugins
