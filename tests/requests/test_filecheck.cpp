// The media-file check on real files the tests write: AVI headers and
// descriptors, against channels set up through the value requests.
#include "requestfixture.h"
#include "mediafiles.h"
#include "fileward.h"

namespace {
// A channel's video format, in the form setChannel stores it. Rate divided by scale gives frames
// per second: 30000 / 1001 is about 29.97.
struct Format {
    int32_t type, codec, bits, width, height, rate, scale;
};
const Format kHd25 = {2, 0x1000000, 8, 1920, 1080, 25, 1};

// The start values are marks: an output that still holds its mark was not written by the check.
struct Out {
    uint32_t type = 0xAAAA, fourcc = 0xBBBB, bits = 0xCCCC, width = 1, height = 2, rate = 3, scale = 4;
};
}

// A test gives the channel a format with setChannel, writes a file with desc or writeAvi, and runs
// check on it. The result, the Out fields, the log and the codes from valueCodes then show what
// was compared and what was changed. The format stays on the channel until it is set again, so a
// second check starts from what the first one left.
class FileCheck : public RequestTest {
protected:
    // These are the seven values that the check reads back from the channel. A failed assertion in
    // keep marks the test as failed but leaves only keep, so the remaining values are still sent.
    void setChannel(int ch, const Format &f)
    {
        keep(ch, gsVideoFileType, f.type);
        keep(ch, gsVideoCompression, f.codec);
        keep(ch, gsVideoBits, f.bits);
        keep(ch, gsVideoWidth, f.width);
        keep(ch, gsVideoHeight, f.height);
        keep(ch, gsFrameRate, f.rate);
        keep(ch, gsFrameScale, f.scale);
    }
    // EXPECT is used because a googletest ASSERT cannot stand in a function that returns a value.
    // The same name gives the same path, so a loop reuses one file.
    std::string desc(const std::string &name, const std::string &body)
    {
        std::string path = tsConfigDir() + name;
        EXPECT_TRUE(writeDescriptor(path, body));
        return path;
    }
    // The journal and the log are cleared first, so what a test reads afterwards belongs to this
    // call alone. The outputs are not reset: an Out used twice keeps what the earlier call wrote.
    // The file must be closed again whatever the result is.
    int32_t check(int ch, const std::string &path, Out &o, int32_t apply = 0)
    {
        tsJournalClear();
        tsClearLog();
        int32_t r = qelChannel2File(ch, path.c_str(), &o.type, &o.fourcc, &o.bits, &o.width, &o.height,
                                    &o.rate, &o.scale, apply);
        EXPECT_EQ(mfOpenCount(), 0) << "a media file was left open: " << path;
        return r;
    }
    // The codes of one command, gets or sets, in the order they were received.
    std::vector<uint32_t> valueCodes(uint32_t cmd)
    {
        std::vector<uint32_t> out;
        for (const auto &e : cmds())
            if (e.record.ctCmd == cmd)
                out.push_back(e.record.dwCmdAlt);
        return out;
    }
};

TEST_F(FileCheck, MatchingAviFile)
{
    const int ch = 1;
    setChannel(ch, kHd25);
    std::string path = tsConfigDir() + "match.avi";
    AviLayout sp;
    sp.fourcc = fccLow("UYVY");
    sp.bits = 16;
    ASSERT_TRUE(writeAvi(path, sp));
    Out o;
    EXPECT_EQ(check(ch, path, o), 1);
    EXPECT_EQ(o.type, 2u);                   // an AVI is of format 1: type 2
    EXPECT_EQ(o.fourcc, fccLow("UYVY"));
    EXPECT_EQ(o.bits, 16u);
    EXPECT_EQ(o.width, 1920u);
    EXPECT_EQ(o.height, 1080u);
    EXPECT_EQ(o.rate, 25u);
    EXPECT_EQ(o.scale, 1u);
    // Type, codec, bits, width, height, rate and scale, each read once and in this order.
    EXPECT_EQ(valueCodes(ctGetValue), (std::vector<uint32_t>{727, 731, 722, 701, 700, 724, 725}));
    // With apply left at 0 the check only reads from the channel.
    EXPECT_TRUE(valueCodes(ctSetValue).empty());
    EXPECT_EQ(tsLogCount("CheckPlayFile"), 0);
}

