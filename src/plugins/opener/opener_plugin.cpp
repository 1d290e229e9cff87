#include "plugins/opener/opener_plugin.h"

#include <filesystem>

#include <glib.h>

#include "bridge/args.h"
#include "glib/glib_ptr.h"
#include "plugins/installer/installer_check.h"
#include "plugins/opener/open_rule.h"

namespace quenlow::plugins {

namespace {

using bridge::Outcome;
using bridge::Reply;
using bridge::Request;

// A file path is opened as its file URI; links as the desktop is handed them.
std::string uri_for(const std::string& value)
{
    if (!value.starts_with("/"))
        return link_for_desktop(value);
    glib::GCharPtr uri(g_filename_to_uri(value.c_str(), nullptr, nullptr));
    if (!uri)
        bridge::fail(bridge::ErrorKind::invalid, "cannot make a file URI of " + value);
    return uri.get();
}

}  // namespace

bridge::Plugin make_opener_plugin(const PluginEnv& env)
{
    bridge::Desktop& desktop = env.desktop;
    const config::Folders& folders = env.folders;
    auto open = [&desktop, &folders](const Request& request, const Reply& reply) {
        std::string value = bridge::text_arg(request.args, "path");
        // Only an installer needs the temporary folder; a link never makes it.
        std::filesystem::path temp;
        if (!matches_open_rule(value)) {
            auto made = folders.temp.get();
            temp = made ? *made : std::filesystem::path();
        }
        bridge::check(require_open_rule(value, temp));
        // An installer is opened only while it holds exactly the bytes whose
        // signature verified when they were written; anything else is removed.
        if (!matches_open_rule(value)) {
            auto file = temp / std::filesystem::path(value).filename();
            if (!installer::holds_verified_bytes(file)) {
                std::error_code ignored;
                std::filesystem::remove(file, ignored);
                bridge::fail(bridge::ErrorKind::refused, "the installer's signature was not verified; it was removed and not opened");
            }
        }
        // Naming the program to open with would run any program the page names.
        if (const bridge::Json* with = bridge::find_arg(request.args, "with"); with && !with->is_null())
            bridge::fail(bridge::ErrorKind::invalid, "opening with a chosen program is not supported");
        bridge::check(desktop.open_uri(uri_for(value)));
        reply(Outcome::success());
    };
    return {"shell", {{"open", bridge::Thread::main, open}}};
}

}  // namespace quenlow::plugins
