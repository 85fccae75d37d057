// Video-format matching: the value sequence sent, the FourCC table's file
// type, bit depth and codec bit, the progressive decision and the options.
#include "requestfixture.h"

namespace {
// The variables qelChannel2Video takes by address. A successful call rewrites type, fourcc and
// bits, after which fourcc holds a codec bit instead of a FourCC, so tests refill an Args before
// reusing it for a fresh request.
struct Args {
    uint32_t type, fourcc, bits, width, height, rate, scale;
};
// One journal record reduced to what the tests compare. Whole vectors of these are matched, so a
// wrong order fails just like a wrong value.
struct Sent {
    int64_t handle;
    uint32_t cmd, code;
    int32_t value;
    bool operator==(const Sent &o) const
    {
        return handle == o.handle && cmd == o.cmd && code == o.code && value == o.value;
    }
};
// Makes a failed vector comparison readable, for example {h6 set 900=2}.
std::ostream &operator<<(std::ostream &os, const Sent &s)
{
    return os << "{h" << s.handle << " " << (s.cmd == 15 ? "set " : "get ") << s.code << "=" << s.value << "}";
}
// Puts the first character in the top byte: H("apch") is 0x61706368. The uint8_t cast keeps a
// negative char from spreading sign bits over the other bytes. The string must have at least four
// characters.
uint32_t H(const char *s)
{
    return ((uint32_t)(uint8_t)s[0] << 24) | ((uint32_t)(uint8_t)s[1] << 16) | ((uint32_t)(uint8_t)s[2] << 8) |
           (uint32_t)(uint8_t)s[3];
}
// The opposite byte order of H: L("dvsd") is 0x64737664.
uint32_t L(const char *s)
{
    return (uint32_t)(uint8_t)s[0] | ((uint32_t)(uint8_t)s[1] << 8) | ((uint32_t)(uint8_t)s[2] << 16) |
           ((uint32_t)(uint8_t)s[3] << 24);
}
}

// A test seeds a channel with reset, runs the request through call, then reads from the journal
// what was sent. The seeded values must differ somewhere from the request, because a channel that
// already holds the wanted values is sent nothing.
class VideoFormat : public RequestTest {
protected:
    // A channel at 1920x1080, 25/1, 8 bits, codec 0x1000000, the given file type.
    void reset(int ch, int32_t type = 2, int32_t width = 1920, int32_t height = 1080, int32_t flags = 0x10000000)
    {
        keep(ch, gsVideoFileType, type);
        keep(ch, gsVideoCompression, 0x1000000);
        keep(ch, gsVideoBits, 8);
        keep(ch, gsVideoWidth, width);
        keep(ch, gsVideoHeight, height);
        keep(ch, 732, flags);
        // A nonzero edit reset makes the request write 0 to code 733. Starting from 0 keeps that
        // extra set out unless a test seeds it.
        keep(ch, gsEditReset, 0);
    }
    int32_t call(int ch, Args &a, uint32_t options = 0)
    {
        // Drops earlier records, so sets() and signalFormatSent() see this call alone.
        tsJournalClear();
        return qelChannel2Video(ch, &a.type, &a.fourcc, &a.bits, &a.width, &a.height, &a.rate, &a.scale, options);
    }
    std::vector<Sent> sets()
    {
        std::vector<Sent> out;
        for (const auto &e : cmds())
            if (e.record.ctCmd == ctSetValue)
                out.push_back({e.arg(0), 15, e.record.dwCmdAlt, e.record.dwPosition});
        return out;
    }
    int32_t signalFormatSent()
    {
        for (const Sent &s : sets())
            if (s.code == 900)
                return s.value;
        // No expected format has this value, so a missing 900 fails the comparison.
        return -99;
    }
};

