#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bridge/command_error.h"

namespace quenlow::testing {

// A request for the command `cmd` with no arguments.
inline bridge::Request request_for(const char* cmd)
{
    bridge::Request request;
    request.cmd = cmd;
    return request;
}

// The text `work` failed with as a command, or nothing when it did not fail.
inline std::optional<std::string> failure_of(const std::function<void()>& work)
{
    try {
        work();
    } catch (const bridge::CommandError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

}  // namespace quenlow::testing
