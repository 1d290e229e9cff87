#include "plugins/fs/fs_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_fs_plugin(const PluginEnv&)
{
    return {"fs", {}};
}

}  // namespace quenlow::plugins
