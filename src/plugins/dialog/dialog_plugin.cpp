#include "plugins/dialog/dialog_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_dialog_plugin(const PluginEnv&)
{
    return {"dialog", {}};
}

}  // namespace quenlow::plugins
