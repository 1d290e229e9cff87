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
    auto boxed = std::make_unique<Task>(std::move(task));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, boxed.release(), free_task);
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
