/*
 * Drives the Router through a one-thread WorkerPool. It covers plugin registration, key routing
 * and the thread each handler row names. It also checks that thrown errors, refusals and unknown
 * keys all come back as an Outcome in one form. dispatch_sync turns the callback-based dispatch
 * into a blocking call, so each case reads like a plain function call. Separate tests cover how
 * WorkerPool::stop drains queued jobs and how parse_command_key splits "plugin:<name>|<command>".
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>

#include "bridge/command_error.h"
#include "bridge/router.h"

using namespace quenlow::bridge;

namespace {

// The reply fills a promise and the caller blocks on its future. This works whether the handler
// answers inline, from the pool or later from a detached thread. The promise is still alive when
// the reply arrives, because get() does not return until it is set.
Outcome dispatch_sync(const Router& router, Request request)
{
    std::promise<Outcome> answer;
    auto future = answer.get_future();
    router.dispatch(std::move(request), [&](Outcome outcome) { answer.set_value(std::move(outcome)); });
    return future.get();
}

// An admission check that lets every request through; the Router runs this check before it looks
// for a handler.
quenlow::bridge::Result<void> admit_all(const Request&) { return {}; }

// The pool is declared before the router because members are built in declaration order and the
// router is constructed with the pool. The pool's single thread makes a pool job run on a thread
// other than the test's.
class RouterTest : public ::testing::Test {
protected:
    WorkerPool pool{1};
    Router router{admit_all, pool};
};

// std::thread::id only prints through a stream; it is turned into text so it can travel as an
// Outcome value and be compared.
std::string this_thread_id()
{
    std::ostringstream id;
    id << std::this_thread::get_id();
    return id.str();
}

// Answers the id of the thread the handler ran on.
Handler thread_reporter()
{
    return [](Request, Reply reply) { reply(Outcome::success(this_thread_id())); };
}

}  // namespace

TEST_F(RouterTest, a_plugin_name_is_registered_only_once)
{
    EXPECT_TRUE(router.register_plugin({"sql", {}}));
    EXPECT_TRUE(router.register_plugin({"fs", {}}));
    // The second "sql" is refused, and the names keep their registration order, not sorted order.
    EXPECT_FALSE(router.register_plugin({"sql", {}}));
    EXPECT_EQ(router.plugin_names(), (std::vector<std::string>{"sql", "fs"}));
}

TEST_F(RouterTest, routes_plugin_keys_to_their_handler)
{
    // Each row is {command name, thread, handler}; registering under "fs" makes the key
    // "plugin:fs|exists".
    router.register_plugin({"fs", {{"exists", Thread::main, [](Request r, Reply reply) {
                                        reply(Outcome::success(r.args["path"]));
                                    }}}});
    Request request{.cmd = "plugin:fs|exists", .args = {{"path", "/x"}}};
    Outcome outcome = dispatch_sync(router, request);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, "/x");
    EXPECT_EQ(router.command_keys(), (std::vector<std::string>{"plugin:fs|exists"}));
}

TEST_F(RouterTest, runs_each_handler_on_the_thread_its_row_names)
{
    router.register_plugin({"t",
                            {
                                {"main", Thread::main, thread_reporter()},
                                {"own", Thread::own, thread_reporter()},
                                {"pool", Thread::pool, thread_reporter()},
                            }});
    std::string here = this_thread_id();
    // Here both the main and the own rows answer on the dispatching thread; only the pool row
    // moves to the pool's thread.
    EXPECT_EQ(dispatch_sync(router, {.cmd = "plugin:t|main"}).value, here);
    EXPECT_EQ(dispatch_sync(router, {.cmd = "plugin:t|own"}).value, here);
    Outcome pooled = dispatch_sync(router, {.cmd = "plugin:t|pool"});
    ASSERT_TRUE(pooled.ok);
    EXPECT_NE(pooled.value, here);
}

// A plain exception and an invalid CommandError get the command key put in front of their text.
// For example, "disk" thrown by boom becomes "plugin:fs|boom: disk" with kind failed. A refused
// CommandError keeps its text unprefixed.
TEST_F(RouterTest, a_failing_handler_is_answered_in_one_form_on_every_thread)
{
    auto throwing = [](Request, Reply) { throw std::runtime_error("disk"); };
    auto refusing = [](Request, Reply) { throw CommandError(ErrorKind::refused, "forbidden path: /etc"); };
    auto invalid = [](Request, Reply) { throw CommandError(ErrorKind::invalid, "missing text argument path"); };
    // A handler that hands its work on answers later, from another thread.
    auto later = [](Request, Reply reply) {
        // The reply is captured by copy, so the detached thread can still answer after the handler
        // has returned.
        std::thread([reply] { reply(Outcome::failure(ErrorKind::failed, "no answer from the disk")); }).detach();
    };
    router.register_plugin({"fs",
                            {
                                {"boom", Thread::main, throwing},
                                {"pool_boom", Thread::pool, throwing},
                                {"own_boom", Thread::own, throwing},
                                {"refuse", Thread::main, refusing},
                                {"pool_refuse", Thread::pool, refusing},
                                {"pool_invalid", Thread::pool, invalid},
                                {"own_later", Thread::own, later},
                            }});
    struct Case {
        std::string cmd;
        ErrorKind kind;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {"plugin:fs|boom", ErrorKind::failed, "plugin:fs|boom: disk"},
             {"plugin:fs|pool_boom", ErrorKind::failed, "plugin:fs|pool_boom: disk"},
             {"plugin:fs|own_boom", ErrorKind::failed, "plugin:fs|own_boom: disk"},
             {"plugin:fs|refuse", ErrorKind::refused, "forbidden path: /etc"},
             {"plugin:fs|pool_refuse", ErrorKind::refused, "forbidden path: /etc"},
             {"plugin:fs|pool_invalid", ErrorKind::invalid, "plugin:fs|pool_invalid: missing text argument path"},
             {"plugin:fs|own_later", ErrorKind::failed, "plugin:fs|own_later: no answer from the disk"},
         }) {
        Outcome outcome = dispatch_sync(router, {.cmd = c.cmd});
        EXPECT_FALSE(outcome.ok) << c.cmd;
        EXPECT_EQ(outcome.kind, c.kind) << c.cmd;
        EXPECT_EQ(outcome.error, c.error) << c.cmd;
    }
}

TEST_F(RouterTest, a_pool_job_outlives_the_stopped_plugins)
{
    std::promise<void> release;
    // A shared_future lets the copied lambda wait on the release without owning the promise.
    std::shared_future<void> released = release.get_future().share();
    // Holds the pool's one thread until released, so the next job waits.
    pool.post([released] { released.wait(); });
    router.register_plugin({"fs", {{"late", Thread::pool, [](Request, Reply reply) { reply(Outcome::success(1)); }}}});
    std::promise<Outcome> answer;
    // The job is queued behind the blocked thread, so stop_plugins runs while it is still waiting.
    router.dispatch({.cmd = "plugin:fs|late"}, [&](Outcome outcome) { answer.set_value(std::move(outcome)); });
    router.stop_plugins();
    release.set_value();
    Outcome outcome = answer.get_future().get();
    // The late job still runs after the plugins are stopped and answers success with 1.
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, 1);
}

// At the end of the program the pool is stopped while commands still wait
// for a thread: each of them runs and answers before stop() returns.
TEST(WorkerPool, stop_runs_every_job_already_posted_and_none_posted_after)
{
    WorkerPool pool{1};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Blocks the single thread, so the ten counters queue behind it.
    pool.post([released] { released.wait(); });
    std::atomic<int> ran = 0;
    for (int i = 0; i < 10; ++i)
        pool.post([&ran] { ++ran; });
    // Released only after stop() has begun, so that the ten wait behind it.
    std::jthread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    // stop() blocks until the blocker is released and all ten queued counters have run.
    pool.stop();
    EXPECT_EQ(ran, 10);
    // A job posted after stop is not run, and a second stop returns without running it, so ran
    // stays at 10.
    pool.post([&ran] { ++ran; });
    pool.stop();
    EXPECT_EQ(ran, 10);
}

TEST(Router, refused_and_unknown_commands_still_reply)
{
    WorkerPool pool{1};
    Router gated(
        [](const Request& r) -> quenlow::bridge::Result<void> {
            if (r.cmd == "plugin:fs|open")
                return quenlow::bridge::Error{"Command plugin:fs|open not allowed by ACL", ErrorKind::refused};
            return {};
        },
        pool);
    gated.register_plugin({"fs", {{"boom", Thread::main, [](Request, Reply) { throw std::runtime_error("disk"); }}}});

    Outcome refused = dispatch_sync(gated, {.cmd = "plugin:fs|open"});
    EXPECT_EQ(refused.kind, ErrorKind::refused);
    EXPECT_EQ(refused.error, "Command plugin:fs|open not allowed by ACL");
    Outcome unknown = dispatch_sync(gated, {.cmd = "plugin:fs|nothing"});
    EXPECT_FALSE(unknown.ok);
    // A key that parses but has no handler answers unavailable with "<key>: not implemented"; text
    // that is not a key at all still gets a failing reply.
    EXPECT_EQ(unknown.kind, ErrorKind::unavailable);
    EXPECT_EQ(unknown.error, "plugin:fs|nothing: not implemented");
    EXPECT_FALSE(dispatch_sync(gated, {.cmd = "garbage"}).ok);
    EXPECT_EQ(dispatch_sync(gated, {.cmd = "plugin:fs|boom"}).error, "plugin:fs|boom: disk");
}

TEST(CommandKey, splits_plugin_and_core_keys)
{
    // The key needs the "plugin:" prefix and a '|' with text on both sides; "plugin:sql", "|x" and
    // "sql|" each lack one of these.
    auto plugin = parse_command_key("plugin:sql|select");
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->plugin, "sql");
    EXPECT_EQ(plugin->command, "select");
    EXPECT_FALSE(parse_command_key("plugin:sql"));
    EXPECT_FALSE(parse_command_key("|x"));
    EXPECT_FALSE(parse_command_key("sql|"));
}
