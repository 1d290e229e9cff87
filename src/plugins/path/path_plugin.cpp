/*
 * Builds the "path" plugin. Every command runs on the main thread and reads its text arguments
 * from the request. It hands them to the path_text functions and replies at once with the result
 * as JSON. base_folder turns the page's numeric base-directory code into one of the configured
 * folders. answer wraps each command body into a handler that replies with success. An error
 * raised through bridge::fail leaves the body before reply is reached.
 */
#include "plugins/path/path_plugin.h"

#include <filesystem>

#include "bridge/args.h"
#include "plugins/path/path_text.h"

namespace quenlow::plugins {

namespace {

using bridge::Json;
using bridge::Outcome;
using bridge::Reply;
using bridge::Request;

std::string base_folder(const Request& request, const config::Folders& folders)
{
    // The code must be present and must be a whole number, so a fractional or text value fails as
    // invalid before the cast below.
    const Json* directory = bridge::find_arg(request.args, "directory");
    if (!directory)
        bridge::fail(bridge::ErrorKind::invalid, "missing number argument directory");
    if (!directory->is_number_integer())
        bridge::fail(bridge::ErrorKind::invalid, std::string("wrong type for number argument directory: ") +
                                                     directory->type_name());
    // Only the three enumerator values 6, 12 and 14 have a case; any other integer falls out of
    // the switch to the failure after it.
    switch (static_cast<BaseDirectory>(directory->get<int>())) {
    case BaseDirectory::document:
        return folders.documents.string();
    case BaseDirectory::temp: {
        // checked turns a failure to get the temp folder into a failed command instead of a path.
        return bridge::checked(folders.temp.get()).string();
    }
    case BaseDirectory::app_data:
        return folders.app_data.string();
    }
    // Reached for any integer without a case, e.g. 7, and it names the value in the message.
    bridge::fail(bridge::ErrorKind::invalid, "unknown base directory " + directory->dump());
}

// Path commands are pure text work: they answer right away on the main thread.
bridge::Handler answer(std::function<Json(const Request&)> body)
{
    // The body's return value becomes the success payload, and reply is called synchronously
    // within the handler.
    return [body = std::move(body)](const Request& request, const Reply& reply) { reply(Outcome::success(body(request))); };
}

}  // namespace

bridge::Plugin make_path_plugin(const PluginEnv& env)
{
    namespace text = path_text;
    // Captured by reference in the lambdas below; PluginEnv promises that the folders outlive
    // every plugin, so the reference stays valid after env is gone.
    const config::Folders& folders = env.folders;
    auto path_of = [](const Request& r) { return bridge::text_arg(r.args, "path"); };
    using bridge::Thread;
    return {"path",
            {
                {"resolve_directory", Thread::main, answer([&folders](const Request& r) -> Json {
                     std::string folder = base_folder(r, folders);
                     // An absent or empty path gives the folder as it stands. Otherwise the two
                     // are joined and normalized, e.g. "/home/u/Documents" with "a/../b" gives
                     // "/home/u/Documents/b".
                     std::string rest = bridge::text_or_empty(r.args, "path");
                     return rest.empty() ? folder : text::join({folder, rest});
                 })},
                {"resolve", Thread::main, answer([](const Request& r) -> Json {
                     // Relative parts resolve against the process's working directory as it is at
                     // the moment of the call.
                     return text::resolve(bridge::text_list_arg(r.args, "paths"), std::filesystem::current_path().string());
                 })},
                {"normalize", Thread::main, answer([path_of](const Request& r) -> Json { return text::normalize(path_of(r)); })},
                {"join", Thread::main, answer([](const Request& r) -> Json { return text::join(bridge::text_list_arg(r.args, "paths")); })},
                {"dirname", Thread::main, answer([path_of](const Request& r) -> Json { return text::dirname(path_of(r)); })},
                {"extname", Thread::main, answer([path_of](const Request& r) -> Json { return text::extname(path_of(r)); })},
                {"basename", Thread::main, answer([path_of](const Request& r) -> Json {
                     // The ext is cut only when it is shorter than the name, so basename("a.txt",
                     // ".txt") is "a" but basename(".txt", ".txt") stays ".txt".
                     return text::basename(path_of(r), bridge::text_or_empty(r.args, "ext"));
                 })},
                {"is_absolute", Thread::main, answer([path_of](const Request& r) -> Json { return text::is_absolute(path_of(r)); })},
            }};
}

}  // namespace quenlow::plugins
