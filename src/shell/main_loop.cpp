#include "shell/main_loop.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <glib.h>

namespace quenlow::shell {

namespace {

using Task = std::function<void()>;

// Tasks given from other threads, waiting for the main loop. `scheduled` is
// true while a source that drains them is attached.
struct MainQueue {
    std::mutex mutex;
    std::vector<Task> tasks;
    bool scheduled = false;
};

// Never destroyed: workers and the destructors of other statics may still
// hand it tasks while the process ends.
MainQueue& main_queue()
{
    static auto* queue = new MainQueue;  // NOLINT(cppcoreguidelines-owning-memory,cppcoreguidelines-avoid-non-const-global-variables)
    return *queue;
}

gboolean drain(gpointer)
{
    auto& queue = main_queue();
    std::vector<Task> ready;
    {
        std::lock_guard lock(queue.mutex);
        ready.swap(queue.tasks);
        queue.scheduled = false;
    }
    for (auto& task : ready)
        task();
    return G_SOURCE_REMOVE;
}

}  // namespace

void invoke_on_main(std::function<void()> task)
{
    if (g_main_context_is_owner(g_main_context_default())) {
        task();
        return;
    }
    queue_on_main(std::move(task));
}

void queue_on_main(std::function<void()> task)
{
    auto& queue = main_queue();
    {
        std::lock_guard lock(queue.mutex);
        queue.tasks.push_back(std::move(task));
        if (std::exchange(queue.scheduled, true))
            return;
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, drain, nullptr, nullptr);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void run_pending_on_main()
{
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}

Timeout::Timeout(std::chrono::milliseconds delay, std::function<void()> task)
    : m_task(std::move(task)),
      m_source(g_timeout_add(static_cast<guint>(delay.count()), fire, this))
{
}

Timeout::~Timeout()
{
    if (m_source)
        g_source_remove(m_source);
}

int Timeout::fire(void* self)
{
    auto* timeout = static_cast<Timeout*>(self);
    // The source ends with this call; the task may destroy the timeout.
    timeout->m_source = 0;
    auto task = std::move(timeout->m_task);
    task();
    return G_SOURCE_REMOVE;
}

}  // namespace quenlow::shell
