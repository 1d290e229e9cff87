#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bridge/result.h"
#include "bridge/router.h"
#include "config/app_context.h"
#include "config/folders.h"
#include "plugins/plugin_env.h"
#include "shell/application.h"

namespace quenlow::shell {

struct ShellOptions {
    // Lets WebKitWebDriver drive the program (the --automation flag).
    bool automation = false;
};

// Called for a link or new-window request that leaves the application's
// origin; the window itself never navigates away.
using ExternalLinkHandler = std::function<void(const std::string& uri)>;

// Assembles the desktop application: the bridge router with its plugins, the
// hooks, and then the window, web view and tray built from the context.
class Builder {
public:
    Builder(config::Folders folders, ShellOptions options);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // What plugins are built from; valid as long as the builder lives.
    const plugins::PluginEnv& plugin_env() const;
    bridge::Router& router();
    // What the hooks see; its window exists once run() built it.
    Application& application();

    void setup(SetupHook hook);
    void on_window_event(WindowEventHook hook);
    void on_external_link(ExternalLinkHandler handler);

    // Creates the windows of the context, runs the setup hook, loads the page
    // and runs the event loop on the calling thread until the application
    // exits, answering the exit code it asked for, or fails to run.
    bridge::Result<int> run(std::shared_ptr<const config::AppContext> context);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quenlow::shell
