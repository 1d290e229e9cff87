/*
 * Reads named arguments out of a command's JSON object. find_arg is the single lookup every helper
 * starts from. The helpers differ in how they treat a missing, null or wrongly typed value: the
 * optional ones give a fallback, and the required ones throw an invalid CommandError through fail,
 * naming the argument. Text helpers either copy the value or hand back a reference into args,
 * which must then outlive it.
 */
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
    // A single null value shared by every call, so the returned reference stays valid however long
    // the caller keeps it.
    static const Json absent;
    const Json* found = find_arg(args, name);
    return found ? *found : absent;
}

const std::string* find_text(const Json& args, const char* name)
{
    const Json* found = find_arg(args, name);
    // The pointer refers into args and is valid only while args is.
    return found && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::string text_or_empty(const Json& args, const char* name)
{
    const std::string* text = find_text(args, name);
    return text ? *text : std::string();
}

namespace {

// The text argument `name`; `quoted` puts its name in quotes in the
// messages. An argument given as null is as missing as one left out.
const std::string& required_text(const Json& args, const char* name, bool quoted)
{
    const Json* found = find_arg(args, name);
    // With quoted set, a missing query reads: missing text argument "query"; without it: missing
    // text argument query.
    std::string shown = quoted ? std::string("\"") + name + "\"" : std::string(name);
    if (!found || found->is_null())
        fail(ErrorKind::invalid, "missing text argument " + shown);
    if (!found->is_string())
        fail(ErrorKind::invalid, "wrong type for text argument " + shown + ": " + found->type_name());
    return found->get_ref<const std::string&>();
}

}  // namespace

std::string text_arg(const Json& args, const char* name)
{
    return required_text(args, name, false);
}

const std::string& quoted_text_arg(const Json& args, const char* name)
{
    return required_text(args, name, true);
}

std::string optional_text_arg(const Json& args, const char* name, std::string fallback)
{
    const Json* found = find_arg(args, name);
    if (!found || found->is_null())
        return fallback;
    // Anything present and not null goes through text_arg, so a number here throws rather than
    // falling back.
    return text_arg(args, name);
}

std::vector<std::string> text_list_arg(const Json& args, const char* name)
{
    const Json* list = find_arg(args, name);
    // Null counts as missing here as well; an empty list is accepted and gives an empty vector.
    if (!list || list->is_null())
        fail(ErrorKind::invalid, std::string("missing list argument ") + name);
    if (!list->is_array())
        fail(ErrorKind::invalid, std::string("wrong type for list argument ") + name + ": " + list->type_name());
    std::vector<std::string> texts;
    for (const auto& entry : *list) {
        // One non-text entry fails the whole list, so no partial list is ever returned.
        if (!entry.is_string())
            fail(ErrorKind::invalid, std::string("every entry of ") + name + " must be text");
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

bool flag_arg(const Json& args, const char* name)
{
    const Json* flag = find_arg(args, name);
    if (!flag || flag->is_null())
        return false;
    // Only JSON true or false is accepted: 1 or "true" throws.
    if (!flag->is_boolean())
        fail(ErrorKind::invalid, std::string("argument ") + name + " must be true or false");
    return flag->get<bool>();
}

void reject_unknown_options(const Json& options, std::initializer_list<std::string_view> known)
{
    for (auto it = options.begin(); it != options.end(); ++it) {
        // An option set to null counts as not set, so it passes even when its name is not in
        // known.
        if (it->is_null() || std::find(known.begin(), known.end(), it.key()) != known.end())
            continue;
        fail(ErrorKind::invalid, "option " + it.key() + " is not supported");
    }
}

Json object_arg(const Json& args, const char* name)
{
    const Json* object = find_arg(args, name);
    if (!object || object->is_null())
        return Json::object();
    if (!object->is_object())
        fail(ErrorKind::invalid, std::string("argument ") + name + " must be an object");
    // Returns a copy of the object, not a reference into args.
    return *object;
}

}  // namespace quenlow::bridge
