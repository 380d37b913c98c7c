// The thread runner: what a task ends with reaches the joiner (a failure, a cancel, an exception
// that would otherwise end the process), the first is kept, the owner hears of it on the failing
// thread, and shared work runs each part once. Also built under ThreadSanitizer
// (GXV_TSAN_PIPELINE).
#include "work/Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using gxv::Status;
using gxv::Workers;

TEST(Workers, WhatATaskEndsWithReachesTheJoiner)
{
    struct Case {
        const char* name;
        std::function<Status()> task;
        Status::Kind kind;
        std::string reason;
    };
    const Case cases[] = {
        {"success", [] { return Status::ok(); }, Status::Kind::Ok, ""},
        {"failure", [] { return Status::failure("disk full"); }, Status::Kind::Failed, "disk full"},
        {"cancel", [] { return Status::cancelled(); }, Status::Kind::Cancelled, "cancelled"},
        {"exception", []() -> Status { throw std::runtime_error("no memory for row 7"); },
         Status::Kind::Failed, "no memory for row 7"},
        {"odd exception", []() -> Status { throw 42; }, Status::Kind::Failed,
         "an exception of an unknown type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> told{0};
        Workers workers([&](const Status& failure) {
            EXPECT_EQ(failure.reason(), c.reason);
            ++told;
        });
        workers.start([] { return Status::ok(); });
        workers.start(c.task);
        const Status ended = workers.join();
        EXPECT_EQ(ended.kind(), c.kind);
        EXPECT_EQ(ended.reason(), c.reason);
        EXPECT_EQ(told, c.kind == Status::Kind::Ok ? 0 : 1);
    }
}

TEST(Workers, TheFirstFailureStaysTheAnswer)
{
    Workers workers;
    workers.start([] { return Status::failure("first"); });
    EXPECT_EQ(workers.join().reason(), "first");
    workers.start([] { return Status::failure("second"); });
    EXPECT_EQ(workers.join().reason(), "first");
    EXPECT_EQ(workers.join().reason(), "first");
}

TEST(Workers, SharedWorkRunsEachPartOnceWithPartZeroOnTheCaller)
{
    const std::thread::id caller = std::this_thread::get_id();
    for (const int parts : {1, 2, 7}) {
        SCOPED_TRACE(parts);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
        std::atomic<bool> zeroOnCaller{false};
        const Status ended = Workers::share(parts, [&](int part) {
            ++runs[size_t(part)];
            if (part == 0)
                zeroOnCaller = std::this_thread::get_id() == caller;
            return part == parts - 1 && parts > 1 ? Status::failure("part " + std::to_string(part))
                                                  : Status::ok();
        });
        for (const std::atomic<int>& count : runs)
            EXPECT_EQ(count, 1);
        EXPECT_TRUE(zeroOnCaller);
        EXPECT_EQ(ended.reason(), parts > 1 ? "part " + std::to_string(parts - 1) : "");
    }
    // The caller's own part is told first, and its exception does not escape.
    const Status ended = Workers::share(3, [](int part) -> Status {
        if (part == 0)
            throw std::runtime_error("caller's part");
        return Status::failure("helper");
    });
    EXPECT_EQ(ended.reason(), "caller's part");
}
