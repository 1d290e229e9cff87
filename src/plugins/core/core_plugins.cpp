/*
 * Collects the app, path and window command groups, in that order, into one list; path and window
 * read the shared environment.
 */
#include "plugins/core/core_plugins.h"

#include "plugins/core/app_plugin.h"
#include "plugins/core/window_plugin.h"
#include "plugins/path/path_plugin.h"

namespace quenlow::plugins {

std::vector<bridge::Plugin> make_core_plugins(const PluginEnv& env)
{
    std::vector<bridge::Plugin> core;
    core.push_back(make_app_plugin());
    core.push_back(make_path_plugin(env));
    core.push_back(make_window_plugin(env));
    return core;
}

}  // namespace quenlow::plugins
