/*
 * Runs the row maker on its own thread and hands rows to one waiting user through made_, from_ and
 * failed_, all under mutex_. Every change is followed by notify_all on changed_, so the maker's
 * wait and waitFor's wait both recheck their conditions.
 */
#include "doz/print/RowsAhead.h"

namespace vx_doz {

RowsAhead::RowsAhead(int first, int end, int ahead, Make make)
    : ahead_(ahead), make_(std::move(make)), made_(first), from_(first), thread_([this](const gxv::Status&) {
          // A row that threw ends the making as one whose maker said no.
          {
              std::lock_guard lock(mutex_);
              failed_ = true;
              // made_ - 1 then names the row that threw, just as a false result from the maker
              // would.
              ++made_;
          }
          changed_.notify_all();
      })
{
    thread_.start([this, first, end] { return run(first, end); });
}

RowsAhead::~RowsAhead()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    (void)thread_.join();
}

gxv::Status RowsAhead::run(int first, int end)
{
    for (int row = first; row < end; ++row) {
        {
            std::unique_lock lock(mutex_);
            // Slot row % ahead_ is free once row - ahead_ is below from_: with ahead 4 and from_
            // 0, rows 0 to 3 are made at once and row 4 waits.
            changed_.wait(lock, [&] { return stopping_ || row < from_ + ahead_; });
            if (stopping_)
                return {};
        }
        const bool made = make_(row);
        {
            std::lock_guard lock(mutex_);
            failed_ = !made;
            made_ = row + 1;
        }
        changed_.notify_all();
        if (!made)
            return {};  // the waiter tells which row, and why, from its own side
    }
    return {};
}

bool RowsAhead::waitFor(int from, int end)
{
    std::unique_lock lock(mutex_);
    if (from > from_) {
        from_ = from;
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return failed_ || made_ >= end; });
    // The failed row is made_ - 1, so a failure at or past end still leaves every row below end
    // made, and the call returns true.
    return !failed_ || made_ - 1 >= end;
}

}  // namespace vx_doz
