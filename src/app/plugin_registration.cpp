/*
 * Assembles the plugin list and registers each plugin with the router. The app's seven plugins
 * come first, then the core groups, and the secret plugin last. One shared environment is given to
 * every factory.
 */
#include "app/plugin_registration.h"

#include <stdexcept>

#include "plugins/autostart/autostart_plugin.h"
#include "plugins/core/core_plugins.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/http/http_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/secret/secret_plugin.h"
#include "plugins/shell/shell_plugin.h"
#include "plugins/sql/sql_plugin.h"

namespace quenlow::app {

std::vector<bridge::Plugin> make_app_plugins(const plugins::PluginEnv& env)
{
    std::vector<bridge::Plugin> list;
    list.push_back(plugins::make_sql_plugin(env));
    list.push_back(plugins::make_fs_plugin(env));
    list.push_back(plugins::make_http_plugin(env));
    list.push_back(plugins::make_dialog_plugin(env));
    list.push_back(plugins::make_shell_plugin(env));
    list.push_back(plugins::make_process_plugin(env));
    list.push_back(plugins::make_autostart_plugin(env));
    return list;
}

void register_plugins(bridge::Router& router, const plugins::PluginEnv& env)
{
    std::vector<bridge::Plugin> all = make_app_plugins(env);
    for (auto& core : plugins::make_core_plugins(env))
        all.push_back(std::move(core));
    all.push_back(plugins::make_secret_plugin(env));
    for (auto& plugin : all) {
        // The name is copied before the move because the plugin belongs to the router afterwards,
        // while the error message still needs the name.
        std::string name = plugin.name;
        // A false answer is taken as a duplicate name. The throw stops the loop, and the plugins
        // registered before it stay registered.
        if (!router.register_plugin(std::move(plugin)))
            throw std::runtime_error("the plugin " + name + " is registered twice");
    }
}

}  // namespace quenlow::app
