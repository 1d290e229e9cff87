#include "plugins/process/process_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_process_plugin(const PluginEnv&)
{
    return {"process", {}};
}

}  // namespace quenlow::plugins
