#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bridge/plugin.h"
#include "bridge/result.h"
#include "bridge/worker_pool.h"

namespace quenlow::bridge {

// Decides whether a request may run at all; fails with the refusal text when
// not. The permission set implements this; scoped commands check their own scope.
using Gate = std::function<Result<void>(const Request&)>;

// Holds the registered plugins in registration order and routes each request
// to its handler, after the gate has admitted it, on the thread its command
// names (`pool` handlers run on `pool`). Every request is answered.
class Router {
public:
    Router(Gate gate, WorkerPool& pool);

    // Returns false (and registers nothing) when a plugin of that name is
    // already registered: each plugin is registered exactly once.
    bool register_plugin(Plugin plugin);

    std::vector<std::string> plugin_names() const;

    // Every command key a handler serves ("plugin:sql|load"), in table order.
    std::vector<std::string> command_keys() const;

    void dispatch(Request request, Reply reply) const;

    // The page went away: every plugin drops what that page left open. Called
    // on the main thread before the next page can send a command.
    void page_gone() const;

    // Drops every plugin, which ends their workers once the work they hold is
    // done. Later requests are answered as not implemented.
    void stop_plugins();

private:
    const Command* find(const std::string& key) const;

    Gate m_gate;
    WorkerPool& m_pool;
    std::vector<Plugin> m_plugins;
};

// Splits "plugin:NAME|COMMAND" (or "NAME|COMMAND" for core modules).
struct CommandKey {
    std::string plugin;
    std::string command;
};
std::optional<CommandKey> parse_command_key(const std::string& key);

}  // namespace quenlow::bridge
