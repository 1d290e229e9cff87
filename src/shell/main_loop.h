#pragma once

#include <chrono>
#include <functional>

namespace quenlow::shell {

// Runs `task` on the main loop: at once when called on the main loop's own
// thread, otherwise from the loop's next iteration. Tasks from other threads
// run in the order they were given; a burst of them shares one wake of the
// loop rather than adding a source each.
void invoke_on_main(std::function<void()> task);

// Runs `task` from the main loop's next iteration, from any thread, in the
// same order as the tasks invoke_on_main queues.
void queue_on_main(std::function<void()> task);

// Runs, on the calling (main) thread, everything queued for the main loop.
void run_pending_on_main();

// Runs a task once from the main loop after a delay; a timeout destroyed
// before then never runs it.
class Timeout {
public:
    Timeout(std::chrono::milliseconds delay, std::function<void()> task);
    ~Timeout();
    Timeout(const Timeout&) = delete;
    Timeout& operator=(const Timeout&) = delete;

private:
    static int fire(void* self);

    std::function<void()> m_task;
    unsigned m_source = 0;
};

}  // namespace quenlow::shell
