// The print settings record: what reaches the package (in single precision), what counts as a
// change, and which settings are refused before they can spoil a package.
#include "image/AVXProductionParams.h"

#include "doz/base/ProductionParams.h"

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
    EXPECT_TRUE(p.copyTo(library));
    AVXProductionParams back;
    EXPECT_TRUE(back.copyFrom(library));
    return back;
}

}  // namespace

TEST(AVXProductionParams, SettingsSurviveTheRoundTripThroughTheLibrary)
{
    AVXProductionParams p = Record(7.5, 600, 60, 1, 1);
    p.m_finalImageFullName = AString("/prints/out.tif");
    p.m_confirmedByUser = 1;
    p.m_filter = vx_doz::PrintFilter::Lanczos3;
    p.m_marks = vx_doz::MarkPlace::Both;
    p.m_marksHeight = 0.3;
    p.m_outputProfile = AString("/profiles/press.icc");
    p.m_renderingIntent = 3;
    const AVXProductionParams back = throughLibrary(p);
    EXPECT_EQ(back, p);
    // The user's confirmation is never sent to the library.
    EXPECT_EQ(std::tuple(back.m_finalImageFullName.str(), back.m_outputProfile.str(), back.m_confirmedByUser),
              std::tuple(std::string("/prints/out.tif"), std::string("/profiles/press.icc"), 0));
    // Any non-zero flag is "on" in the library and comes back as 1.
    const AVXProductionParams flags = throughLibrary(Record(1, 100, 10, 7, -3));
    EXPECT_EQ(std::tuple(flags.m_rotate, flags.m_horizontalFlip), std::tuple(1, 1));
    // Values single precision cannot hold come back as typed, for dialogs and pages to show.
    const AVXProductionParams typed = throughLibrary(Record(16.6, 720.3, 40.2));
    EXPECT_EQ(std::tuple(typed.m_width, typed.m_dpi, typed.m_lpi), std::tuple(16.6, 720.3, 40.2));
}

TEST(AVXProductionParams, ChangesAreSeenAtOneHundredThousandthAfterSinglePrecision)
{
    const AVXProductionParams base = Record(20.0, 400.0, 20.0);
    EXPECT_EQ(base, Record(20.000001, 400.0, 20.0));
    for (const Record& other :
         {Record(20.0001, 400, 20), Record(20, 400.00002, 20), Record(20, 400, 19.99998),
          Record(20, 400, 20, 1, 0), Record(20, 400, 20, 0, 1), Record(std::nan(""), 400, 20)})
        EXPECT_NE(base, other) << other.m_width << " " << other.m_dpi << " " << other.m_lpi;

    // Another filter, marks, printer profile or intent is another print; another name is not.
    auto changed = [&](auto change) {
        AVXProductionParams other = base;
        other.m_marks = vx_doz::MarkPlace::Before;
        AVXProductionParams marked = other;
        change(other);
        return other != marked;
    };
    EXPECT_TRUE(changed([](Record& r) { r.m_filter = vx_doz::PrintFilter::Cubic; }));
    EXPECT_TRUE(changed([](Record& r) { r.m_marks = vx_doz::MarkPlace::Both; }));
    EXPECT_TRUE(changed([](Record& r) { r.m_marksHeight = 0.5; }));
    EXPECT_TRUE(changed([](Record& r) { r.m_outputProfile = AString("press.icc"); }));
    EXPECT_TRUE(changed([](Record& r) { r.m_renderingIntent = 1; }));
    EXPECT_FALSE(
        changed([](Record& r) { r.m_finalImageFullName = AString("x.tif"), r.m_confirmedByUser = 1; }));

    // Single precision keeps 720.3 only as 720.29999...; it comes back as typed all the same.
    EXPECT_EQ(throughLibrary(Record(10, 720.3, 60.12)), Record(10, 720.3, 60.12));
}

TEST(AVXProductionParams, UnusableSettingsAreRefusedWithTheReason)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        AVXProductionParams p;
        const char* mentions;
    };
    for (const Case& c :
         {Case{Record(0, 400, 20), "width"}, Case{Record(std::nan(""), 400, 20), "width"},
          Case{Record(1e300, 400, 20), "width"},  // infinite as a float
          Case{Record(10, -inf, 20), "resolution"}, Case{Record(10, 400, inf), "pitch"},
          Case{Record(10, 400, std::nan("")), "pitch"}, Case{Record(10, 300, 300.5), "finer"}}) {
        const gxv::Status usable = c.p.usable();
        EXPECT_FALSE(usable) << c.mentions;
        EXPECT_NE(usable.reason().find(c.mentions), std::string::npos) << usable.reason();
    }
    AVXProductionParams flatMarks = Record(10, 300, 30);
    flatMarks.m_marks = vx_doz::MarkPlace::Both;
    flatMarks.m_marksHeight = 0;
    EXPECT_NE(flatMarks.whyUnusable().find("alignment marks"), std::string::npos) << flatMarks.whyUnusable();
    EXPECT_TRUE(Record(10, 300, 300).usable()) << Record(10, 300, 300).whyUnusable();
    EXPECT_TRUE(Record(0.001, 1, 0.5).usable()) << Record(0.001, 1, 0.5).whyUnusable();
}
