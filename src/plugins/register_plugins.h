#pragma once

#include "bridge/result.h"
#include "bridge/router.h"
#include "plugins/plugin_env.h"

namespace quenlow::plugins {

// Registers every plugin the page can reach, in the one fixed order: sql, fs,
// http, dialog, shell, process, autostart, then the shell's core groups, then
// secret storage. The program and the headless bridge server both call this.
// Fails, having registered nothing, when a plugin cannot be made, and stops at
// a plugin whose name is already registered.
bridge::Result<void> register_all_plugins(bridge::Router& router, const PluginEnv& env);

}  // namespace quenlow::plugins
