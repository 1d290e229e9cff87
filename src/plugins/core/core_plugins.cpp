#include "plugins/core/core_plugins.h"

namespace quenlow::plugins {

std::vector<bridge::Plugin> make_core_plugins(const PluginEnv&)
{
    return {};
}

}  // namespace quenlow::plugins
