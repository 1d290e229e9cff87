#pragma once

#include <map>
#include <string>

#include "bridge/message.h"

namespace quenlow::bridge {

// A command handler runs on the main thread. Handlers that do I/O hand the work
// to a worker (see worker_pool.h) and reply from there.
using Handler = std::function<void(Request, Reply)>;

// A plugin is its name (the part between "plugin:" and "|" of a command key)
// and its command table.
struct Plugin {
    std::string name;
    std::map<std::string, Handler> commands;
};

}  // namespace quenlow::bridge