TEST_F(VideoFormat, ValueSequenceAndEarlyAnswers)
{
    const int ch = 6;
    reset(ch);
    keep(ch, gsEditReset, 5);
    // Type 0 leaves the choice to the channel, whose file type 2 comes back in a.type.
    Args a = {0, L("dvsd"), 24, 720, 576, 25, 1};
    EXPECT_EQ(call(ch, a), 1);
    std::vector<Sent> all;
    // Reads are entered with value 0, so their position plays no part in the comparison.
    for (const auto &e : cmds())
        all.push_back({e.arg(0), e.record.ctCmd, e.record.dwCmdAlt, e.record.ctCmd == 15 ? e.record.dwPosition : 0});
    // The current state is read before anything changes, and the signal format 900 goes out ahead
    // of the other values. Code 733 comes last and is written because it was seeded with 5.
    std::vector<Sent> expect = {
        {ch, 14, 727, 0}, {ch, 14, 731, 0}, {ch, 14, 701, 0}, {ch, 14, 700, 0}, {ch, 14, 722, 0},
        {ch, 14, 724, 0}, {ch, 14, 725, 0}, {ch, 14, 732, 0},
        {ch, 15, 900, 2 /* 625i50 */}, {ch, 15, 727, 2}, {ch, 15, 731, 0x400}, {ch, 15, 701, 720},
        {ch, 15, 700, 576}, {ch, 15, 722, 24}, {ch, 14, 733, 0}, {ch, 15, 733, 0}};
    EXPECT_EQ(all, expect);
    EXPECT_EQ(a.type, 2u);
    EXPECT_EQ(a.fourcc, 0x400u);
    EXPECT_EQ(a.bits, 24u);
    for (const auto &e : cmds())
        if (e.record.ctCmd == 14) {
            EXPECT_EQ(e.record.cfFlags, 0x10000u);
        }

    // the same variables again: the channel holds them, nothing is sent
    a.rate = 50;
    // The rate is not among the compared values, so 50 instead of 25 still counts as unchanged.
    EXPECT_EQ(call(ch, a), 0);
    EXPECT_EQ(cmds().size(), 7u);
    EXPECT_TRUE(sets().empty());
    // a changed width looks the codec bit up as a FourCC: 0x400 is no
    // FourCC of the table, so the last row (0x1000000, bits kept)
    a.width = 704;
    a.rate = 25;
    EXPECT_EQ(call(ch, a), 1);
    EXPECT_EQ(a.fourcc, 0x1000000u);
    EXPECT_EQ(a.bits, 24u);

    // Three refusals follow: an out-of-range width, a channel whose bit depth reads as -1, and a
    // rate of 17 that fits no signal format. None may leave the channel half changed, hence the
    // check that no set went out.
    Args bad = {2, 0, 8, 0xFFFFFFFFu, 1080, 25, 1};
    EXPECT_EQ(call(ch, bad), -1);
    EXPECT_TRUE(sets().empty());
    shape(ch, 722, "pos=-1");
    Args b = {2, 0, 24, 1920, 1080, 25, 1};
    EXPECT_EQ(call(ch, b), -1);
    EXPECT_TRUE(sets().empty());
    Args noFormat = {2, 0, 24, 1920, 1080, 17, 1};
    EXPECT_EQ(call(ch, noFormat), -1);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(noFormat.fourcc, 0u);
    // Index 60 is refused before the first read, not merely before the first set.
    EXPECT_EQ(call(60, b), -1);
    EXPECT_TRUE(cmds().empty());
}

