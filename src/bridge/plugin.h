#pragma once

#include <map>
#include <string>

#include "bridge/message.h"

namespace quenlow::bridge {

// A command handler runs on the main thread. Handlers that do I/O hand the work
// to a worker (see worker_pool.h) and reply from there.
using Handler = std::function<void(Request, Reply)>;

// A plugin is its name (the part between "plugin:" and "|" of a command key),
// its command table, and what it does when the page that sent its commands
// goes away (a reload or a navigation): it drops what that page left open.
struct Plugin {
    std::string name;
    std::map<std::string, Handler> commands;
    std::function<void()> page_gone;
};

}  // namespace quenlow::bridge
