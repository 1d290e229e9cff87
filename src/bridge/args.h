#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_error.h"
#include "bridge/message.h"

namespace quenlow::bridge {

// The argument `name` of `args` as it stands, or null when `args` is not an
// object or does not hold it. An argument given as null is found: some
// commands tell it from one left out.
const Json* find_arg(const Json& args, const char* name);

// The argument `name`, or null when it is left out. Nothing is copied: a
// request's arguments may carry a large body.
const Json& arg_or_null(const Json& args, const char* name);

// The text argument `name`, or null when it is left out or is not text.
const std::string* find_text(const Json& args, const char* name);

// The text argument `name`, or empty text when it is left out or is not
// text: for the arguments a command uses only when they are given as text.
std::string text_or_empty(const Json& args, const char* name);

// The text argument `name` of `args`; throws an invalid CommandError that
// says whether it is missing or of the wrong type.
std::string text_arg(const Json& args, const char* name);

// The text argument `name` of `args` in place, for text that may be large (an
// SQL query); fails as text_arg does, with the argument's name in quotes.
const std::string& quoted_text_arg(const Json& args, const char* name);

// The text argument `name`, or `fallback` when it is absent or null; throws
// CommandError when it is something else than text.
std::string optional_text_arg(const Json& args, const char* name, std::string fallback);

// The list argument `name`, every entry of which is text; throws an invalid
// CommandError otherwise.
std::vector<std::string> text_list_arg(const Json& args, const char* name);

// An optional flag; false when absent or null.
bool flag_arg(const Json& args, const char* name);

// Throws CommandError when `options` sets anything beyond `known`: an option
// the command cannot honour must not be ignored silently.
void reject_unknown_options(const Json& options, std::initializer_list<std::string_view> known);

// The object argument `name`, or an empty object when absent or null.
Json object_arg(const Json& args, const char* name);

}  // namespace quenlow::bridge
