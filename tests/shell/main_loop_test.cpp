#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <glib.h>

#include "shell/main_loop.h"

using quenlow::shell::invoke_on_main;
using quenlow::shell::run_pending_on_main;

namespace {

// Runs the default main context until `done` holds, for at most ten seconds.
template <typename Done>
bool run_until(const Done& done)
{
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < end)
        g_main_context_iteration(nullptr, TRUE);
    return done();
}

}  // namespace

TEST(InvokeOnMain, runs_at_once_on_the_loops_own_thread)
{
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    bool ran = false;
    invoke_on_main([&] { ran = true; });
    EXPECT_TRUE(ran);
    g_main_context_release(nullptr);
}

TEST(InvokeOnMain, tasks_from_other_threads_all_run_on_the_loop_in_the_order_given)
{
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    constexpr int k_tasks_per_thread = 5000;
    // Shared with the tasks, which outlive this test should it fail early.
    struct Seen {
        std::vector<int> order[2];
        bool off_loop = false;
    };
    auto seen = std::make_shared<Seen>();
    auto loop_thread = std::this_thread::get_id();
    {
        auto post = [&](int list) {
            for (int i = 0; i < k_tasks_per_thread; ++i) {
                invoke_on_main([seen, loop_thread, list, i] {
                    seen->order[list].push_back(i);
                    seen->off_loop |= std::this_thread::get_id() != loop_thread;
                });
            }
        };
        std::jthread first(post, 0);
        std::jthread second(post, 1);
    }
    EXPECT_TRUE(run_until([&] { return seen->order[0].size() + seen->order[1].size() == 2 * k_tasks_per_thread; }));
    for (const auto& list : seen->order) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(k_tasks_per_thread));
        for (int i = 0; i < k_tasks_per_thread; ++i)
            ASSERT_EQ(list[static_cast<std::size_t>(i)], i);
    }
    EXPECT_FALSE(seen->off_loop);
    g_main_context_release(nullptr);
}

// After the main loop has ended no thread owns the main context: a worker's
// task (an answer for the page) must still wait for the main thread, which
// runs it when it drains what is pending.
TEST(InvokeOnMain, with_no_loop_running_a_workers_task_waits_for_the_main_thread)
{
    ASSERT_FALSE(g_main_context_is_owner(g_main_context_default()));
    auto main_thread = std::this_thread::get_id();
    auto ran_on = std::make_shared<std::thread::id>();
    std::jthread([ran_on] { invoke_on_main([ran_on] { *ran_on = std::this_thread::get_id(); }); }).join();
    EXPECT_EQ(*ran_on, std::thread::id()) << "the task ran on the worker";

    run_pending_on_main();
    EXPECT_EQ(*ran_on, main_thread);
}
