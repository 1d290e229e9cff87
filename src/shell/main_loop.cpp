#include "shell/main_loop.h"

#include <memory>

#include <glib.h>

namespace quenlow::shell {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data)
{
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data)
{
    std::unique_ptr<Task> owned(static_cast<Task*>(data));
}

}  // namespace

void invoke_on_main(std::function<void()> task)
{
    // Only the main loop's own thread runs a task at once. Any other thread
    // queues it for the loop, also while no loop runs: asking GLib to invoke
    // it would run it on the calling thread when nobody owns the context (at
    // start-up and teardown), and WebKit must never be called off the main
    // thread.
    if (g_main_context_is_owner(g_main_context_default())) {
        task();
        return;
    }
    auto boxed = std::make_unique<Task>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_task, boxed.release(), free_task);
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
