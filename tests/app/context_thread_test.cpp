/*
 * Tests app::build_on_context_thread. The body must run on another thread with at least
 * k_context_stack_bytes of stack, and its result must reach the caller. This must hold even when
 * the caller has a small stack. Both a throwing body and a thread that cannot be created must end
 * the process with code 101 and a fixed line on standard error.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "app/context_thread.h"

using namespace quenlow;

namespace {

std::size_t own_stack_size()
{
    // pthread_getattr_np reads a running thread's attributes, so the size is the stack this thread
    // actually got.
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

// Touches `bytes` of stack, as a deep build would.
[[gnu::noinline]] int use_stack(std::size_t bytes)
{
    // Each frame reserves and touches 64 KiB, and recursion continues until `bytes` is covered; 6
    // MiB takes 96 frames.
    volatile char block[64 * 1024];
    block[0] = 1;
    block[sizeof(block) - 1] = 1;
    if (bytes <= sizeof(block))
        return block[0];
    return use_stack(bytes - sizeof(block)) + block[sizeof(block) - 1];
}

}  // namespace

TEST(ContextThread, builds_the_context_on_a_thread_of_its_own_with_8_MiB_of_stack)
{
    auto made = std::make_shared<const config::AppContext>();
    std::thread::id body_thread;
    std::size_t stack = 0;
    auto result = app::build_on_context_thread([&] {
        body_thread = std::this_thread::get_id();
        stack = own_stack_size();
        return made;
    });
    EXPECT_EQ(result, made);
    EXPECT_NE(body_thread, std::this_thread::get_id());
    EXPECT_GE(stack, app::k_context_stack_bytes);
}

TEST(ContextThread, builds_even_when_the_calling_thread_has_a_small_stack)
{
    // The caller runs on 256 KiB; the body needs 6 MiB.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The 6 MiB the body uses cannot fit in this caller's stack, so the test passes only if the
    // body runs on the context thread's own stack.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    struct Outcome {
        std::shared_ptr<const config::AppContext> context;
    } outcome;
    pthread_t caller{};
    ASSERT_EQ(pthread_create(
                  &caller, &attributes,
                  [](void* data) -> void* {
                      static_cast<Outcome*>(data)->context = app::build_on_context_thread([] {
                          use_stack(6 * 1024 * 1024);
                          return config::build_app_context();
                      });
                      return nullptr;
                  },
                  &outcome),
              0);
    pthread_attr_destroy(&attributes);
    // Joining before the checks makes the worker's write to `outcome` visible here.
    pthread_join(caller, nullptr);
    ASSERT_TRUE(outcome.context);
    EXPECT_EQ(outcome.context->package.name, "Quenlow");
}

TEST(ContextThreadDeathTest, a_panic_while_building_ends_the_process_with_101)
{
    // With the threadsafe style, Google Test re-executes the test binary for the death test
    // instead of forking a process that may hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(app::build_on_context_thread([]() -> std::shared_ptr<const config::AppContext> {
                    throw std::runtime_error("bad value");
                }),
                ::testing::ExitedWithCode(101),
                "^the generated application context panicked during creation: bad value\n$");
}

TEST(ContextThreadDeathTest, a_thread_that_cannot_be_created_ends_the_process_with_101)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No system gives a thread a stack of half the address space.
    EXPECT_EXIT(app::build_on_context_thread(config::build_app_context, std::size_t(1) << 62),
                ::testing::ExitedWithCode(101), "^fatal error: unable to create thread with 8MiB stack: .+\n$");
}
