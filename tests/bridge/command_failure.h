#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bridge/command_error.h"

namespace quenlow::testing {

// How `work` failed as a command, as "<kind>: <reason>" ("invalid: missing
// text argument path"), or nothing when it did not fail.
inline std::optional<std::string> failure_of(const std::function<void()>& work)
{
    try {
        work();
    } catch (const bridge::CommandError& error) {
        return std::string(bridge::kind_name(error.kind())) + ": " + error.what();
    }
    return std::nullopt;
}

}  // namespace quenlow::testing
