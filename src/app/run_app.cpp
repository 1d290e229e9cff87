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
#include "config/app_info.h"
#include "config/folders.h"
#include "plugins/register_plugins.h"
#include "shell/builder.h"
#include "shell/single_instance.h"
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
bridge::Result<int> build_and_run(config::Folders folders, shell::SingleInstance* instance)
{
    try {
        shell::Builder builder(std::move(folders),
                               shell::ShellOptions{.automation = CommandLine::has_flag("--automation")});
        if (instance)
            instance->on_activate([&app = builder.application()] { on_second_start(app); });
        if (auto registered = plugins::register_all_plugins(builder.router(), builder.plugin_env()); !registered)
            return bridge::Error{registered.error()};
        // The tray's "quit" and a close that quits are one request.
        QuitRequest quit;
        builder.setup([quit](shell::Application& app) { return setup_tray(app, quit); });
        builder.on_window_event([&app = builder.application(), quit](shell::Window& window,
                                                                     shell::WindowEvent& event) mutable {
            on_window_event(app, window, event, quit);
        });
        builder.on_external_link([&desktop = builder.plugin_env().desktop,
                                  &app = builder.application()](const std::string& uri) {
            follow_external_link(desktop, app, uri);
        });
        auto exit_code = builder.run(build_on_context_thread());
        if (instance)
            instance->on_activate(nullptr);
        return exit_code;
    } catch (const std::exception& error) {
        return bridge::Error{error.what()};
    }
}

// One instance serves one database: a second start hands over to the
// running one. An instance that cannot be claimed is reported, and the
// program runs all the same rather than not at all.
std::unique_ptr<shell::SingleInstance> claim_instance()
{
    auto claimed = shell::SingleInstance::claim(std::string(config::k_identifier));
    if (!claimed) {
        std::fprintf(stderr, "[lib] %s\n", claimed.error().c_str());
        return nullptr;
    }
    if (!*claimed) {
        std::fputs("[lib] Quenlow is already running; its window is shown\n", stderr);
        std::exit(0);
    }
    return std::move(claimed).value();
}

}  // namespace

void run_app()
{
    auto folders = config::resolve_folders();
    if (!folders)
        report_run_failure(folders.error());
    auto instance = claim_instance();
    auto exit_code = build_and_run(std::move(folders).value(), instance.get());
    if (!exit_code)
        report_run_failure(exit_code.error());
    // The application asked to exit, and the process ends here with the code
    // it asked for.
    std::exit(*exit_code);
}

}  // namespace quenlow::app
