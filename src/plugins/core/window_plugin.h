#pragma once

#include "bridge/plugin.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// The commands on window "main": its getters, answered from the window's
// state, and the title bar's actions.
bridge::Plugin make_window_plugin(const PluginEnv& env);

}  // namespace quenlow::plugins
