#include "plugins/secret/secret_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_secret_plugin(const PluginEnv&)
{
    return {"secret", {}};
}

}  // namespace quenlow::plugins