TEST_F(FileCheck, SizeAndRateCautions)
{
    const int ch = 2;
    struct Case {
        Format channel;
        int width, height, rate, scale;
        const char *name;
        int32_t result;
        std::vector<const char *> cautions;
    } cases[] = {
        {kHd25, 1440, 1080, 25, 1, "a.desc", 1, {}},
        {kHd25, 1280, 720, 25, 1, "a.desc", 0, {"Different widths", "Height difference too large"}},
        {kHd25, 1920, 1088, 25, 1, "a.desc", 1, {}},
        {kHd25, 1920, 1035, 25, 1, "a.desc", 0, {"Height difference too large"}},
        {kHd25, 1920, -1080, 25, 1, "a.desc", 1, {}},     // top-down, same lines
        {{2, 0x1000000, 8, 720, 486, 30000, 1001}, 720, 480, 30000, 1001, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 720, 486, 30000, 1001}, 720, 576, 30000, 1001, "a.desc", 0, {"NTSC to !NTSC check"}},
        {{2, 0x1000000, 8, 720, 576, 25, 1}, 720, 486, 25, 1, "a.desc", 0, {"PAL to !PAL check"}},
        {{2, 0x1000000, 8, 720, 576, 25, 1}, 720, 608, 25, 1, "a.desc", 1, {}},
        // the limits themselves: 525 and 576 lines, a difference of 32
        {{2, 0x1000000, 8, 720, 486, 30000, 1001}, 720, 524, 30000, 1001, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 720, 486, 30000, 1001}, 720, 525, 30000, 1001, "a.desc", 0, {"NTSC to !NTSC check"}},
        {{2, 0x1000000, 8, 720, 608, 25, 1}, 720, 576, 25, 1, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 720, 608, 25, 1}, 720, 575, 25, 1, "a.desc", 0, {"PAL to !PAL check"}},
        // the channel side of 525: below it NTSC, from it on PAL
        {{2, 0x1000000, 8, 720, 524, 30000, 1001}, 720, 525, 30000, 1001, "a.desc", 0, {"NTSC to !NTSC check"}},
        {{2, 0x1000000, 8, 720, 525, 30000, 1001}, 720, 524, 30000, 1001, "a.desc", 0, {"PAL to !PAL check"}},
        {{2, 0x1000000, 8, 720, 525, 25, 1}, 720, 576, 25, 1, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 720, 526, 25, 1}, 720, 575, 25, 1, "a.desc", 0, {"PAL to !PAL check"}},
        {kHd25, 1920, 1112, 25, 1, "a.desc", 1, {}},
        {kHd25, 1920, 1047, 25, 1, "a.desc", 0, {"Height difference too large"}},
        {{2, 0x1000000, 8, 1920, 1080, 30, 1}, 1920, 1080, 30000, 1001, "a.desc", 0, {"Frame rate difference too large"}},
        {{2, 0x1000000, 8, 1920, 1080, 5994, 100}, 1920, 1080, 60000, 1001, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 1920, 1080, 50, 2}, 1920, 1080, 25, 1, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 1920, 1080, 30, 1}, 1920, 1080, 25, 1, "still.JPG", 1, {}},
        {{2, 0x1000000, 8, 1920, 1080, 30, 0}, 1920, 1080, 25, 1, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 1920, 1080, 30, 1}, 1920, 1080, 25, 0, "a.desc", 1, {}},
        {{2, 0x1000000, 8, 1920, 1080, 30, 1}, 1280, 720, 25, 1, "a.desc", 0,
         {"Different widths", "Height difference too large", "Frame rate difference too large"}},
    };
    for (const Case &k : cases) {
        setChannel(ch, k.channel);
        std::string path = desc(k.name, "video 1\nfourcc UYVY\nbits 16\nwidth " + std::to_string(k.width) +
                                            "\nheight " + std::to_string(k.height) + "\nrate " +
                                            std::to_string(k.rate) + "\nscale " + std::to_string(k.scale) + "\n");
        Out o;
        std::string what = std::to_string(k.width) + "x" + std::to_string(k.height) + "@" +
                           std::to_string(k.rate) + "/" + std::to_string(k.scale) + " on " +
                           std::to_string(k.channel.width) + "x" + std::to_string(k.channel.height) + "@" +
                           std::to_string(k.channel.rate) + "/" + std::to_string(k.channel.scale);
        EXPECT_EQ(check(ch, path, o), k.result) << what;
        EXPECT_EQ(o.height, (uint32_t)k.height) << what;
        EXPECT_EQ(tsLogCount("CAUTION(qelIF): CheckPlayFile:"), (int)k.cautions.size()) << what << tsLogText();
        for (const char *c : k.cautions)
            EXPECT_EQ(tsLogCount(std::string("CAUTION(qelIF): CheckPlayFile: ") + c + "\n"), 1) << what << c;
    }
}

