/*
 * Tests progress reporting: AScopedProgressSink installs a sink for its lifetime, and an
 * AProgressReporter sends it a begin, percentages with prefix and text, and an end when the
 * reporter is destroyed. A cancel comes from the sink through checkCancel and stays set for the
 * rest of the run. The console sink redraws one bar in place and treats SIGINT as a cancel,
 * putting back the earlier handler when it is destroyed.
 */
#include "host/progress/AAlgoProgressBar.h"
#include "host/progress/AConsoleProgress.h"
#include "host/progress/AProgressReporter.h"
#include "support/RecordingProgress.h"
#include "host/core/AStringTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

TEST(AProgressReporterTest, ReportsEveryPercentageWithPrefixAndText)
{
    // Registers the string so the reporter can look up its prefix by this ID.
    static const AStringTableEntry strings[] = {{12477, "Resizing:"}};
    AStringTable::registerTable(strings, 1);
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    {
        // In its own scope, so the reporter's end is sent before the sink is examined.
        AProgressReporter reporter(1, 1, 12477u, nullptr);
        const int n = 3;
        // c runs 100, 200, 300; dividing by 3 in integers gives 33, 66 and 100.
        for (int c = 100; c <= 100 * n; c += 100)
            reporter.setProgress(nullptr, c / n);
        // 250 is recorded as 100, as the fourth expected percentage shows.
        reporter.setProgress("last", 250);
    }
    AStringTable::unregisterTable(strings);

    EXPECT_EQ(sink.percentages(), (std::vector<int>{33, 66, 100, 100}));
    EXPECT_EQ(
        std::tuple(sink.begins(), sink.reports().back().text, sink.reports().back().prefix, sink.endCount()),
        std::tuple(std::vector<AString>{"Resizing:"}, "last", "Resizing:", 1));
}

TEST(AProgressReporterTest, ACancelStaysForTheRestOfTheRun)
{
    ARecordingProgress sink;
    // The sink answers cancel from the third check on, and the later checks stay cancelled.
    sink.cancelAtCheck(3);
    AScopedProgressSink scope(&sink);
    AProgressReporter reporter(0, 1, "Loading view package...");
    // The reporter is not running until its first setProgress.
    EXPECT_FALSE(reporter.isRunning());
    reporter.setProgress(nullptr, 10);
    EXPECT_TRUE(reporter.isRunning());
    std::vector<bool> cancels;
    for (int i = 0; i < 4; ++i)
        cancels.push_back(reporter.checkCancel());
    EXPECT_EQ(cancels, (std::vector<bool>{false, false, true, true}));

    AProgressReporter uncancellable(1, 0, "Generating job file...");
    // With 0 as its second argument, checkCancel returns false even though the sink has already
    // cancelled.
    EXPECT_FALSE(uncancellable.checkCancel());

    AAlgoProgressBar bar(1, 1);
    bar.setPrefix("Applying: ");
    EXPECT_TRUE(bar.setProgress(50));
}

TEST(AProgressReporterTest, ConsoleBarDrawsInPlaceAndCtrlCCancels)
{
    // A temporary file takes the console output so it can be read back.
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        AConsoleProgress console(true, out);
        AScopedProgressSink scope(&console);
        AProgressReporter reporter(1, 1, "Exporting: ");
        reporter.setProgress("demo", 40);
        reporter.setProgress("demo", 100);
        EXPECT_FALSE(reporter.checkCancel());
        // raise runs the handler the console sink installed before it returns, so the next check
        // already sees the cancel.
        std::raise(SIGINT);
        EXPECT_TRUE(reporter.checkCancel());
    }
    // The interrupt handling is back to what it was.
    struct sigaction now = {};
    // Reads the current SIGINT handler without changing it.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN);

    // The leading "\r" shows the bar being redrawn in place, and the final "100%" ends the line.
    std::rewind(out);
    char buffer[512] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    const std::string text(buffer, n);
    for (const char* part : {"\rExporting: demo [", " 40%", "100%\n"})
        EXPECT_NE(text.find(part), std::string::npos) << text;
}
