/*
 * Tests the string class's formatting, its clamped substrings and replacement, and lookup of
 * strings by id in registered tables.
 */
#include "host/core/AString.h"
#include "host/core/AStringArray.h"
#include "host/core/AStringTable.h"

#include <gtest/gtest.h>

TEST(AStringTest, FormatSizesAnyLength)
{
    const std::string big(5000, 'z');
    AString s;
    // The 5000-character argument pushes the result past any short buffer, and the tail "-42-1.50"
    // adds 8 characters.
    s.Format("%s-%d-%.2f", big.c_str(), 42, 1.5);
    EXPECT_EQ(std::tuple(s.GetLength(), s.Right(8)), std::tuple(5000 + 8, "-42-1.50"));
    EXPECT_EQ(AString::format("%s (%s)", "View Package", "front"), "View Package (front)");
}

TEST(AStringTest, SubstringsClampInsteadOfOverrunning)
{
    const AString s("demo.vxv");
    // Counts and starts beyond the text shrink to what exists: Right(40) is all 8 characters,
    // Mid(6, 100) stops at the end, and Mid(100, 2) is empty.
    EXPECT_EQ(std::tuple(s.Right(4), s.Right(40), s.Left(-3), s.Mid(5), s.Mid(6, 100), s.Mid(100, 2)),
              std::tuple(".vxv", "demo.vxv", "", "vxv", "xv", ""));
    // Indexing past the end yields '\0', and a Find that starts at 6 misses the "vxv" at 5.
    EXPECT_EQ(std::tuple(s[100], s.Find('.'), s.Find("vxv", 6), s.Right(4).CompareNoCase(".VXV")),
              std::tuple('\0', 4, -1, 0));
}

TEST(AStringTest, ReplaceHandlesGrowingReplacements)
{
    AString filter("Vexel View Package (*.VXV)\n*.vxv");
    EXPECT_EQ(filter.Replace("\n", "|"), 1);
    filter += "|All Files (*.*)|*.*||";
    EXPECT_EQ(filter, "Vexel View Package (*.VXV)|*.vxv|All Files (*.*)|*.*||");
    AString a("aaa");
    // Each "a" is replaced once and the inserted text is not searched again, so three matches give
    // six letters.
    EXPECT_EQ(a.Replace("a", "aa"), 3);
    EXPECT_EQ(a, "aaaaaa");
}

TEST(AStringTest, LoadStringFindsRegisteredTablesUntilTheyLeave)
{
    static const AStringTableEntry host[] = {{11495, "The operation failed."}, {12408, "Host name"}};
    static const AStringTableEntry module[] = {{12408, "View Package"},
                                               {12416, "Write view package %s to disk?"}};
    AStringTable::registerTable(host, 2);
    AStringTable::registerTable(module, 2);

    // The module registered last wins; an unknown id leaves the string empty.
    AString s;
    std::vector<std::pair<int, std::string>> loaded;
    for (unsigned id : {12408u, 11495u, 99999u})
        loaded.push_back({s.LoadStringA(id), s.str()});
    EXPECT_EQ(loaded, (std::vector<std::pair<int, std::string>>{
                          {1, "View Package"}, {1, "The operation failed."}, {0, ""}}));

    // Once the module table leaves, 12408 falls back to the host table's entry, and 12416, which
    // only the module held, comes back empty.
    AStringTable::unregisterTable(module);
    EXPECT_EQ(AString::loadString(12408), "Host name");
    EXPECT_EQ(AString::loadString(12416), "");
    AStringTable::unregisterTable(host);
}
