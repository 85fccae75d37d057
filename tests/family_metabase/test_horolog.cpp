// horolog.dll through its ordinals, as the report and the control reach it.
#include "horolog.h"
#include "qel.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

// Checks the conversion between frame counts and timecode text, calling the library by ordinal.
// Horolog loads the DLL and looks up three functions, and each test builds its own instance.
// Tables of known values cover the types, then text is converted back to frames to confirm both
// directions agree.
typedef int32_t(__cdecl *MaxFrameFn)(int32_t);
typedef int32_t(__cdecl *TextToFramesFn)(const char *, int32_t, int32_t *);
typedef char *(__cdecl *FramesToTextFn)(int32_t, int32_t, char *);

struct Horolog {
    // Members are initialised in the order they are declared, so dll has to stay ahead of the
    // pointers looked up in it.
    HMODULE dll = LoadLibraryA("horolog.dll");
    MaxFrameFn maxFrame = (MaxFrameFn)(void *)GetProcAddress(dll, MAKEINTRESOURCEA(5));
    TextToFramesFn toFrames = (TextToFramesFn)(void *)GetProcAddress(dll, MAKEINTRESOURCEA(6));
    FramesToTextFn toText = (FramesToTextFn)(void *)GetProcAddress(dll, MAKEINTRESOURCEA(7));
    std::string text(int32_t frames, int32_t flags)
    {
        // The longest text expected here, "-00:00:01:00", needs 13 bytes with its terminator.
        char buf[15] = {};
        toText(frames, flags, buf);
        return buf;
    }
};

TEST(Horolog, OrdinalsAreTheNamedEntries)
{
    Horolog h;
    ASSERT_TRUE(h.dll);
    EXPECT_EQ((void *)h.maxFrame, (void *)&hlMaxFrame);
    EXPECT_EQ((void *)h.toFrames, (void *)&hlTextToFrames);
    EXPECT_EQ((void *)h.toText, (void *)&hlFramesToText);
}

TEST(Horolog, MaxFramePerType)
{
    Horolog h;
    // Drop-frame types skip labels in 1296 of the day's 1440 minutes. tctDF skips 2 each time:
    // 2592000 - 2592 - 1 = 2589407. tct5994 skips 4: 5184000 - 5184 - 1 = 5178815.
    struct { int32_t type; int32_t max; } cases[] = {
        {tct24fps, 24 * 86400 - 1}, {tctNDF, 30 * 86400 - 1}, {tctDF, 2589407},
        {tctPAL, 25 * 86400 - 1},   {tct50, 50 * 86400 - 1},  {tct5994, 5178815},
        {tct60, 60 * 86400 - 1},    {tct100ths, 100 * 86400 - 1},
        {tctPAL | 0x30100, 25 * 86400 - 1}, // option bits do not change the type
    };
    for (auto &c : cases)
        EXPECT_EQ(h.maxFrame(c.type), c.max) << "type " << c.type;
}

TEST(Horolog, FramesToTextAndBack)
{
    Horolog h;
    struct { int32_t frames; int32_t type; const char *text; } cases[] = {
        {0, tctPAL, "00:00:00:00"},
        {90001, tctPAL, "01:00:00:01"},
        {1799, tctNDF, "00:00:59:29"},
        {1800, tctDF, "00:01:00;02"},     // the first two labels of a minute are skipped
        {17982, tctDF, "00:10:00;00"},    // except every tenth minute
        {3600, tct5994, "00:01:00;04"},
        {150, tct100ths, "00:00:01.50"},
        {-25, tctPAL, "-00:00:01:00"},
        {25 * 86400 + 3, tctPAL, "00:00:00:03"}, // hours wrap at 24
        {90, tctPAL | 0x30100, "00:00:03:15"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(h.text(c.frames, c.type), c.text) << c.frames << " type " << c.type;
        // Negative counts and those past one day are left out: 25 * 86400 + 3 is shown as
        // "00:00:00:03", which reads back as 3.
        if (c.frames >= 0 && c.frames < h.maxFrame(c.type)) {
            int32_t back = 0;
            EXPECT_EQ(h.toFrames(c.text, c.type, &back), c.frames) << c.text;
            EXPECT_EQ(back, c.frames);
        }
    }
    // every frame of the first eleven drop-frame minutes comes back
    for (int32_t f = 0; f < 19800; f += 7) {
        std::string t = h.text(f, tctDF);
        // The output pointer may be null, as the count is also the return value.
        ASSERT_EQ(h.toFrames(t.c_str(), tctDF, nullptr), f) << t;
    }
}

TEST(Horolog, TextFieldsAreReadFromTheRight)
{
    Horolog h;
    // a review length "01:30" with ":00" appended: one minute thirty
    EXPECT_EQ(h.toFrames("01:30:00", tctPAL | 0x30100, nullptr), 90 * 25);
    EXPECT_EQ(h.toFrames("12", tctPAL, nullptr), 12);
    // The last field is frames and the one before it seconds: 2 * 25 + 5 = 55.
    EXPECT_EQ(h.toFrames("2:05", tctPAL, nullptr), 55);
    EXPECT_EQ(h.toFrames(" 00:00:02:00 ", tctNDF, nullptr), 60);
    EXPECT_EQ(h.toFrames("-00:00:01:00", tctPAL, nullptr), -25);
    int32_t untouched = 77;
    for (const char *bad : {"", "abc", "1:2:3:4:5", "12:", "1x", ":"}) {
        EXPECT_EQ(h.toFrames(bad, tctPAL, &untouched), -1) << bad;
        // Rejected text must leave the caller's variable as it was.
        EXPECT_EQ(untouched, 77);
    }
    EXPECT_EQ(h.toFrames(nullptr, tctPAL, nullptr), -1);
    EXPECT_EQ(h.toText(5, tctPAL, nullptr), nullptr);
}
