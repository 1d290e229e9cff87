/*
 * Keeps the plugins in a vector and routes each request by its command key. The gate is asked
 * first, then the command is looked up, then its handler either runs inline or is posted to the
 * worker pool. Keys are parsed on every lookup, and plugins are searched in registration order.
 */
#include "bridge/router.h"

#include <algorithm>

#include "bridge/command_error.h"

namespace quenlow::bridge {

Router::Router(Gate gate, WorkerPool& pool) : m_gate(std::move(gate)), m_pool(pool) {}

bool Router::register_plugin(Plugin plugin)
{
    auto same_name = [&](const Plugin& p) { return p.name == plugin.name; };
    // Names stay unique, which lets find stop at the first plugin whose name matches.
    if (std::any_of(m_plugins.begin(), m_plugins.end(), same_name))
        return false;
    m_plugins.push_back(std::move(plugin));
    return true;
}

std::vector<std::string> Router::plugin_names() const
{
    std::vector<std::string> names;
    for (const auto& plugin : m_plugins)
        names.push_back(plugin.name);
    return names;
}

std::vector<std::string> Router::command_keys() const
{
    std::vector<std::string> keys;
    for (const auto& plugin : m_plugins) {
        for (const auto& command : plugin.commands)
            keys.push_back("plugin:" + plugin.name + "|" + command.name);
    }
    return keys;
}

std::optional<CommandKey> parse_command_key(const std::string& key)
{
    // The prefix is optional: "plugin:sql|load" and "sql|load" both give {sql, load}, while "sql|"
    // and "|load" give nothing. The split is at the first bar, so "a|b|c" gives command "b|c".
    std::string rest = key.starts_with("plugin:") ? key.substr(7) : key;
    auto bar = rest.find('|');
    if (bar == std::string::npos || bar == 0 || bar + 1 == rest.size())
        return std::nullopt;
    return CommandKey{rest.substr(0, bar), rest.substr(bar + 1)};
}

const Command* Router::find(const std::string& key) const
{
    auto parsed = parse_command_key(key);
    if (!parsed)
        return nullptr;
    for (const auto& plugin : m_plugins) {
        if (plugin.name == parsed->plugin)
            return find_command(plugin, parsed->command);
    }
    return nullptr;
}

void Router::page_gone() const
{
    for (const auto& plugin : m_plugins) {
        if (plugin.page_gone)
            plugin.page_gone();
    }
}

void Router::stop_plugins()
{
    // This drops each plugin's command table and page_gone callback; jobs already posted keep
    // their own handler copies.
    m_plugins.clear();
}

void Router::dispatch(Request request, Reply reply) const
{
    // The gate runs before lookup, so a refused request for an unknown command is answered with
    // the refusal, not as not implemented.
    if (auto admitted = m_gate(request); !admitted) {
        reply(Outcome::failure(admitted.kind(), admitted.error()));
        return;
    }
    reply = naming_command(request.cmd, std::move(reply));
    const Command* command = find(request.cmd);
    if (!command) {
        reply(Outcome::failure(ErrorKind::unavailable, "not implemented"));
        return;
    }
    // Handlers for main and own run right here on the calling thread; a throw from them is
    // answered through answer_errors.
    if (command->thread != Thread::pool) {
        answer_errors(reply, [&] { command->handler(std::move(request), reply); });
        return;
    }
    // The job holds its own copy of the handler: the plugins may be stopped
    // while it waits.
    m_pool.post([handler = command->handler, request = std::move(request), reply = std::move(reply)]() mutable {
        answer_errors(reply, [&] { handler(std::move(request), reply); });
    });
}

}  // namespace quenlow::bridge