TEST_F(FileCheck, CodecRows)
{
    const int ch = 3;
    // A codec value picks a row of accepted formats: 1 means the file fits it, 0 that it does not,
    // and -1 that the value has no row. 0x1000001 has none although 0x1000000 has one. FourCC and
    // bits count together: 0x20 takes FourCC 0 with 24 or 32 bits but not with 16.
    struct Case {
        int32_t codec, channelBits;
        const char *fourcc;     // as a descriptor line
        int bits;
        int32_t result;
    } cases[] = {
        {0x20, 8, "fourcc 0", 24, 1},
        {0x20, 8, "fourcc 0", 32, 1},
        {0x20, 8, "fourcc 0", 16, 0},
        {0x20, 8, "fourcc UYVY", 24, 0},
        {0x2000, 10, "fourcc v210", 24, 1},
        {0x2000, 10, "fourcc-be v210", 24, 1},
        {0x100, 24, "fourcc dv50", 24, 0},
        {0x100, 24, "fourcc dvsd", 24, 1},
        {0x100, 24, "fourcc-be dvsd", 24, 0},     // accepted only low-byte-first
        {0x1000000, 10, "fourcc v210", 10, 1},
        {0x1000000, 8, "fourcc J2GV", 8, 0},
        {0x4, 8, "fourcc J2GV", 8, 1},
        {0x10000000, 12, "fourcc-be 3dGB", 12, 1},
        {0x10000000, 12, "fourcc-be 3dRG", 12, 0},
        {0x4000, 24, "fourcc 24", 24, 1},
        {0, 8, "fourcc UYVY", 16, -1},
        {1, 8, "fourcc UYVY", 16, -1},
        {0x1000001, 8, "fourcc UYVY", 16, -1},
    };
    for (const Case &k : cases) {
        // Size and rate are the same on both sides in every row, so the codec alone decides the
        // result.
        setChannel(ch, {2, k.codec, k.channelBits, 1920, 1080, 25, 1});
        std::string path = desc("codec.desc", std::string("video 1\n") + k.fourcc + "\nbits " +
                                                  std::to_string(k.bits) + "\nwidth 1920\nheight 1080\nrate 25\nscale 1\n");
        Out o;
        EXPECT_EQ(check(ch, path, o), k.result) << std::hex << k.codec << " " << k.fourcc << " " << std::dec << k.bits;
    }
    // no codec row ends with -1 after the size cautions
    setChannel(ch, {2, 0, 8, 1920, 1080, 25, 1});
    Out o;
    EXPECT_EQ(check(ch, desc("c.desc", "video 1\nwidth 1280\nheight 720\nrate 25\nscale 1\n"), o), -1);
    EXPECT_EQ(tsLogCount("CheckPlayFile: Different widths"), 1);
}

