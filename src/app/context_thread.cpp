/*
 * Builds the application context on a dedicated pthread with a chosen stack size and blocks until
 * that thread ends. The job struct carries the body in, and the result or a caught exception's
 * text out. The caller reads the job only after pthread_join, so no locking is needed. A failed
 * thread creation, or a body that throws, ends the process through fail.
 */
#include "app/context_thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <pthread.h>

namespace quenlow::app {

namespace {

constexpr int k_fatal_exit_code = 101;

struct ThreadJob {
    ContextBody body;
    std::shared_ptr<const config::AppContext> result;
    std::string panic;
    bool panicked = false;
};

// Exceptions become text here so that the joining thread can report them after the join.
void* run_job(void* data)
{
    auto* job = static_cast<ThreadJob*>(data);
    try {
        job->result = job->body();
    } catch (const std::exception& error) {
        job->panicked = true;
        job->panic = error.what();
    } catch (...) {
        job->panicked = true;
        job->panic = "unknown error";
    }
    return nullptr;
}

[[noreturn]] void fail(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::exit(k_fatal_exit_code);
}

std::string system_error(int code)
{
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::shared_ptr<const config::AppContext> build_context()
{
    return config::build_app_context();
}

std::shared_ptr<const config::AppContext> build_on_context_thread(ContextBody body, std::size_t stack_bytes)
{
    ThreadJob job{std::move(body), nullptr, {}, false};
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes); error != 0)
        fail("fatal error: unable to create thread with 8MiB stack: " + system_error(error));
    // If setting the stack size fails, creation is skipped and the error is reported like a failed
    // creation.
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0)
        error = pthread_create(&thread, &attributes, run_job, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        fail("fatal error: unable to create thread with 8MiB stack: " + system_error(error));
    pthread_join(thread, nullptr);
    if (job.panicked)
        fail("the generated application context panicked during creation: " + job.panic);
    return job.result;
}

}  // namespace quenlow::app
