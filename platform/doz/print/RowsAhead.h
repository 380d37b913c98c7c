// Makes numbered rows on a thread of its own, in ascending order, a bounded number ahead of
// the thread that uses them: rows go into a ring of `ahead` slots that the user reads in
// place, and row r may be made only once the user no longer needs row r - ahead. The two
// threads then share a row's work (one prepares what the other assembles).
#pragma once

#include "work/Workers.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vx_doz {

class RowsAhead {
public:
    // Makes row r (into ring slot r % ahead); false when it failed, which ends the making.
    using Make = std::function<bool(int row)>;

    // Starts making rows `first` to `end` - 1.
    RowsAhead(int first, int end, int ahead, Make make);
    ~RowsAhead();  // stops and waits for the row being made
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;

    // Waits until rows below `end` are made and frees the slots of rows below `from`, which the
    // caller promises never to ask for again. False when a row up to `end` failed.
    bool waitFor(int from, int end);

private:
    gxv::Status run(int first, int end);

    int ahead_;
    Make make_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int made_;  // rows below this are made
    int from_;  // rows below this are no longer needed
    bool failed_ = false;
    bool stopping_ = false;
    gxv::Workers thread_;  // last: its thread ends before the state it shares goes
};

}  // namespace vx_doz
