#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "shell/application.h"

namespace quenlow::app {

// The page's quit request: it dispatches the quit event with a `waitUntil`
// that collects the page's shutdown work, and ends when all of it settled or
// after 10 s, whichever comes first.
extern const std::string_view k_quit_request_script;

// How long the host waits for the page's call to end before it exits anyway,
// in case the web process hangs.
inline constexpr std::chrono::milliseconds k_quit_backstop{10500};

// Quitting from the tray: the page gets to finish its shutdown work first.
// The process exits with code 0 exactly once, when the page's call ends
// (succeeded or failed) or when the backstop fires. Copies share one request.
class QuitRequest {
public:
    // Starts quitting; a request while one is under way is ignored.
    void start(shell::Application& app);

private:
    struct State {
        bool started = false;
        bool exited = false;
    };
    static void exit_once(State& state, shell::Application& app);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace quenlow::app
