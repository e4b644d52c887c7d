// The one rule for names that become paths: a table of names and verdicts,
// as list names and as zip entry names.

#include "system/archive/SafeName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string name;
    bool listed;  // IsConfined
    bool entry;   // IsConfinedEntry
};

TEST(SafeNameTest, OnlyPlainRelativeNamesBecomePaths) {
    using namespace std::string_literals;
    const Case cases[] = {
        {"a", true, true},
        {"a/b/c.txt", true, true},
        {"a b+c/d.ab", true, true},
        {".hidden", true, true},
        {"a..b", true, true},
        {"...", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"./a", false, false},
        {"a/./b", false, false},
        {"a/.", false, false},
        {"../a", false, false},
        {"a/../b", false, false},
        {"a/..", false, false},
        {"a//b", false, false},
        {"a\\b", false, false},
        {"..\\a", false, false},
        {"C:evil", false, false},
        {"C:\\evil", false, false},
        {"a:b", false, false},
        {"./C:/w", false, false},
        {"a/b:stream", false, false},
        {"a\0b"s, false, false},
        {"/abs", false, true},  // the zip wrapper packs names under
                                // "/"
        {"//abs", false, false},
        {"/../a", false, false},
        {"a/", false, true},  // a folder entry
        {"a//", false, false},
        {"/", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeName::IsConfined(c.name), c.listed) << '"' << c.name << '"';
        EXPECT_EQ(SafeName::IsConfinedEntry(c.name), c.entry) << '"' << c.name << '"';
    }
}

}  // namespace
