#include "plugins/path/path_plugin.h"

#include <filesystem>

#include "bridge/args.h"
#include "plugins/path/path_text.h"

namespace quenlow::plugins {

namespace {

using bridge::CommandError;
using bridge::Json;
using bridge::Outcome;
using bridge::Reply;
using bridge::Request;

std::vector<std::string> text_list(const Request& request, const char* name)
{
    if (!request.args.contains(name) || !request.args[name].is_array())
        throw CommandError(request.cmd + ": missing list argument " + name);
    std::vector<std::string> parts;
    for (const auto& part : request.args[name]) {
        if (!part.is_string())
            throw CommandError(request.cmd + ": every entry of " + name + " must be text");
        parts.push_back(part.get<std::string>());
    }
    return parts;
}

std::string base_folder(const Request& request, const config::Folders& folders)
{
    const Json& directory = request.args.value("directory", Json());
    if (!directory.is_number_integer())
        throw CommandError(request.cmd + ": missing number argument directory");
    switch (static_cast<BaseDirectory>(directory.get<int>())) {
    case BaseDirectory::document:
        return folders.documents.string();
    case BaseDirectory::temp: {
        auto temp = folders.temp.get();
        if (!temp)
            throw CommandError(request.cmd + ": " + temp.error());
        return temp->string();
    }
    case BaseDirectory::app_data:
        return folders.app_data.string();
    }
    throw CommandError(request.cmd + ": unknown base directory " + directory.dump());
}

// Path commands are pure text work: they answer right away on the main thread.
bridge::Handler answer(std::function<Json(const Request&)> body)
{
    return [body = std::move(body)](const Request& request, const Reply& reply) { reply(Outcome::success(body(request))); };
}

}  // namespace

bridge::Plugin make_path_plugin(const PluginEnv& env)
{
    namespace text = path_text;
    const config::Folders& folders = env.folders;
    auto path_of = [](const Request& r) { return bridge::text_arg(r, r.args, "path"); };
    using bridge::Thread;
    return {"path",
            {
                {"resolve_directory", Thread::main, answer([&folders](const Request& r) -> Json {
                     std::string folder = base_folder(r, folders);
                     const Json& rest = r.args.value("path", Json());
                     if (rest.is_string() && !rest.get<std::string>().empty())
                         return text::join({folder, rest.get<std::string>()});
                     return folder;
                 })},
                {"resolve", Thread::main, answer([](const Request& r) -> Json {
                     return text::resolve(text_list(r, "paths"), std::filesystem::current_path().string());
                 })},
                {"normalize", Thread::main, answer([path_of](const Request& r) -> Json { return text::normalize(path_of(r)); })},
                {"join", Thread::main, answer([](const Request& r) -> Json { return text::join(text_list(r, "paths")); })},
                {"dirname", Thread::main, answer([path_of](const Request& r) -> Json { return text::dirname(path_of(r)); })},
                {"extname", Thread::main, answer([path_of](const Request& r) -> Json { return text::extname(path_of(r)); })},
                {"basename", Thread::main, answer([path_of](const Request& r) -> Json {
                     const Json& ext = r.args.value("ext", Json());
                     return text::basename(path_of(r), ext.is_string() ? ext.get<std::string>() : "");
                 })},
                {"is_absolute", Thread::main, answer([path_of](const Request& r) -> Json { return text::is_absolute(path_of(r)); })},
            }};
}

}  // namespace quenlow::plugins
