#include "plugins/sql/sql_plugin.h"

namespace quenlow::plugins {

bridge::Plugin make_sql_plugin(const PluginEnv&)
{
    return {"sql", {}};
}

}  // namespace quenlow::plugins
