// A cancel must stay a cancel however many callers add their context on the way up, and a
// catch of anything must still say what it caught.
#include "status/Expected.h"
#include "status/Status.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using gxv::Expected;
using gxv::Status;

TEST(Status, KindSurvivesContextAndRewording)
{
    struct Case {
        Status status;
        Status::Kind kind;
        std::string prefixedReason;
    };
    const Case cases[] = {
        {Status::ok(), Status::Kind::Ok, ""},
        {Status::failure("disk full"), Status::Kind::Failed, "cannot save a.vxv: disk full"},
        {Status::cancelled(), Status::Kind::Cancelled, "cannot save a.vxv: cancelled"},
    };
    for (const Case& c : cases) {
        const Status prefixed = c.status.prefixed("cannot save a.vxv: ");
        EXPECT_EQ(prefixed.kind(), c.kind) << c.prefixedReason;
        EXPECT_EQ(prefixed.reason(), c.prefixedReason);
        EXPECT_EQ(bool(prefixed), c.kind == Status::Kind::Ok);
        EXPECT_EQ(prefixed.isCancelled(), c.kind == Status::Kind::Cancelled);
        EXPECT_EQ(c.status.reworded("stopped").kind(), c.kind);
    }
}

TEST(Status, ExpectedHoldsAValueOrTheReason)
{
    const Expected<std::string> found(std::string("a.tif"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "a.tif");
    EXPECT_TRUE(found.status().isOk());

    const Expected<std::string> missing(Status::cancelled("stopped by the user"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.status().isCancelled());
    EXPECT_EQ(missing.reason(), "stopped by the user");
}

TEST(Status, CaughtExceptionKeepsItsReason)
{
    const auto reasonOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return gxv::currentExceptionReason();
        }
        return std::string("nothing thrown");
    };
    EXPECT_EQ(reasonOf([] { throw std::runtime_error("no room left on the disk"); }),
              "no room left on the disk");
    EXPECT_EQ(reasonOf([] { throw 42; }), "an exception of an unknown type");
}
