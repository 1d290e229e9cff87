#pragma once

#include "bridge/desktop.h"
#include "bridge/window_control.h"
#include "bridge/worker_pool.h"
#include "config/folders.h"

namespace quenlow::plugins {

// Everything a plugin is built from. The references outlive every plugin; the
// PluginEnv itself may be a temporary, so plugins keep the references only.
struct PluginEnv {
    const config::Folders& folders;
    bridge::WorkerPool& workers;
    bridge::Desktop& desktop;
    bridge::WindowControl& window;
};

}  // namespace quenlow::plugins
