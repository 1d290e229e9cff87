#include "app/run_app.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/context_thread.h"
#include "app/external_link.h"
#include "app/tray_handlers.h"
#include "bridge/result.h"
#include "config/folders.h"
#include "plugins/register_plugins.h"
#include "shell/builder.h"
#include "shell/start_failure.h"

namespace quenlow::app {

namespace {

// A start that failed must not look like a clean exit to whoever started it.
constexpr int k_run_failure_exit_code = 1;

[[noreturn]] void report_run_failure(const std::string& error)
{
    std::fprintf(stderr, "[lib] error while running application: %s\n", error.c_str());
    std::fflush(stderr);
    shell::show_start_failure(error);
    std::exit(k_run_failure_exit_code);
}

// Builds the application from its folders and runs it until it exits,
// answering the exit code it asked for. The builder and everything it held
// are gone when this returns, before a failure is shown.
bridge::Result<int> build_and_run(config::Folders folders)
{
    try {
        shell::Builder builder(std::move(folders),
                               shell::ShellOptions{.automation = CommandLine::has_flag("--automation")});
        if (auto registered = plugins::register_all_plugins(builder.router(), builder.plugin_env()); !registered)
            return bridge::Error{registered.error()};
        builder.setup(setup_tray);
        builder.on_window_event(on_window_event);
        builder.on_external_link([&desktop = builder.plugin_env().desktop](const std::string& uri) {
            open_external_link(desktop, uri);
        });
        return builder.run(build_on_context_thread());
    } catch (const std::exception& error) {
        return bridge::Error{error.what()};
    }
}

}  // namespace

void run_app()
{
    auto folders = config::resolve_folders();
    if (!folders)
        report_run_failure(folders.error());
    auto exit_code = build_and_run(std::move(folders).value());
    if (!exit_code)
        report_run_failure(exit_code.error());
    // The application asked to exit, and the process ends here with the code
    // it asked for.
    std::exit(*exit_code);
}

}  // namespace quenlow::app