TEST_F(VideoFormat, FourccTable)
{
    const int ch = 7;
    // The resulting type can depend on the channel: dvsd with type 0 keeps a current 0x40000 but
    // turns 0x100 into 2.
    struct Case {
        int32_t current;            // the channel's file type
        Args in;
        // Bits may be replaced as well: CUVC at 24 stays 24 with codec 0x20, but at 8 becomes 32
        // with 0x800000. dnxh at 24 drops to 8, while AVDN at 10 stays 10.
        uint32_t type, bits, codec;
    } cases[] = {
        {0x40000, {0, L("dvsd"), 24, 720, 576, 25, 1}, 0x40000, 24, 0x400},
        {0x100, {0, L("dvsd"), 24, 720, 576, 25, 1}, 2, 24, 0x400},
        {2, {0x20, H("apch"), 10, 1920, 1080, 25, 1}, 2, 10, 0x20000},
        {2, {1, H("Y10g"), 10, 1920, 1080, 25, 1}, 0x4000, 10, 0x80000},
        {2, {2, L("CUVC"), 24, 1920, 1080, 25, 1}, 1, 24, 0x20},
        {2, {2, L("CUVC"), 8, 1920, 1080, 25, 1}, 1, 32, 0x800000},
        {2, {0x80, L("ZZZZ"), 12, 1920, 1080, 25, 1}, 0x80, 12, 0x1000000},
        {2, {0x4000, L("ZZZZ"), 12, 1920, 1080, 25, 1}, 2, 12, 0x1000000},
        {2, {2, 0, 24, 1920, 1080, 25, 1}, 0x400, 24, 0x20},
        {2, {2, 0, 32, 1920, 1080, 25, 1}, 0x400, 32, 0x800000},
        {2, {0x80, 0, 8, 1920, 1080, 25, 1}, 0x80, 32, 0x800000},
        {2, {2, L("AVDN"), 10, 1920, 1080, 25, 1}, 2, 10, 0x8000},
        {2, {2, H("dnxh"), 24, 1920, 1080, 25, 1}, 2, 8, 0x8000},
        {2, {2, 24, 24, 1920, 1080, 25, 1}, 2, 24, 0x4000},
        {2, {2, H("RGBA"), 8, 1920, 1080, 25, 1}, 2, 32, 0x200000},
        {2, {2, 32, 8, 1920, 1080, 25, 1}, 0x400, 32, 0x800000},
        {2, {2, 0x6770EA6D, 16, 1920, 1080, 25, 1}, 2, 8, 0x1000000},
        {2, {2, H("xd5c"), 16, 1920, 1080, 25, 1}, 2, 8, 0x1000000},
        {2, {2, H("AVd5"), 16, 1920, 1080, 25, 1}, 2, 8, 0x8000},
        {2, {0x100, H("AVd5"), 10, 1920, 1080, 25, 1}, 0x80000, 10, 0x8000},
        {2, {2, H("3dGB"), 16, 1920, 1080, 25, 1}, 2, 12, 0x10000000},
        {2, {2, L("L10R"), 16, 1920, 1080, 25, 1}, 2, 10, 0x40000000},
        {2, {1, H("r10k"), 16, 1920, 1080, 25, 1}, 0x4000, 10, 0x40000000},
        {2, {2, H("v21a"), 16, 1920, 1080, 25, 1}, 2, 10, 0x2000000},
        {2, {0x800000, L("MJ2C"), 16, 1920, 1080, 25, 1}, 0x800000, 16, 0x8},
    };
    for (const Case &k : cases) {
        // No case asks for 1280x720, so there is a change to send and the call answers 1.
        reset(ch, k.current, 1280, 720);
        Args a = k.in;
        // The call replaces a.fourcc, so the original is kept for the failure messages.
        uint32_t fourcc = a.fourcc;
        EXPECT_EQ(call(ch, a), 1) << std::hex << fourcc;
        EXPECT_EQ(a.type, k.type) << std::hex << fourcc;
        EXPECT_EQ(a.bits, k.bits) << std::hex << fourcc;
        EXPECT_EQ(a.fourcc, k.codec) << std::hex << fourcc;
        EXPECT_EQ(qelValueGet(ch, gsVideoCompression, nullptr, nullptr), (int32_t)k.codec);
        EXPECT_EQ(qelValueGet(ch, gsVideoFileType, nullptr, nullptr), (int32_t)k.type);
    }
}

TEST_F(VideoFormat, ProgressiveDecision)
{
    const int ch = 8;
    // When the size changes to 1920x1080 the rate settles it: 25/1 and 30000/1001 give interlaced
    // formats (20, 21), 24000/1001 and 50/1 progressive ones (30, 35). With the size unchanged the
    // flags decide: 0x20000000 at 25/1 gives 32, while 0x1FFFFFFF still gives 20.
    struct Case {
        int32_t chWidth, chHeight, flags;
        uint32_t width, height, rate, scale;
        int32_t format;
    } cases[] = {
        {1280, 720, 0x10000000, 1920, 1080, 25, 1, 20},         // 1080i50
        {1280, 720, 0x10000000, 1920, 1080, 24000, 1001, 30},   // 1080p23.98
        {1280, 720, 0x10000000, 1920, 1080, 50, 1, 35},         // 1080p50
        {1280, 720, 0x10000000, 1920, 1080, 30000, 1001, 21},   // 1080i59.94
        {1920, 1080, 0x20000000, 1280, 720, 60000, 1001, 11},   // 720p59.94
        {1920, 1080, 0x10000000, 720, 576, 25, 1, 2},
        {1920, 1080, 0x20000000, 720, 486, 30000, 1001, 1},
        {1920, 1080, 0x10000000, 3840, 2160, 25, 1, 42},
        {1920, 1080, 0x20000000, 1920, 1080, 25, 1, 32},        // same size: flags say progressive
        {1920, 1080, 0x10000000, 1920, 1080, 50, 1, -1},        // same size, interlaced: no 1080i at 50 frames
        {1920, 1080, 0x1FFFFFFF, 1920, 1080, 25, 1, 20},
    };
    for (const Case &k : cases) {
        reset(ch, 2, k.chWidth, k.chHeight, k.flags);
        // UYVY and 16 bits differ from the seeded codec bit and 8 bits, so the same-size rows
        // count as a change too and do not end early with 0.
        Args a = {2, L("UYVY"), 16, k.width, k.height, k.rate, k.scale};
        int32_t r = call(ch, a);
        std::string what = std::to_string(k.width) + "x" + std::to_string(k.height) + "@" + std::to_string(k.rate);
        if (k.format == -1) {
            EXPECT_EQ(r, -1) << what;
            EXPECT_TRUE(sets().empty()) << what;
        } else {
            EXPECT_EQ(r, 1) << what;
            EXPECT_EQ(signalFormatSent(), k.format) << what;
        }
    }
}

