/*
 * Builds the "process" plugin. Its two main-thread commands end or restart the program through the
 * desktop object taken from the environment.
 */
#include "plugins/process/process_plugin.h"

#include <climits>

#include "bridge/args.h"

namespace quenlow::plugins {

namespace {

using bridge::Json;
using bridge::Outcome;
using bridge::Reply;
using bridge::Request;

int exit_code(const Request& request)
{
    const Json* code = bridge::find_arg(request.args, "code");
    if (!code)
        return 0;
    // A missing code means 0. Anything else must be an integer that fits in an int, so 2147483648
    // or 1.5 fails as invalid.
    if (!code->is_number_integer() || code->get<long long>() < INT_MIN || code->get<long long>() > INT_MAX)
        bridge::fail(bridge::ErrorKind::invalid, "code must be a whole number");
    return code->get<int>();
}

}  // namespace

bridge::Plugin make_process_plugin(const PluginEnv& env)
{
    bridge::Desktop& desktop = env.desktop;
    using bridge::Thread;
    return {"process",
            {
                {"exit", Thread::main,
                 [&desktop](const Request& request, const Reply& reply) {
                     int code = exit_code(request);
                     // The request is answered before the desktop is told to exit with the code.
                     reply(Outcome::success());
                     desktop.exit(code);
                 }},
                {"restart", Thread::main,
                 [&desktop](const Request&, const Reply& reply) {
                     // A failed restart fails the command through check, and no success reply is
                     // sent.
                     bridge::check(desktop.restart());
                     reply(Outcome::success());
                 }},
            }};
}

}  // namespace quenlow::plugins