TEST_F(FileCheck, FilesWithoutVideoSpecialClipsAndFailures)
{
    const int ch = 4;
    setChannel(ch, kHd25);
    // One Out serves the calls that follow, so its marks also show that none of the checks up to
    // :black wrote to it.
    Out o;
    EXPECT_EQ(check(ch, desc("audio.desc", "audio 2\nsamplerate 48000\nchannels 2\nsamplebits 24\n"), o), 1);
    EXPECT_EQ(o.fourcc, 0xBBBBu);
    EXPECT_EQ(o.type, 0xAAAAu);
    EXPECT_TRUE(cmds().empty());
    AviLayout sp;
    sp.video = false;
    sp.audio = true;
    std::string audioAvi = tsConfigDir() + "audio.avi";
    ASSERT_TRUE(writeAvi(audioAvi, sp));
    EXPECT_EQ(check(ch, audioAvi, o), 1);
    EXPECT_EQ(o.fourcc, 0xBBBBu);

    // A file with neither video nor audio, a missing file and a descriptor that cannot be read all
    // give -1, unlike the audio files above, which pass without a look at the channel.
    EXPECT_EQ(check(ch, desc("none.desc", "other 1\n"), o), -1);
    EXPECT_EQ(check(ch, tsConfigDir() + "missing.avi", o), -1);
    EXPECT_EQ(check(ch, desc("bad.desc", "video x\n"), o), -1);
    EXPECT_EQ(check(ch, ":black", o), 1);
    EXPECT_EQ(o.fourcc, 0xBBBBu);
    EXPECT_EQ(check(60, audioAvi, o), -1);
    // Covers channel 60 only, because check clears the journal at the start of each call.
    EXPECT_TRUE(cmds().empty());

    // format code 69 keeps the caller's type; 73 picks by FourCC
    std::string body = "video 1\nfourcc UYVY\nbits 16\nwidth 1920\nheight 1080\nrate 25\nscale 1\n";
    // A value other than the mark, to show that the caller's own type stays in place.
    o.type = 0x1234;
    EXPECT_EQ(check(ch, desc("f69.desc", "format 69\n" + body), o), 1);
    EXPECT_EQ(o.type, 0x1234u);
    EXPECT_EQ(check(ch, desc("f73.desc", "format 73\n" + body), o), 1);
    EXPECT_EQ(o.type, 0x400000u);
    // Only the reported type matters here and for format 105, so the result is not looked at.
    check(ch, desc("f73dv.desc", "format 73\nvideo 1\nfourcc dvsd\nwidth 1920\nheight 1080\n"), o);
    EXPECT_EQ(o.type, 0x40000u);
    check(ch, desc("f105.desc", "format 105\n" + body), o);
    EXPECT_EQ(o.type, 0x200u);

    // a channel that does not answer one of its format values
    shape(ch, 731, "pos=-1");
    o = Out();
    EXPECT_EQ(check(ch, desc("m.desc", body), o), -1);
    EXPECT_EQ(o.width, 1920u);      // the outputs come before the channel's values
    EXPECT_EQ(tsLogCount("CheckPlayFile"), 0);
}

