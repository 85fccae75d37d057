// The metabase's text operations on names.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "metabase.h"

// Works on a copy, since EscapeTableName changes its text in place. The buffer is twice
// MB_PATH_LEN because escaping lengthens the text; size is the limit the function itself is told.
static std::string esc(const char *in, int back, size_t size = MB_PATH_LEN, bool *ok = nullptr)
{
    char buf[MB_PATH_LEN * 2];
    strcpy(buf, in);
    bool r = EscapeTableName(buf, back, size);
    if (ok)
        *ok = r;
    return buf;
}

TEST(MetaBaseText, EscapeTableName)
{
    struct {
        const char *in;
        int back;
        const char *out;
    } cases[] = {
        {"C:\\clips\\a.mov", 0, "C%3A%5Cclips%5Ca.mov"},
        {"no\\colon", 0, "no\\colon"},          // backslashes alone stay
        {"C%3A%5Cclips%5Ca.mov", 1, "C:\\clips\\a.mov"},
        {"50%5Cx", 1, "50%5Cx"},                // back only when "%3A" is there
        {"a%3Ab%20c%5", 1, "a:b%20c%5"},        // other "%" stays
    };
    for (auto &c : cases)
        EXPECT_EQ(esc(c.in, c.back), c.out) << c.in;
    bool ok = true;
    // Escaping ":" to "%3A" would turn these 258 characters into 260, or 261 bytes with the zero.
    // That is refused, and the text stays unchanged.
    std::string longName(257, 'x');
    longName += ":";
    EXPECT_EQ(esc(longName.c_str(), 0, MB_PATH_LEN, &ok), longName);
    EXPECT_FALSE(ok);
}

TEST(MetaBaseText, ReplaceSubstringBounds)
{
    char t[64];
    strcpy(t, "a b c d");
    // The fourth argument limits the number of replacements, so the third blank stays.
    EXPECT_EQ(ReplaceSubstring(t, " ", "_", 2, 999), 2);
    EXPECT_STREQ(t, "a_b_c d");
    strcpy(t, "My Game?Play 1$");
    // The fifth limits the position: "?" is at 7, so only the blank at 2 changes, not the one at
    // 12.
    EXPECT_EQ(ReplaceSubstring(t, " ", "_", 99, 7), 1);
    EXPECT_STREQ(t, "My_Game?Play 1$");
    strcpy(t, "aa");
    // Inserted text is not searched again, or this would keep growing.
    EXPECT_EQ(ReplaceSubstring(t, "a", "aa", 999, 999), 2);
    EXPECT_STREQ(t, "aaaa");
    strcpy(t, "xxxx");
    EXPECT_EQ(ReplaceSubstring(t, "x", "yyy", 999, 999, 8), 1); // the next would not fit
    EXPECT_STREQ(t, "yyyxxx");
}

TEST(MetaBaseText, StripDateSuffixAndFind)
{
    // Only "_" followed by eight digits at the end is removed; seven digits, a letter O or a
    // missing "_" leave the name alone.
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"Game1_20120703", "Game1"}, {"_20120703", ""},           {"G_2012070", "G_2012070"},
        {"Game1_2012O703", "Game1_2012O703"}, {"Game120120703", "Game120120703"}, {"My_Game", "My_Game"},
    };
    for (auto &c : cases) {
        char buf[64];
        strcpy(buf, c.in);
        StripDateSuffix(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    EXPECT_EQ(FindCharIndex("ab?c", '?'), 2);
    EXPECT_EQ(FindCharIndex("abc", '?'), -1);
    EXPECT_EQ(FindCharIndex("", '?'), -1);
    EXPECT_EQ(mbDecimal("  -12abc"), -12);
    EXPECT_EQ(mbDecimal("x1"), 0);
}
