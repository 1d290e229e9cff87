/*
 * Looks up a command by name in a plugin's table and turns a body that returns an Outcome into a
 * handler that replies with it.
 */
#include "bridge/plugin.h"

#include <algorithm>

namespace quenlow::bridge {

const Command* find_command(const Plugin& plugin, std::string_view name)
{
    auto named = [name](const Command& command) { return command.name == name; };
    auto it = std::find_if(plugin.commands.begin(), plugin.commands.end(), named);
    // The first row with that name wins.
    return it == plugin.commands.end() ? nullptr : &*it;
}

Handler answering(std::function<Outcome(const Request&)> body)
{
    return [body = std::move(body)](const Request& request, const Reply& reply) { reply(body(request)); };
}

}  // namespace quenlow::bridge
