/*
 * Builds the "dialog" plugin, whose three commands all run on the main thread. "message" shows a
 * box and replies at once. "open" and "save" turn the request's options into FileDialogOptions and
 * hand them to the desktop's file chooser. Their reply is sent from the chooser's callback, once
 * the choice is known, and is null, one path or a list. Malformed arguments are refused through
 * bridge::fail with ErrorKind::invalid, before any box or chooser is shown.
 */
#include "plugins/dialog/dialog_plugin.h"

#include <array>

#include "bridge/args.h"
#include "config/app_info.h"

namespace quenlow::plugins {

namespace {

using bridge::FileDialogOptions;
using bridge::Json;
using bridge::Outcome;
using bridge::Reply;
using bridge::Request;

// The kind defaults to "info". Any other text than info, warning or error is refused, so "notice"
// fails as invalid.
std::string message_kind(const Request& request)
{
    std::string kind = bridge::optional_text_arg(request.args, "kind", "info");
    constexpr std::array<std::string_view, 3> kinds = {"info", "warning", "error"};
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        bridge::fail(bridge::ErrorKind::invalid, "unknown message kind " + kind);
    return kind;
}

// multiple and directory are read only for an open dialog; a save dialog leaves them as
// FileDialogOptions sets them. A filter must look like
// {"name":"Images","extensions":["png","jpg"]}, and one bad entry refuses the whole request.
FileDialogOptions dialog_options(const Request& request, bool save)
{
    Json options = bridge::object_arg(request.args, "options");
    FileDialogOptions dialog;
    dialog.save = save;
    dialog.title = bridge::optional_text_arg(options, "title", "");
    dialog.default_path = bridge::optional_text_arg(options, "defaultPath", "");
    if (!save) {
        dialog.multiple = bridge::flag_arg(options, "multiple");
        dialog.directory = bridge::flag_arg(options, "directory");
    }
    // A null pointer means the request has no filters, which is allowed and gives a dialog with
    // none.
    const Json* filters = bridge::find_arg(options, "filters");
    if (!filters)
        return dialog;
    if (!filters->is_array())
        bridge::fail(bridge::ErrorKind::invalid, "filters must be a list");
    for (const auto& filter : *filters) {
        if (!filter.is_object() || !filter.value("name", Json()).is_string() ||
            !filter.value("extensions", Json()).is_array())
            bridge::fail(bridge::ErrorKind::invalid, "every filter needs a name and a list of extensions");
        std::vector<std::string> extensions;
        for (const auto& extension : filter["extensions"]) {
            if (!extension.is_string())
                bridge::fail(bridge::ErrorKind::invalid, "extensions must be text");
            extensions.push_back(extension.get<std::string>());
        }
        dialog.filters.emplace_back(filter["name"].get<std::string>(), std::move(extensions));
    }
    return dialog;
}

// null when cancelled; one path, or a list with `multiple`.
Json chosen(const FileDialogOptions& options, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return nullptr;
    if (options.multiple)
        return paths;
    return paths.front();
}

// The handler holds desktop by reference, so the Desktop must outlive the plugin. options and
// reply are copied into the chooser's callback, so it does not rest on this handler's locals.
bridge::Handler file_dialog(bridge::Desktop& desktop, bool save)
{
    return [&desktop, save](const Request& request, const Reply& reply) {
        FileDialogOptions options = dialog_options(request, save);
        desktop.choose_files(options, [options, reply](const bridge::FileChoice& choice) {
            // checked unwraps the choice; answer_errors is what sends a failure raised there as
            // the reply.
            bridge::answer_errors(reply, [&] {
                reply(Outcome::success(chosen(options, bridge::checked(choice))));
            });
        });
    };
}

}  // namespace

bridge::Plugin make_dialog_plugin(const PluginEnv& env)
{
    bridge::Desktop& desktop = env.desktop;
    // The box does not block: the reply goes out as soon as it is shown.
    auto message = [&desktop](const Request& request, const Reply& reply) {
        std::string text = bridge::text_arg(request.args, "message");
        // Without a title, the box is titled with the product name.
        std::string title = bridge::optional_text_arg(request.args, "title", config::k_product_name);
        desktop.show_message(title, text, message_kind(request));
        reply(Outcome::success());
    };
    using bridge::Thread;
    return {"dialog",
            {
                {"message", Thread::main, message},
                {"open", Thread::main, file_dialog(desktop, false)},
                {"save", Thread::main, file_dialog(desktop, true)},
            }};
}

}  // namespace quenlow::plugins
