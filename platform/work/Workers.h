// Workers: the one way our code runs work on threads of its own. Each task ends with a Status;
// an exception that leaves a task is caught on its thread, where it would end the process, and
// becomes a failure with its reason. join() waits for every task and gives the first failure
// or cancel that ended one, so the user is told what went wrong on a thread, not just that
// something did. Threads that wait on each other (a ring of buffers, rows made ahead) must hear
// of a failure at once, not at the join: the owner's `failed` hook is called on the failing
// thread, for the owner to wake the others.
#pragma once

#include "status/Status.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gxv {

class Workers {
public:
    using Task = std::function<Status()>;
    using Failed = std::function<void(const Status&)>;

    explicit Workers(Failed failed = nullptr);
    // Waits for the tasks still running: their owner tells them to end first.
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Threads worth running side by side on work bound by computing: one a core.
    static int cores();

    // Runs `task` on a thread of its own. Throws as std::thread does when no thread can be made.
    void start(Task task);
    // Waits for every task started so far; the first one that did not succeed, in the order they
    // ended, or success. Asking again gives the same answer.
    Status join();

    // Runs part(0) to part(parts - 1) side by side, part 0 on the calling thread, and waits for
    // all of them; the first that did not succeed, part 0 first.
    static Status share(int parts, const std::function<Status(int part)>& part);

private:
    void ended(Status status);

    Failed failed_;
    std::mutex mutex_;
    Status first_;
    std::vector<std::thread> threads_;
};

}  // namespace gxv
