// ModuleWorker: the one thread that calls the module. The module, like the editor it was written
// for, expects to be called from one thread only; the HTTP threads hand it work here and, when
// they need an answer, wait for it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class ModuleWorker {
public:
    ModuleWorker();
    // Runs what is queued already, then stops the thread.
    ~ModuleWorker();

    void post(std::function<void()> work);

    // Queues work and returns its result through a future.
    template <typename Work>
    auto call(Work work) -> std::future<decltype(work())>
    {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result;
    }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
