/*
 * Runs the page's quit script and a backstop timer side by side, and exits once with whichever
 * ends first. Both callbacks hold the shared state, so each sees started and exited as set by the
 * other path. This stays true after the QuitRequest copy that started them is gone.
 */
#include "app/quit_request.h"

#include <cstdio>
#include <optional>
#include <string>

namespace quenlow::app {

const std::string_view k_quit_request_script = R"js(
const work = [];
window.dispatchEvent(new CustomEvent("quenlow:quit-requested", {
  detail: { waitUntil: (p) => { work.push(Promise.resolve(p)); } },
}));
await Promise.race([Promise.allSettled(work), new Promise((r) => setTimeout(r, 10000))]);
)js";

void QuitRequest::start(shell::Application& app)
{
    if (m_state->started)
        return;
    m_state->started = true;
    // The application is captured by reference and must outlive the timer. The exited check keeps
    // a late timer from exiting a second time after the page's answer.
    app.run_after(k_quit_backstop, [state = m_state, &app] {
        if (state->exited)
            return;
        std::fputs("[lib] the page did not finish its quit work in time; exiting without it\n", stderr);
        exit_once(*state, app);
    });
    app.call_page_function(std::string(k_quit_request_script),
                           [state = m_state, &app](const bridge::Result<bool>& ended) {
                               if (state->exited)
                                   return;
                               if (!ended)
                                   std::fprintf(stderr, "[lib] the page's quit work failed: %s\n", ended.error().c_str());
                               exit_once(*state, app);
                           });
}

void QuitRequest::exit_once(State& state, shell::Application& app)
{
    state.exited = true;
    app.exit(0);
}

}  // namespace quenlow::app
