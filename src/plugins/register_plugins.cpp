#include "plugins/register_plugins.h"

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

namespace quenlow::plugins {

namespace {

void register_once(bridge::Router& router, bridge::Plugin plugin)
{
    std::string name = plugin.name;
    if (!router.register_plugin(std::move(plugin)))
        throw std::logic_error("plugin registered twice: " + name);
}

}  // namespace

void register_all_plugins(bridge::Router& router, const PluginEnv& env)
{
    register_once(router, make_sql_plugin(env));
    register_once(router, make_fs_plugin(env));
    register_once(router, make_http_plugin(env));
    register_once(router, make_dialog_plugin(env));
    register_once(router, make_shell_plugin(env));
    register_once(router, make_process_plugin(env));
    register_once(router, make_autostart_plugin(env));
    for (auto& core : make_core_plugins(env))
        register_once(router, std::move(core));
    register_once(router, make_secret_plugin(env));
}

}  // namespace quenlow::plugins
