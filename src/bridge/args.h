#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "bridge/command_error.h"
#include "bridge/message.h"

namespace quenlow::bridge {

// The text argument `name` of `args`; throws CommandError naming the command.
std::string text_arg(const Request& request, const Json& args, const char* name);

// An optional flag; false when absent or null.
bool flag_arg(const Request& request, const Json& args, const char* name);

// Throws CommandError when `options` sets anything beyond `known`: an option
// the command cannot honour must not be ignored silently.
void reject_unknown_options(const Request& request, const Json& options,
                            std::initializer_list<std::string_view> known);

// The object argument `name`, or an empty object when absent or null.
Json object_arg(const Request& request, const Json& args, const char* name);

}  // namespace quenlow::bridge
