#include "bridge/args.h"

#include <algorithm>

namespace quenlow::bridge {

namespace {

[[noreturn]] void fail(const Request& request, const std::string& what)
{
    throw CommandError(request.cmd + ": " + what);
}

}  // namespace

std::string text_arg(const Request& request, const Json& args, const char* name)
{
    if (!args.is_object() || !args.contains(name) || !args[name].is_string())
        fail(request, std::string("missing text argument ") + name);
    return args[name].get<std::string>();
}

bool flag_arg(const Request& request, const Json& args, const char* name)
{
    if (!args.is_object() || !args.contains(name) || args[name].is_null())
        return false;
    if (!args[name].is_boolean())
        fail(request, std::string("argument ") + name + " must be true or false");
    return args[name].get<bool>();
}

void reject_unknown_options(const Request& request, const Json& options,
                            std::initializer_list<std::string_view> known)
{
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (it->is_null() || std::find(known.begin(), known.end(), it.key()) != known.end())
            continue;
        fail(request, "option " + it.key() + " is not supported");
    }
}

Json object_arg(const Request& request, const Json& args, const char* name)
{
    if (!args.is_object() || !args.contains(name) || args[name].is_null())
        return Json::object();
    if (!args[name].is_object())
        fail(request, std::string("argument ") + name + " must be an object");
    return args[name];
}

}  // namespace quenlow::bridge
