/*
 * Builder::Impl is the Application that hooks and plugins see. It owns the worker pool, the
 * desktop services, the main window, the plugin environment and the router, and builds the web
 * view only inside run(). The builder's setters store hooks on the Impl, and run() then reads the
 * stored context, opens GTK, picks the window labelled "main", creates and configures the web
 * view, runs the setup hook, loads the page and blocks in gtk_main. An exit request records its
 * code and quits the loop only while the loop runs, so an exit asked for during setup ends run()
 * before the page loads.
 */
#include "shell/builder.h"

#include <cstdio>

#include <gtk/gtk.h>

#include "assets/content_security_policy.h"
#include "config/origin.h"
#include "config/permission_set.h"
#include "shell/gtk_desktop.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/origin_check.h"
#include "shell/page_failure_dialog.h"
#include "shell/tray.h"
#include "shell/web_view.h"

namespace quenlow::shell {

namespace {

void refuse_external_link(const std::string& uri)
{
    std::fprintf(stderr, "[window] not opening %s: no open rule is installed\n", uri.c_str());
}

}  // namespace

struct Builder::Impl final : Application {
    // Members are built in declaration order, not list order. env and router use folders, workers,
    // desktop and window, which are all declared above them, so moving any of those fields below
    // its users would hand them unbuilt objects.
    Impl(config::Folders folders_in, ShellOptions options_in)
        : folders(std::move(folders_in)),
          options(options_in),
          desktop([this](int code) { exit(code); }),
          env{folders, workers, desktop, window.control()},
          router(config::make_permission_gate(folders), workers)
    {
    }

    std::optional<config::Icon> default_window_icon() const override
    {
        // Until run() stores a context there is no icon to answer.
        return context ? context->default_window_icon : std::nullopt;
    }

    Window* get_window(const std::string& label) override
    {
        // There is only the one main window, so any other label answers null.
        return label == window.label() ? &window : nullptr;
    }

    void exit(int code) override
    {
        // The code is kept even when no loop runs. An exit asked for during setup therefore makes
        // run() return that code instead of loading the page.
        exit_code = code;
        if (loop_running)
            gtk_main_quit();
    }

    bridge::Result<void> add_tray(const config::Icon& icon, const Menu& menu, TrayMenuHandler handler) override
    {
        // The handler gets this application with each event, so it can reach the window and tray
        // again.
        auto on_event = [this, handler = std::move(handler)](const MenuEvent& event) { handler(*this, event); };
        auto created = Tray::create(icon, menu, std::move(on_event), folders.app_cache / "tray");
        if (!created)
            return bridge::Error{created.error()};
        // A second successful call replaces the earlier tray, which its unique_ptr then destroys.
        tray = std::move(created).value();
        return {};
    }

    bool tray_shown() const override { return tray && tray->shown(); }

    void call_page_function(const std::string& body, PageCallDone done) override
    {
        // The web view exists only from run() onward, so earlier calls fail through `done` rather
        // than waiting.
        if (!web_view) {
            done(bridge::Error{"the page is not there yet"});
            return;
        }
        web_view->call_async_function(body, std::move(done));
    }

    void run_after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        // Fired timeouts stay in the vector and are released only with the Impl.
        timeouts.push_back(std::make_unique<Timeout>(delay, std::move(task)));
    }

    bridge::Result<int> run();

    config::Folders folders;
    ShellOptions options;
    bridge::WorkerPool workers;
    GtkDesktop desktop;
    MainWindow window;
    plugins::PluginEnv env;
    bridge::Router router;
    SetupHook setup_hook;
    WindowEventHook window_event_hook;
    ExternalLinkHandler external_link = refuse_external_link;
    std::shared_ptr<const config::AppContext> context;
    std::unique_ptr<WebView> web_view;
    std::unique_ptr<Tray> tray;
    std::vector<std::unique_ptr<Timeout>> timeouts;
    std::optional<int> exit_code;
    bool loop_running = false;
};

