/*
 * Builds every plugin from one environment and hands them to the router in a fixed order, stopping
 * at the first failure.
 */
#include "plugins/register_plugins.h"

#include <vector>

#include "plugins/autostart/autostart_plugin.h"
#include "plugins/core/core_plugins.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/http/http_plugin.h"
#include "plugins/opener/opener_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/secret/secret_plugin.h"
#include "plugins/sql/sql_plugin.h"

namespace quenlow::plugins {

bridge::Result<void> register_all_plugins(bridge::Router& router, const PluginEnv& env)
{
    // The http plugin is the only one whose making returns a Result. It is built first, so that
    // its failure returns before any plugin reaches the router.
    auto http = make_http_plugin(env);
    if (!http)
        return bridge::Error{http.error()};
    std::vector<bridge::Plugin> plugins;
    plugins.push_back(make_sql_plugin(env));
    plugins.push_back(make_fs_plugin(env));
    plugins.push_back(std::move(http).value());
    plugins.push_back(make_dialog_plugin(env));
    plugins.push_back(make_opener_plugin(env));
    plugins.push_back(make_process_plugin(env));
    plugins.push_back(make_autostart_plugin(env));
    for (auto& core : make_core_plugins(env))
        plugins.push_back(std::move(core));
    plugins.push_back(make_secret_plugin(env));

    for (auto& plugin : plugins) {
        // The name is copied because the plugin is moved into the router on the next line, and the
        // error message still needs it.
        std::string name = plugin.name;
        // A rejected registration stops the loop, and the plugins registered before it stay in the
        // router.
        if (!router.register_plugin(std::move(plugin)))
            return bridge::Error{"plugin registered twice: " + name};
    }
    return {};
}

}  // namespace quenlow::plugins
