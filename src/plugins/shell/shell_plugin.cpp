/*
 * Registers the plugin named "shell" with no commands.
 */
#include "plugins/shell/shell_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_shell_plugin(const PluginEnv&)
{
    return {"shell", {}};
}

}  // namespace quenlow::plugins