bridge::Result<int> Builder::Impl::run()
{
    // GTK is initialised here without any command-line arguments.
    if (!gtk_init_check(nullptr, nullptr))
        return bridge::Error{"cannot open a display"};

    const config::WindowConfig* main_config = nullptr;
    // The loop does not stop at the first match, so if several windows are labelled "main" the
    // last one is used.
    for (const auto& config : context->windows) {
        if (config.label == "main")
            main_config = &config;
    }
    if (!main_config)
        return bridge::Error{"the configuration has no window \"main\""};

    WebViewOptions view_options;
    view_options.automation = options.automation;
    // With a dev server, the page loads from that URL and its origin becomes the app origin.
    // Otherwise the entry is the app origin plus the window's url, e.g. origin + "/" +
    // "index.html".
    if (context->dev_server_url) {
        view_options.entry_url = *context->dev_server_url;
        view_options.app_origin = origin_of(*context->dev_server_url);
    } else {
        view_options.app_origin = config::k_app_origin;
        view_options.entry_url = view_options.app_origin + "/" + main_config->url;
    }
    view_options.frame_origins = {std::string(assets::k_geogebra_origin)};
    view_options.product_name = context->package.name;
    view_options.version_major = static_cast<int>(context->package.version.major);
    view_options.version_minor = static_cast<int>(context->package.version.minor);
    view_options.version_patch = static_cast<int>(context->package.version.patch);
    // Links go through `external_link` when they happen, so whichever handler is set at that
    // moment is used; by default it only logs a refusal.
    web_view = std::make_unique<WebView>(
        folders, router, view_options, [this](const std::string& uri) { external_link(uri); },
        [this] { exit(0); });
    // The page is gone: quitting cannot wait for its quit work.
    web_view->on_process_failed_again([this] {
        // The failure dialog offers two choices: quit with code 0, or reload the entry page.
        show_page_failure([this] { exit(0); }, [this] { web_view->load_entry(); });
    });

    // The window event hook is copied here, so a hook set after this point does not reach the
    // window.
    window.create(*main_config, context->default_window_icon, window_event_hook);
    window.add_content(web_view->widget());

    if (setup_hook) {
        if (auto set_up = setup_hook(*this); !set_up) {
            std::fprintf(stderr, "Failed to setup app: %s\n", set_up.error().c_str());
            // A failing setup hook prints its reason and yields exit code 1 as a successful
            // result, not as an Error.
            return 1;
        }
    }
    if (exit_code)
        return *exit_code;

    // The page loads only after the setup hook, so whatever that hook installs is already in place
    // when the page's first requests arrive.
    web_view->load_entry();
    if (main_config->visible) {
        window.show();
        if (main_config->focus)
            window.set_focus();
    }
    loop_running = true;
    // This call blocks until exit() calls gtk_main_quit.
    gtk_main();
    loop_running = false;
    // Commands may still run on worker threads. The plugins and the shared
    // pool finish them first; their answers, queued for the main loop, are
    // then delivered here, on the main thread, while the web view still stands.
    router.stop_plugins();
    workers.stop();
    run_pending_on_main();
    // If the loop ended without an exit code being recorded, run() answers 0.
    return exit_code.value_or(0);
}

Builder::Builder(config::Folders folders, ShellOptions options)
    : m_impl(std::make_unique<Impl>(std::move(folders), options))
{
}

Builder::~Builder() = default;

const plugins::PluginEnv& Builder::plugin_env() const
{
    return m_impl->env;
}

bridge::Router& Builder::router()
{
    return m_impl->router;
}

Application& Builder::application()
{
    return *m_impl;
}

void Builder::setup(SetupHook hook)
{
    m_impl->setup_hook = std::move(hook);
}

void Builder::on_window_event(WindowEventHook hook)
{
    m_impl->window_event_hook = std::move(hook);
}

void Builder::on_external_link(ExternalLinkHandler handler)
{
    m_impl->external_link = std::move(handler);
}

bridge::Result<int> Builder::run(std::shared_ptr<const config::AppContext> context)
{
    // Impl::run dereferences the context, so the context passed here must not be null.
    m_impl->context = std::move(context);
    return m_impl->run();
}

}  // namespace quenlow::shell
