/*
 * Builds the "autostart" command group, which writes, removes or checks one desktop entry in the
 * autostart folder next to the application's configuration folder. The entry path is computed
 * once, when the plugin is made, and each pool handler captures its own copy.
 */
#include "plugins/autostart/autostart_plugin.h"

#include "bridge/command_error.h"
#include "plugins/autostart/autostart_entry.h"
#include "plugins/fs/fs_ops.h"

namespace quenlow::plugins {

namespace {

namespace fs = std::filesystem;
using bridge::Outcome;
using bridge::Request;

}  // namespace

bridge::Plugin make_autostart_plugin(const PluginEnv& env)
{
    // The configuration home holds the application's own configuration folder.
    fs::path entry = autostart_entry_path(env.folders.app_config.parent_path());
    using bridge::Thread;
    return {"autostart",
            {
                {"enable", Thread::pool, bridge::answering([entry](const Request&) {
                     // The proc link names the binary that is running now, so the entry starts
                     // this very program at login.
                     auto exe = fs::read_symlink("/proc/self/exe");
                     std::string text = bridge::checked(autostart_entry(exe));
                     fs::create_directories(entry.parent_path());
                     bridge::check(fs_ops::write_file_atomically(entry, {text.begin(), text.end()}));
                     return Outcome::success();
                 })},
                {"disable", Thread::pool, bridge::answering([entry](const Request&) {
                     // An entry that is already absent makes remove return false rather than
                     // throw, so disabling twice still succeeds.
                     fs::remove(entry);
                     return Outcome::success();
                 })},
                {"is_enabled", Thread::pool,
                 bridge::answering([entry](const Request&) { return Outcome::success(fs::exists(entry)); })},
            }};
}

}  // namespace quenlow::plugins
