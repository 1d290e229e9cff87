#include "plugins/core/app_plugin.h"

#include "config/app_info.h"

namespace quenlow::plugins {

namespace {

bridge::Handler constant(bridge::Json value)
{
    return [value = std::move(value)](const bridge::Request&, const bridge::Reply& reply) {
        reply(bridge::Outcome::success(value));
    };
}

}  // namespace

bridge::Plugin make_app_plugin()
{
    using bridge::Thread;
    return {"app",
            {
                {"version", Thread::main, constant(config::k_version)},
                {"name", Thread::main, constant(config::k_product_name)},
                {"identifier", Thread::main, constant(config::k_identifier)},
                // The shell is this program's own layer and shares its version.
                {"shell_version", Thread::main, constant(config::k_version)},
                // Not installed from a package format the program knows of.
                {"bundle_type", Thread::main, constant(nullptr)},
                // The shell shows the one window "main" and creates no others.
                {"supports_multiple_windows", Thread::main, constant(false)},
            }};
}

}  // namespace quenlow::plugins
