#include "bridge/args.h"

#include <algorithm>

namespace quenlow::bridge {

const Json* find_arg(const Json& args, const char* name)
{
    if (!args.is_object())
        return nullptr;
    auto found = args.find(name);
    return found == args.end() ? nullptr : &*found;
}

const Json& arg_or_null(const Json& args, const char* name)
{
    static const Json absent;
    const Json* found = find_arg(args, name);
    return found ? *found : absent;
}

const std::string* find_text(const Json& args, const char* name)
{
    const Json* found = find_arg(args, name);
    return found && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::string text_or_empty(const Json& args, const char* name)
{
    const std::string* text = find_text(args, name);
    return text ? *text : std::string();
}

std::string text_arg(const Request& request, const Json& args, const char* name)
{
    const std::string* text = find_text(args, name);
    if (!text)
        fail(request, std::string("missing text argument ") + name);
    return *text;
}

const std::string& quoted_text_arg(const Request& request, const Json& args, const char* name)
{
    const std::string* text = find_text(args, name);
    if (!text)
        fail(request, std::string("missing text argument \"") + name + "\"");
    return *text;
}

std::string optional_text_arg(const Request& request, const Json& args, const char* name, std::string fallback)
{
    const Json* found = find_arg(args, name);
    if (!found || found->is_null())
        return fallback;
    return text_arg(request, args, name);
}

std::vector<std::string> text_list_arg(const Request& request, const Json& args, const char* name)
{
    const Json* list = find_arg(args, name);
    if (!list || !list->is_array())
        fail(request, std::string("missing list argument ") + name);
    std::vector<std::string> texts;
    for (const auto& entry : *list) {
        if (!entry.is_string())
            fail(request, std::string("every entry of ") + name + " must be text");
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

bool flag_arg(const Request& request, const Json& args, const char* name)
{
    const Json* flag = find_arg(args, name);
    if (!flag || flag->is_null())
        return false;
    if (!flag->is_boolean())
        fail(request, std::string("argument ") + name + " must be true or false");
    return flag->get<bool>();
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
    const Json* object = find_arg(args, name);
    if (!object || object->is_null())
        return Json::object();
    if (!object->is_object())
        fail(request, std::string("argument ") + name + " must be an object");
    return *object;
}

}  // namespace quenlow::bridge
