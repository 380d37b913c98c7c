/*
 * Runs tasks on threads it owns and keeps the first failure. Each thread runs its task through
 * guarded, which turns an escaping exception into a failed Status. The thread then reports through
 * ended, which records the first failure under the mutex and calls the owner's hook on that same
 * thread. share runs its extra parts on a temporary Workers.
 */
#include "work/Workers.h"

#include <algorithm>

namespace gxv {

namespace {

Status guarded(const std::function<Status()>& task)
{
    try {
        return task();
    } catch (...) {
        return Status::failure(currentExceptionReason());
    }
}

}  // namespace

Workers::Workers(Failed failed) : failed_(std::move(failed)) {}

Workers::~Workers()
{
    for (std::thread& thread : threads_)
        thread.join();
}

int Workers::cores()
{
    // hardware_concurrency returns 0 when the count is unknown; the max makes that 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void Workers::start(Task task)
{
    threads_.emplace_back([this, task = std::move(task)] { ended(guarded(task)); });
}

void Workers::ended(Status status)
{
    if (status.isOk())
        return;
    {
        std::lock_guard lock(mutex_);
        if (first_.isOk())
            first_ = status;
    }
    if (failed_)
        failed_(status);
}

Status Workers::join()
{
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
    std::lock_guard lock(mutex_);
    return first_;
}

Status Workers::share(int parts, const std::function<Status(int part)>& part)
{
    Workers helpers;
    for (int i = 1; i < parts; ++i)
        helpers.start([&part, i] { return part(i); });
    const Status own = guarded([&part] { return part(0); });
    const Status others = helpers.join();
    // Part 0's failure is returned even when a helper failed earlier.
    return own.isOk() ? others : own;
}

}  // namespace gxv
