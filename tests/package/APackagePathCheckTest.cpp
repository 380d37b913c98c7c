// Package names as text: what is UTF-8 and what is not, and how a name is shown in a message.
#include <gtest/gtest.h>

#include "package/APackagePathCheck.h"

#include <string>

namespace {

TEST(APackagePathCheckTest, NamesThatAreNotUtf8AreRefusedWithTheByteAndShownEscaped)
{
    struct Case {
        std::string name;
        size_t badAt;  // npos: valid
        std::string shown;
    };
    const size_t valid = std::string::npos;
    const Case cases[] = {
        {"Caf\xC3\xA9", valid, "Caf\xC3\xA9"},
        {"\xF0\x9F\x8E\x9E", valid, "\xF0\x9F\x8E\x9E"},  // U+1F39E, four bytes
        {"\xF4\x8F\xBF\xBF", valid, "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
        {"Caf\xE9", 3, "Caf\\xE9"},                       // Latin-1
        {"\xFF\xFE", 0, "\\xFF\\xFE"},                    // a UTF-16 byte order mark
        {"a\xC0\xAF", 1, "a\\xC0\\xAF"},                  // "/" in an overlong form
        {"\xE0\x80\xAF", 0, "\\xE0\\x80\\xAF"},           // the same in three bytes
        {"\xED\xA0\x80", 0, "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", 0, "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
        {"ab\xC3", 2, "ab\\xC3"},                         // cut short at the end
        {"\xE2\x82x", 0, "\\xE2\\x82x"},                  // cut short by another character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(APackagePathCheck::invalidUtf8At(c.name), c.badAt);
        EXPECT_EQ(APackagePathCheck::shown(c.name), c.shown);
        std::string why;
        EXPECT_EQ(APackagePathCheck::isValidPackageName(c.name, why), c.badAt == valid) << why;
        EXPECT_EQ(APackagePathCheck::isValidTarget("/p/" + c.name + ".vxv", why), c.badAt == valid) << why;
        if (c.badAt != valid) {
            EXPECT_NE(why.find("\"" + c.shown + "\" is not valid UTF-8"), std::string::npos) << why;
        }
    }
    // Control characters are shown, not played, wherever they are.
    EXPECT_EQ(APackagePathCheck::shown("\x1B[31mred\x7F\n"), "\\x1B[31mred\\x7F\\x0A");
}

}  // namespace
