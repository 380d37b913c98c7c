// A cancel must stay a cancel however many callers add their context on the way up, and a
// catch of anything must still say what it caught.
#include "status/Status.h"

#include <gtest/gtest.h>

#include <string>

using gxv::Status;

TEST(Status, KindSurvivesTheContextCallersAdd)
{
    for (const Status& status : {Status::ok(), Status::failure("disk full"), Status::cancelled()}) {
        const Status told = status.prefixed("cannot save a.vxv: ");
        EXPECT_EQ(told.kind(), status.kind()) << status.reason();
        EXPECT_EQ(told.reason(), status ? std::string() : "cannot save a.vxv: " + status.reason());
    }
}

TEST(Status, ACatchOfAnythingStillSaysWhatItCaught)
{
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(gxv::currentExceptionReason(), "an exception of an unknown type");
    }
}
