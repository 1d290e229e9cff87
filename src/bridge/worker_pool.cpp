/*
 * Runs posted jobs on a fixed set of threads that share one queue and a stopping flag under a
 * mutex, woken through a condition variable. on_worker turns a blocking body into a handler that
 * posts itself to the pool.
 */
#include "bridge/worker_pool.h"

#include "bridge/command_error.h"

namespace quenlow::bridge {

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Clearing the jthreads joins them, so stop returns only once each thread has drained the
    // queue and left run.
    m_threads.clear();
}

void WorkerPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // The queue can be empty here only when stopping, so jobs queued before stop still run
            // first.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

Handler on_worker(WorkerPool& pool, std::function<Outcome(const Request&)> body)
{
    return [&pool, body = std::move(body)](Request request, Reply reply) {
        pool.post([body, request = std::move(request), reply = std::move(reply)] {
            // This runs on the worker thread, so the reply is sent from there.
            answer_errors(reply, [&] { reply(body(request)); });
        });
    };
}

}  // namespace quenlow::bridge
