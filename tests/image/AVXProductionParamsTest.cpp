// The print settings record: what reaches the package (in single precision), what counts as a
// change, and which settings are refused before they can spoil a package.
#include "image/AVXProductionParams.h"

#include "doz/ProductionParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Record = AVXProductionParams;

// What the package hands back after taking p.
Record throughLibrary(const Record& p)
{
    vx_doz::ProductionParams library;
    p.copyTo(library);
    AVXProductionParams back;
    back.copyFrom(library);
    return back;
}

}  // namespace

TEST(AVXProductionParams, DefaultsMatchTheLibrarysAndSurviveTheRoundTrip)
{
    AVXProductionParams fresh;
    AVXProductionParams fromLibrary;
    fromLibrary.m_width = fromLibrary.m_dpi = fromLibrary.m_lpi = -1;
    fromLibrary.copyFrom(vx_doz::ProductionParams());
    EXPECT_EQ(fresh, fromLibrary);
    EXPECT_EQ(fresh.m_confirmedByUser, 0);
    EXPECT_TRUE(fresh.m_finalImageFullName.IsEmpty());

    AVXProductionParams p = Record(7.5, 600, 60, 1, 1);
    p.m_finalImageFullName = AString("/prints/out.tif");
    p.m_confirmedByUser = 1;
    AVXProductionParams back = throughLibrary(p);
    EXPECT_EQ(back.m_width, 7.5);
    EXPECT_EQ(back.m_dpi, 600.0);
    EXPECT_EQ(back.m_lpi, 60.0);
    EXPECT_EQ(back.m_rotate, 1);
    EXPECT_EQ(back.m_horizontalFlip, 1);
    EXPECT_EQ(back.m_finalImageFullName, "/prints/out.tif");
    // Never sent to the library, so reading does not touch it either.
    EXPECT_EQ(back.m_confirmedByUser, 0);

    // Any non-zero flag is "on" in the library and comes back as 1.
    EXPECT_EQ(throughLibrary(Record(1, 100, 10, 7, -3)).m_rotate, 1);
    EXPECT_EQ(throughLibrary(Record(1, 100, 10, 7, -3)).m_horizontalFlip, 1);
}

TEST(AVXProductionParams, ChangesAreSeenAtOneHundredThousandthAfterSinglePrecision)
{
    const AVXProductionParams base = Record(20.0, 400.0, 20.0);
    EXPECT_EQ(base, Record(20.000001, 400.0, 20.0));
    EXPECT_NE(base, Record(20.0001, 400.0, 20.0));
    EXPECT_NE(base, Record(20.0, 400.00002, 20.0));
    EXPECT_NE(base, Record(20.0, 400.0, 19.99998));
    EXPECT_NE(base, Record(20.0, 400.0, 20.0, 1, 0));
    EXPECT_NE(base, Record(20.0, 400.0, 20.0, 0, 1));

    AVXProductionParams renamed = base;
    renamed.m_finalImageFullName = AString("elsewhere.tif");
    renamed.m_confirmedByUser = 1;
    EXPECT_EQ(base, renamed);

    // 720.3 does not survive single precision within 1e-5, 60.12 does.
    const AVXProductionParams stored = throughLibrary(Record(10, 720.3, 60.12));
    EXPECT_NE(stored, Record(10, 720.3, 60.12));
    EXPECT_EQ(throughLibrary(Record(10, 720, 60.12)), Record(10, 720, 60.12));
    // NaN never equals anything, so it always counts as a change (and is then refused).
    EXPECT_NE(base, Record(std::nan(""), 400, 20));
}

TEST(AVXProductionParams, UnusableSettingsAreRefusedWithTheReason)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        AVXProductionParams p;
        const char* mentions;
    };
    for (const Case& c : {Case{Record(0, 400, 20), "width"}, Case{Record(-2, 400, 20), "width"},
                          Case{Record(std::nan(""), 400, 20), "width"},
                          Case{Record(1e300, 400, 20), "width"},  // infinite as a float
                          Case{Record(10, 0, 20), "resolution"},
                          Case{Record(10, -inf, 20), "resolution"},
                          Case{Record(10, 400, 0), "pitch"}, Case{Record(10, 400, inf), "pitch"},
                          Case{Record(10, 400, std::nan("")), "pitch"},
                          Case{Record(10, 300, 300.5), "finer"}}) {
        std::string why;
        EXPECT_FALSE(c.p.isUsable(why)) << c.mentions;
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
    }
    std::string why;
    EXPECT_TRUE(Record(10, 300, 300).isUsable(why)) << why;
    EXPECT_TRUE(Record(0.001, 1, 0.5).isUsable(why)) << why;
}
