#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/plugin.h"

namespace quenlow::bridge {

// A fixed set of threads that run posted jobs; used by commands that block
// (file I/O, secret storage) so that the main loop never waits on them.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads = 4);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> job);

    // Runs the jobs already posted, then ends the threads. Jobs posted after
    // it are never run. Also done when the pool goes away.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};

// Wraps a blocking command body so that it runs on the pool and replies from
// there. An exception thrown by the body becomes the command's error: a
// CommandError with its kind, any other as failed.
Handler on_worker(WorkerPool& pool, std::function<Outcome(const Request&)> body);

}  // namespace quenlow::bridge
