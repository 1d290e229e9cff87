#include "app/run_app.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/context_thread.h"
#include "app/external_link.h"
#include "app/tray_handlers.h"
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

}  // namespace

void run_app()
{
    auto folders = config::resolve_folders();
    if (!folders)
        report_run_failure(folders.error());
    std::optional<int> exit_code;
    std::string failure;
    try {
        shell::Builder builder(std::move(folders).value(),
                               shell::ShellOptions{.automation = CommandLine::has_flag("--automation")});
        plugins::register_all_plugins(builder.router(), builder.plugin_env());
        builder.setup(setup_tray);
        builder.on_window_event(on_window_event);
        builder.on_external_link([&desktop = builder.plugin_env().desktop](const std::string& uri) {
            open_external_link(desktop, uri);
        });

        auto context = build_on_context_thread();

        shell::RunResult result = builder.run(std::move(context));
        if (!result.exit_code)
            failure = result.error;
        exit_code = result.exit_code;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The builder and everything it held are gone before the reason is shown.
    if (!exit_code)
        report_run_failure(failure);
    // The application asked to exit: the builder and everything it held are
    // gone, and the process ends here with the code it asked for.
    std::exit(*exit_code);
}

}  // namespace quenlow::app
