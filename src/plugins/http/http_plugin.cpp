#include "plugins/http/http_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_http_plugin(const PluginEnv&)
{
    return {"http", {}};
}

}  // namespace quenlow::plugins
