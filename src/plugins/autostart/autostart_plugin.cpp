#include "plugins/autostart/autostart_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_autostart_plugin(const PluginEnv&)
{
    return {"autostart", {}};
}

}  // namespace quenlow::plugins