TEST_F(VideoFormat, OptionsReachEveryInternalChannel)
{
    const int ch = 2;
    for (int i = 0; i < kInternal; i++)
        reset(i, 2, 1280, 720);
    keep(9, gsEditReset, 1);
    Args a = {2, L("UYVY"), 16, 1920, 1080, 25, 1};
    EXPECT_EQ(call(ch, a, 7), 1);
    std::vector<Sent> s = sets();
    std::vector<Sent> expect;
    // The format goes to the internal channels first, then the file type, then the other four
    // values channel by channel. With 12 channels that is 12 + 12 + 48 = 72 sets.
    for (int i = 0; i < kInternal; i++)
        expect.push_back({i, 15, 900, 20});
    for (int i = 0; i < kInternal; i++)
        expect.push_back({i, 15, 727, 2});
    for (int i = 0; i < kInternal; i++) {
        expect.push_back({i, 15, 731, 0x1000000});
        expect.push_back({i, 15, 701, 1920});
        expect.push_back({i, 15, 700, 1080});
        expect.push_back({i, 15, 722, 8});
    }
    // Channel 9 alone was seeded with a nonzero edit reset, so it alone is written, though the
    // loop below expects a read from each internal channel.
    expect.push_back({9, 15, 733, 0});
    EXPECT_EQ(s, expect);
    int resets = 0;
    for (const auto &e : cmds())
        if (e.record.ctCmd == 14 && e.record.dwCmdAlt == 733) {
            // The counter doubles as the expected handle, so the reads must run from channel 0
            // upwards without gaps.
            EXPECT_EQ(e.arg(0), resets++);
        }
    EXPECT_EQ(resets, kInternal);

    // options 8: the format to the channel alone, the edit reset to all
    reset(ch, 2, 1280, 720);
    keep(4, gsEditReset, 3);
    a = {2, L("UYVY"), 16, 1920, 1080, 25, 1};
    EXPECT_EQ(call(ch, a, 8), 1);
    s = sets();
    ASSERT_EQ(s.size(), 7u);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(s[i].handle, ch) << s[i];
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(s[6], (Sent{4, 15, 733, 0}));

    // a channel argument of 64 or more (here the network channel's handle,
    // 128): the options do not apply
    reset(128, 2, 1280, 720);
    a = {2, L("UYVY"), 16, 1920, 1080, 25, 1};
    EXPECT_EQ(call(128, a, 7), 1);
    for (const auto &e : cmds())
        EXPECT_EQ(e.module, "qelnet2.dll");
    // Format, file type, codec, width, height and bits; the edit reset was seeded with 0 and adds
    // no set.
    EXPECT_EQ(sets().size(), 6u);
    // an external channel's index is below 64 too (here 12, core channel
    // 64): the options are about internal channels and touch it alone
    reset(kInternal, 2, 1280, 720);
    keep(kInternal, gsEditReset, 2);
    a = {2, L("UYVY"), 16, 1920, 1080, 25, 1};
    EXPECT_EQ(call(kInternal, a, 7), 1);
    for (const auto &e : cmds()) {
        EXPECT_EQ(e.module, "qelext.dll") << e.record.dwCmdAlt;
        EXPECT_EQ(e.arg(0), 0) << e.record.dwCmdAlt;   // the module's own numbering
    }
    // The same six values plus the write of 0 to code 733, seeded with 2 above.
    EXPECT_EQ(sets().size(), 7u);
}

TEST_F(VideoFormat, MissingPointersAreRefusedBeforeAnythingIsSent)
{
    const int ch = 11;
    reset(ch, 2, 1280, 720);
    for (int missing = 0; missing < 7; missing++) {
        Args a = {2, L("UYVY"), 16, 1920, 1080, 25, 1};
        // The array lets the loop null one argument at a time while the other six stay valid.
        uint32_t *p[7] = {&a.type, &a.fourcc, &a.bits, &a.width, &a.height, &a.rate, &a.scale};
        p[missing] = nullptr;
        tsJournalClear();
        EXPECT_EQ(qelChannel2Video(ch, p[0], p[1], p[2], p[3], p[4], p[5], p[6], 7), -1) << missing;
        // Not even a read may go out, so the pointers are checked before the channel's state is
        // fetched.
        EXPECT_TRUE(cmds().empty()) << missing;
    }
}
