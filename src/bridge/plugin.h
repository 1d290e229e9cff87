#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/message.h"

namespace quenlow::bridge {

using Handler = std::function<void(Request, Reply)>;

// Where a command's handler runs.
enum class Thread {
    // On the main thread; it answers at once and never blocks.
    main,
    // On the shared worker pool (see worker_pool.h): for work that blocks,
    // such as file I/O. It answers from there.
    pool,
    // On the main thread, handing the work to the plugin's own thread (a
    // database's thread, the transfers' thread), which answers.
    own,
};

// One row of a plugin's command table: the command's name (the part after
// "|" of its key), where its handler runs, and the handler.
struct Command {
    std::string name;
    Thread thread;
    Handler handler;
};

// A plugin is its name (the part between "plugin:" and "|" of a command key),
// its command table, and what it does when the page that sent its commands
// goes away (a reload or a navigation): it drops what that page left open.
struct Plugin {
    std::string name;
    std::vector<Command> commands;
    std::function<void()> page_gone;
};

// The row of `plugin`'s table named `name`, or null.
const Command* find_command(const Plugin& plugin, std::string_view name);

// A handler that answers what `body` returns; a body that throws is answered
// by the router (see Router::dispatch).
Handler answering(std::function<Outcome(const Request&)> body);

}  // namespace quenlow::bridge
