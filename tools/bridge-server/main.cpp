// quenlow-bridge: the host's command bridge without a window. Reads one JSON
// request a line on stdin and answers each on one line of stdout, through the
// same permission gate and plugins as the program. See line_protocol.h.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "bridge/router.h"
#include "bridge/worker_pool.h"
#include "config/folders.h"
#include "config/permission_set.h"
#include "headless_desktop.h"
#include "line_protocol.h"
#include "plugins/installer/installer_check.h"
#include "plugins/register_plugins.h"

namespace {

using namespace quenlow;

// The server's main thread: handlers run here, as they do on the program's
// GTK main thread.
class MainQueue {
public:
    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // Runs jobs until `done` holds with nothing left to run.
    void run(const std::function<bool()>& done)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_jobs.empty() || done(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    // Taking the lock first means a waiter cannot miss the change.
    void wake()
    {
        { std::lock_guard lock(m_mutex); }
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
};

class Output {
public:
    void write(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        std::cout << line << '\n' << std::flush;
    }

private:
    std::mutex m_mutex;
};

// The lines of standard input, read through stdio's buffer: the C++ stream,
// synchronised with stdio, reads a character at a time, which cost more than
// the work of a request of many rows.
class StdinLines {
public:
    StdinLines() = default;
    StdinLines(const StdinLines&) = delete;
    StdinLines& operator=(const StdinLines&) = delete;
    // getline allocates the buffer with malloc, so free is how it goes.
    ~StdinLines() { std::free(m_buffer); }  // NOLINT(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)

    // The next line without its line feed; false at the end of the input.
    bool next(std::string& line)
    {
        ssize_t length = ::getline(&m_buffer, &m_capacity, stdin);
        if (length < 0)
            return false;
        if (length > 0 && m_buffer[length - 1] == '\n')
            --length;
        line.assign(m_buffer, static_cast<std::size_t>(length));
        return true;
    }

private:
    char* m_buffer = nullptr;
    std::size_t m_capacity = 0;
};

void make_private_folder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0700);
}

// Points every XDG folder into `home` before anything resolves them.
void use_home(const std::filesystem::path& given)
{
    std::filesystem::create_directories(given);
    auto home = std::filesystem::canonical(given);
    make_private_folder(home / "runtime");
    std::filesystem::create_directories(home / "home" / "Documents");
    setenv("HOME", (home / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
}

int usage()
{
    std::cerr << "usage: quenlow-bridge [--home DIR] [--update-public-key BASE64]\n";
    return 2;
}

// Reads requests until standard input ends; answers the exit status.
int serve(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc)
            use_home(argv[++i]);
        else if (arg == "--update-public-key" && i + 1 < argc)
            plugins::installer::use_public_key(argv[++i]);
        else
            return usage();
    }

    auto resolved = config::resolve_folders();
    if (!resolved) {
        std::cerr << "[bridge-server] " << resolved.error() << std::endl;
        return 1;
    }
    config::Folders folders = std::move(resolved).value();

    bridge_server::HeadlessDesktop desktop;
    bridge_server::HeadlessWindow window;
    MainQueue main_queue;
    Output output;
    std::atomic<int> in_flight = 0;
    std::atomic<bool> input_ended = false;
    {
        bridge::WorkerPool workers;
        plugins::PluginEnv env{folders, workers, desktop, window};
        bridge::Router router(config::make_permission_gate(folders), workers);
        if (auto registered = plugins::register_all_plugins(router, env); !registered) {
            std::cerr << "[bridge-server] " << registered.error() << std::endl;
            return 1;
        }

        auto handle = [&](const std::string& text) {
            bridge_server::Line line = bridge_server::parse_line(text);
            if (!line.error.empty()) {
                output.write(bridge_server::format_failure(line.id, bridge::ErrorKind::invalid, line.error));
                return;
            }
            if (!line.request) {
                if (line.server_query == "events") {
                    bridge::Json events = desktop.events();
                    events["window"] = window.actions();
                    output.write(bridge_server::format_success(line.id, events));
                } else if (line.server_query == "page-gone") {
                    // What a reload of the page does in the program.
                    router.page_gone();
                    output.write(bridge_server::format_success(line.id, nullptr));
                } else {
                    output.write(bridge_server::format_failure(line.id, bridge::ErrorKind::invalid, "unknown server query: " + line.server_query));
                }
                return;
            }
            ++in_flight;
            router.dispatch(std::move(*line.request), [&, id = line.id](const bridge::Outcome& outcome) {
                output.write(outcome.ok ? bridge_server::format_success(id, outcome.value)
                                        : bridge_server::format_failure(id, outcome.kind, outcome.error));
                --in_flight;
                main_queue.wake();
            });
        };

        std::thread reader([&] {
            StdinLines lines;
            std::string text;
            while (lines.next(text)) {
                if (text.empty())
                    continue;
                main_queue.post([&handle, text] { handle(text); });
            }
            input_ended = true;
            main_queue.wake();
        });
        main_queue.run([&] { return input_ended && in_flight == 0; });
        reader.join();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return serve(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "[bridge-server] " << error.what() << std::endl;
        return 1;
    }
}
