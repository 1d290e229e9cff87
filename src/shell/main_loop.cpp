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

}  // namespace quenlow::shell
