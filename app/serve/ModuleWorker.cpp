/*
 * Runs work on one thread, in the order it was posted. post appends to the deque under the mutex
 * and wakes the thread. The destructor sets m_stopping, and run returns only when the queue is
 * empty, so work queued before destruction still runs before join.
 */
#include "serve/ModuleWorker.h"

// m_thread is the last member declared, so the mutex, condition variable and queue exist before
// run starts.
ModuleWorker::ModuleWorker() : m_thread([this] { run(); }) {}

ModuleWorker::~ModuleWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ModuleWorker::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void ModuleWorker::run()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // The thread exits only on stopping with nothing left; queued work is still drained
            // after m_stopping is set.
            if (m_queue.empty())
                return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The work runs outside the lock, so posting from HTTP threads is not blocked by long
        // module calls.
        work();
    }
}
