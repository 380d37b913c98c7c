// Rows made ahead on a thread of their own: in order, never more than the ring holds past the
// rows still needed, and a row that fails (or throws) fails the waiters that need it and only
// those. Also built under ThreadSanitizer (GXV_TSAN_PIPELINE).
#include "doz/print/RowsAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using vx_doz::RowsAhead;

TEST(RowsAhead, RowsComeInOrderAndNoFurtherAheadThanTheRing)
{
    constexpr int kAhead = 4;
    std::mutex mutex;
    std::vector<int> made;
    std::atomic<int> needed{3};  // the first row still needed, as the maker may see it at most
    std::atomic<bool> tooFar{false};
    RowsAhead ahead(3, 40, kAhead, [&](int row) {
        tooFar = tooFar || row >= needed + kAhead;
        std::lock_guard lock(mutex);
        made.push_back(row);
        return true;
    });
    ASSERT_TRUE(ahead.waitFor(3, 4));
    // However long the maker is left alone, the ring holds it back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard lock(mutex);
        EXPECT_LE(made.size(), size_t(kAhead));
    }
    for (int row = 4; row <= 40; row += 3) {
        needed = row - 1;
        ASSERT_TRUE(ahead.waitFor(row - 1, std::min(row, 40)));
    }
    std::lock_guard lock(mutex);
    EXPECT_FALSE(tooFar);
    ASSERT_EQ(made.size(), 37u);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i], int(i) + 3);
}

TEST(RowsAhead, AFailedRowFailsOnlyTheWaitersThatNeedIt)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "says no");
        RowsAhead ahead(0, 20, 8, [&](int row) {
            if (row == 5 && throws)
                throw std::runtime_error("no memory for row 5");
            return row != 5;
        });
        EXPECT_FALSE(ahead.waitFor(0, 6));
        EXPECT_TRUE(ahead.waitFor(0, 5));
        EXPECT_FALSE(ahead.waitFor(0, 20));
    }
}
