// The record layout and the two record functions, through qel.dll.
#include "qel.h"
#include <gtest/gtest.h>
#include <string.h>

// Pins the byte layout of the 1116-byte Orvex record and the results of InitCmdRecord and
// CopyClipName. The checks read raw bytes at fixed offsets, so a moved or resized field fails even
// where the code using it still compiles. Values are put together from single bytes, lowest first,
// which needs no alignment and does not lean on the struct being tested.
static uint32_t u32At(const unsigned char *b, size_t off)
{
    return (uint32_t)b[off] | ((uint32_t)b[off + 1] << 8) | ((uint32_t)b[off + 2] << 16) |
           ((uint32_t)b[off + 3] << 24);
}

TEST(Record, InitCmdRecordTemplate)
{
    Orvex r;
    // Filling with AB first exposes any byte InitCmdRecord leaves unset.
    memset(&r, 0xAB, sizeof(r));
    InitCmdRecord(&r, ctGetState);
    const unsigned char *b = (const unsigned char *)&r;
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(u32At(b, 24), 0xFA250200u);
    EXPECT_EQ(u32At(b, 28), 1116u);
    // The size field holds the size of the whole record.
    EXPECT_EQ(u32At(b, 32), 0xFFFFFFFFu);
    // The channel starts as -1, as do the seven fields from offset 48 to 75.
    EXPECT_EQ(u32At(b, 36), 12u);
    // The command passed in, ctGetState, lands here.
    EXPECT_EQ(u32At(b, 40), 0u);
    EXPECT_EQ(u32At(b, 44), 0x7FFFFFFFu);
    EXPECT_EQ(u32At(b, 48), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(b, 52), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(b, 56), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(b, 60), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(b, 64), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(b, 68), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(b, 72), 0xFFFFFFFFu);
    // ASSERT stops at the first wrong byte; EXPECT could report up to 1040 of them.
    for (int i = 76; i < 1116; i++)
        ASSERT_EQ(b[i], 0) << i;
    InitCmdRecord(nullptr, 0); // does nothing
}

TEST(Record, FieldsLandAtTheirOffsets)
{
    Orvex r;
    memset(&r, 0, sizeof(r));
    // Element 1 starts at offset 8, lowest byte first: 88 at offset 8, 11 at offset 15. The fields
    // after it get distinct bytes, so two swapped neighbours cannot pass.
    r.qwReserved[1] = 0x1122334455667788ull;
    r.dwMagic = ORVEX_MAGIC;
    r.dwSize = 0x01020304;
    r.dwChannel = -2;
    r.ctCmd = 0x05060708;
    r.cfFlags = 0x090A0B0C;
    r.lSpeed = -65520;
    r.dwVideoChannels = 0x10111213;
    r.dwAudioChannels = 0x14151617;
    r.dwInfoChannels = 0x18191A1B;
    r.dwCmdAlt = 0x1C1D1E1F;
    r.dwPosition = 0x20212223;
    r.dwStart = 0x24252627;
    r.dwEnd = 0x28292A2B;
    memcpy(r.arbID, "CLIP0001", 9);
    strcpy(r.szFileName, "C:\\a.avi");
    // The name starts at 76 + 9 = 85, so index 1030 is offset 1115, the last byte of the record.
    r.szFileName[1030] = 'Z';
    const unsigned char *b = (const unsigned char *)&r;
    EXPECT_EQ(b[8], 0x88);
    EXPECT_EQ(b[15], 0x11);
    EXPECT_EQ(u32At(b, 24), 0xFA250200u);
    EXPECT_EQ(u32At(b, 28), 0x01020304u);
    EXPECT_EQ(u32At(b, 32), 0xFFFFFFFEu);
    EXPECT_EQ(u32At(b, 36), 0x05060708u);
    EXPECT_EQ(u32At(b, 40), 0x090A0B0Cu);
    EXPECT_EQ(u32At(b, 44), (uint32_t)-65520);
    EXPECT_EQ(u32At(b, 48), 0x10111213u);
    EXPECT_EQ(u32At(b, 52), 0x14151617u);
    EXPECT_EQ(u32At(b, 56), 0x18191A1Bu);
    EXPECT_EQ(u32At(b, 60), 0x1C1D1E1Fu);
    EXPECT_EQ(u32At(b, 64), 0x20212223u);
    EXPECT_EQ(u32At(b, 68), 0x24252627u);
    EXPECT_EQ(u32At(b, 72), 0x28292A2Bu);
    EXPECT_EQ(0, memcmp(b + 76, "CLIP0001\0C:\\a.avi", 17));
    EXPECT_EQ(b[1115], 'Z');
    EXPECT_EQ(sizeof(Orvex), 1116u);
}

struct ClipCase {
    const char *source;
    size_t sourceLen; // to carry embedded control bytes
    const char *expect;
};

TEST(Record, CopyClipNameCases)
{
    // The result has eight characters: short names are padded with spaces, long ones cut, and
    // control bytes such as tab turned into spaces, while 7F and above pass unchanged. "\x01" and
    // "C" are separate literals because the compiler would otherwise read 1C as one hex number.
    const ClipCase cases[] = {
        {"AB", 2, "AB      "},
        {"", 0, "        "},
        {"ABCDEFGHIJ", 10, "ABCDEFGH"},
        {"A\tB\x01" "C", 5, "A B C   "},
        {"\x80\xFF\x7F" "x", 4, "\x80\xFF\x7F" "x    "},
        {"12345678", 8, "12345678"},
    };
    for (const ClipCase &c : cases) {
        // Zero filled, so the source is terminated after the copied bytes; the longest case takes
        // 10 of the 32.
        char src[32] = {};
        memcpy(src, c.source, c.sourceLen);
        char dst[12];
        memset(dst, '#', sizeof(dst));
        EXPECT_EQ(CopyClipName(dst, src), 0) << c.source;
        EXPECT_EQ(0, memcmp(dst, c.expect, 8)) << c.source;
        EXPECT_EQ(dst[8], 0) << c.source;
        EXPECT_EQ(dst[9], '#') << "wrote past the id for " << c.source;
    }
}

TEST(Record, CopyClipNameRefusesNulls)
{
    char dst[9];
    memset(dst, '#', sizeof(dst));
    EXPECT_EQ(CopyClipName(nullptr, "AB"), -1);
    EXPECT_EQ(CopyClipName(dst, nullptr), -2);
    // A refused call leaves the destination untouched.
    for (char c : dst)
        EXPECT_EQ(c, '#');
    // With both null, the destination is the one reported.
    EXPECT_EQ(CopyClipName(nullptr, nullptr), -1);
}