TEST_F(FileCheck, MissingNameIsRefusedAndMissingOutputsAreSkipped)
{
    const int ch = 11;
    setChannel(ch, kHd25);
    EXPECT_EQ(qelChannel2File(ch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), -1);
    // setChannel leaves the journal empty, so this shows that a missing name is refused before any
    // request, even with apply set.
    EXPECT_TRUE(cmds().empty());

    std::string body = "video 1\nfourcc UYVY\nbits 16\nheight 1080\nrate 25\nscale 1\n";
    std::string match = desc("skip.desc", body + "width 1920\n");
    uint32_t width = 7;
    tsJournalClear();
    EXPECT_EQ(qelChannel2File(ch, match.c_str(), nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(width, 1920u);
    // All seven values are read although only the width was asked for; missing outputs do not
    // shorten the check.
    EXPECT_EQ(valueCodes(ctGetValue).size(), 7u);
    // on the apply path the file's own values set the channel up
    std::string narrow = desc("skip720.desc", "video 1\nfourcc UYVY\nbits 16\nwidth 1280\nheight 720\nrate 50\nscale 1\n");
    tsJournalClear();
    EXPECT_EQ(qelChannel2File(ch, narrow.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 1);
    EXPECT_EQ(qelValueGet(ch, gsVideoWidth, nullptr, nullptr), 1280);
    EXPECT_EQ(qelValueGet(ch, gsVideoHeight, nullptr, nullptr), 720);
    EXPECT_EQ(mfOpenCount(), 0);
}

TEST_F(FileCheck, ApplyPathSwitchesTheChannel)
{
    const int ch = 5;
    setChannel(ch, kHd25);
    std::string path = tsConfigDir() + "dnx720.avi";
    AviLayout sp;
    sp.width = 1280;
    sp.height = 720;
    sp.rate = 50;
    sp.fourcc = fccLow("AVDN");
    sp.bits = 24;
    ASSERT_TRUE(writeAvi(path, sp));
    Out o;
    // Without apply the mismatch is only reported: the result is 0, and the outputs describe the
    // file.
    EXPECT_EQ(check(ch, path, o, 0), 0);
    EXPECT_TRUE(valueCodes(ctSetValue).empty());
    EXPECT_EQ(o.fourcc, fccLow("AVDN"));

    EXPECT_EQ(check(ch, path, o, 1), 1);
    EXPECT_EQ(o.fourcc, 0x8000u);   // the codec bit set, no longer the FourCC
    EXPECT_EQ(o.bits, 8u);
    EXPECT_EQ(o.type, 2u);
    std::vector<std::pair<uint32_t, int32_t>> seq;
    for (const auto &e : cmds()) {
        // Command and code are packed into one number, so a get of 727 is 14 * 100000 + 727 =
        // 1400727. A get is stored with the value 0, which leaves the sets as the entries whose
        // value is compared.
        EXPECT_EQ(e.arg(0), ch);
        seq.push_back({e.record.ctCmd * 100000u + e.record.dwCmdAlt,
                       e.record.ctCmd == ctSetValue ? e.record.dwPosition : 0});
    }
    auto G = [](uint32_t code) { return std::make_pair(14u * 100000u + code, 0); };
    auto S = [](uint32_t code, int32_t v) { return std::make_pair(15u * 100000u + code, v); };
    // The check reads its seven values first, and the matching reads them again in another order
    // with 732 added. The signal in 900 is set ahead of the format values, and 733 is read last.
    // Neither 724 nor 725 is set, so the channel keeps its frame rate of 25.
    std::vector<std::pair<uint32_t, int32_t>> expect = {
        G(727), G(731), G(722), G(701), G(700), G(724), G(725),          // the check
        G(727), G(731), G(701), G(700), G(722), G(724), G(725), G(732),  // the matching
        S(900, 10 /* 720p50 */), S(727, 2), S(731, 0x8000), S(701, 1280), S(700, 720), S(722, 8),
        G(733)};
    EXPECT_EQ(seq, expect);
    EXPECT_EQ(qelValueGet(ch, gsVideoWidth, nullptr, nullptr), 1280);

    // a 1080-line file at 25 frames on a channel of another size: interlaced
    const int other = 6;
    setChannel(other, {2, 0x1000000, 8, 1280, 720, 25, 1});
    Out hd;
    EXPECT_EQ(check(other, desc("hd25.desc", "video 1\nfourcc UYVY\nbits 16\nwidth 1920\nheight 1080\nrate 25\nscale 1\n"),
                    hd, 1), 1);
    // A start value that is not expected as a signal, so a run without a set of 900 fails the
    // comparison below.
    int32_t signal = -99;
    for (const auto &e : cmds())
        if (e.record.ctCmd == ctSetValue && e.record.dwCmdAlt == 900)
            signal = e.record.dwPosition;
    EXPECT_EQ(signal, 20);      // 1080i50
    EXPECT_EQ(hd.fourcc, 0x1000000u);

    // with the file's frame rate too, the channel now plays it as it is
    keep(ch, gsFrameRate, 50);
    o = Out();
    EXPECT_EQ(check(ch, path, o, 1), 1);
    EXPECT_TRUE(valueCodes(ctSetValue).empty());
}
