// The media-file, signal-format and clip-name libraries through their DLLs.
#include "fileward.h"
#include "qelutil.h"
#include "clavis.h"
#include "mediafiles.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>

// Checks the media reader, the signal-format lookup and the special-clip test through their
// exported calls. Most media tests write a small file, let readAll open it, collect counts and
// records and close it, then compare the results. Several video fields are read at fixed byte
// offsets, so the layout of the record is tested along with its content.
static const uint32_t kRead = 0x80000000u, kOpenExisting = 3;

// The starting values differ from what the tests expect of the calls, so an output that was not
// written stands out.
struct OpenedInfo {
    int32_t channels = -9, info = -9;
    uint32_t video = 99, audio = 99, other = 99;
    MFFILEINFO file;
    MFVIDEOINFO vrec;
    MFAUDIOINFO arec;
};

static OpenedInfo readAll(const std::string &path)
{
    OpenedInfo o;
    memset(&o.file, 0, sizeof(o.file));
    // The 0xEE fill makes an unwritten field read as 0xEEEEEEEE, so the zero expected for
    // uncompressed video has to come from the library.
    memset(&o.vrec, 0xEE, sizeof(o.vrec));
    memset(&o.arec, 0, sizeof(o.arec));
    MFHANDLE h = mfOpen(path.c_str(), kRead, 0, nullptr, kOpenExisting, 0, nullptr);
    EXPECT_NE(h, 0u) << path;
    // The failed expectation does not stop the function, so it returns here with the starting
    // values still in place.
    if (!h)
        return o;
    o.channels = mfChannels(&h, &o.video, &o.audio, &o.other);
    o.info = mfGetFileInfo(&h, 1, &o.file, nullptr, nullptr, nullptr);
    // A video record is requested only when the count succeeded and is not zero, because a file
    // without video answers 1 instead of 0. The audio record follows the same pattern.
    if (o.video && o.channels == 0) {
        EXPECT_EQ(mfGetFileInfo(&h, 1, nullptr, &o.vrec, nullptr, nullptr), 0);
    }
    if (o.audio && o.channels == 0) {
        EXPECT_EQ(mfGetFileInfo(&h, 1, nullptr, nullptr, &o.arec, nullptr), 0);
    }
    EXPECT_EQ(mfClose(&h), 0);
    // Closing also clears the caller's handle.
    EXPECT_EQ(h, 0u);
    return o;
}

// Copies the bytes instead of casting the pointer, so any offset can be read whatever its
// alignment.
static uint32_t at32(const void *rec, size_t off)
{
    uint32_t v;
    memcpy(&v, (const char *)rec + off, 4);
    return v;
}

TEST(Fileward, AviVideoRecordAtItsByteOffsets)
{
    std::string path = tsConfigDir() + "rgb.avi";
    AviLayout sp;
    sp.width = 64;
    sp.height = -48;     // top-down
    sp.bits = 32;
    sp.rate = 30000;
    sp.scale = 1001;
    sp.frames = 3;
    ASSERT_TRUE(writeAvi(path, sp));
    OpenedInfo o = readAll(path);
    EXPECT_EQ(o.channels, 0);
    EXPECT_EQ(o.video, 1u);
    EXPECT_EQ(o.audio, 0u);
    EXPECT_EQ(o.info, 0);
    EXPECT_EQ(o.file.dwFormat, (uint32_t)MF_FORMAT_AVI);
    EXPECT_EQ(o.file.dwFrames, 3u);
    EXPECT_EQ(at32(&o.vrec, 4), 64u);
    // The minus sign can only come from the stream format, since the other AVI headers written
    // here hold 48.
    EXPECT_EQ((int32_t)at32(&o.vrec, 8), -48);
    uint16_t bits;
    // This field is two bytes wide, and a 32-bit read would mix in its neighbour.
    memcpy(&bits, (const char *)&o.vrec + 14, 2);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(at32(&o.vrec, 16), 0u);
    EXPECT_EQ(at32(&o.vrec, 1084), 1001u);
    EXPECT_EQ(at32(&o.vrec, 1088), 30000u);
    EXPECT_EQ(at32(&o.vrec, 1404), (uint32_t)MF_FORMAT_AVI);
    // No handle may remain open, including those of earlier tests in the same process.
    EXPECT_EQ(mfOpenCount(), 0);
}

TEST(Fileward, AviWithAudioAndACompressedVideoStream)
{
    std::string path = tsConfigDir() + "dv.avi";
    AviLayout sp;
    sp.width = 720;
    sp.height = 576;
    sp.fourcc = fccLow("dvsd");
    sp.audio = true;
    ASSERT_TRUE(writeAvi(path, sp));
    OpenedInfo o = readAll(path);
    EXPECT_EQ(o.video, 1u);
    EXPECT_EQ(o.audio, 1u);
    // The code is stored low byte first, so "dvsd" reads as the bytes 64 73 76 64 from the top
    // down.
    EXPECT_EQ(at32(&o.vrec, 16), 0x64737664u);
    EXPECT_EQ(o.arec.nChannels, 2);
    EXPECT_EQ(o.arec.nSamplesPerSec, 48000u);

    // The same path is written again without video, so the second read must not show the earlier
    // stream.
    sp.video = false;
    ASSERT_TRUE(writeAvi(path, sp));
    o = readAll(path);
    EXPECT_EQ(o.video, 0u);
    EXPECT_EQ(o.audio, 1u);
}

// Without a video record this would return the 0xEEEEEEEE fill, not zero.
static uint32_t fourccOf(const std::string &path)
{
    OpenedInfo o = readAll(path);
    return at32(&o.vrec, 16);
}

TEST(Fileward, DescriptorDescribesAnyFormat)
{
    std::string path = tsConfigDir() + "clip.desc";
    ASSERT_TRUE(writeDescriptor(path, "format 73\nvideo 1\naudio 2\nwidth 1920\nheight 1080\n"
                                      "bits 16\nfourcc-be dvcp\nrate 60000\nscale 1001\n"
                                      "samplerate 48000\nchannels 2\nsamplebits 24\n"));
    OpenedInfo o = readAll(path);
    EXPECT_EQ(o.channels, 0);
    EXPECT_EQ(o.audio, 2u);
    // With fourcc-be the first letter is the highest byte: d, v, c, p become 64 76 63 70.
    EXPECT_EQ(at32(&o.vrec, 16), 0x64766370u);
    EXPECT_EQ(at32(&o.vrec, 1404), 73u);
    EXPECT_EQ(at32(&o.vrec, 1088), 60000u);
    EXPECT_EQ(o.arec.wBitsPerSample, 24);

    ASSERT_TRUE(writeDescriptor(path, "video 1\nfourcc dvsd\n"));
    EXPECT_EQ(fourccOf(path), 0x64737664u);
    // The value may be four letters, a decimal number or a hexadecimal one with 0x; here 24 is the
    // number, not text.
    ASSERT_TRUE(writeDescriptor(path, "video 1\nfourcc 24\n"));
    EXPECT_EQ(fourccOf(path), 24u);
    ASSERT_TRUE(writeDescriptor(path, "video 1\nfourcc 0x6770EA6D\n"));
    EXPECT_EQ(fourccOf(path), 0x6770EA6Du);
    ASSERT_TRUE(writeDescriptor(path, "video 1\nfourcc-be 2vua\n"));
    EXPECT_EQ(fourccOf(path), fccHigh("2vua"));
}

TEST(Fileward, RefusesWhatItCannotRead)
{
    EXPECT_EQ(mfOpen((tsConfigDir() + "missing.avi").c_str(), kRead, 0, nullptr, kOpenExisting, 0, nullptr), 0u);
    std::string junk = tsConfigDir() + "junk.avi";
    ASSERT_TRUE(tsWriteFile(junk, "RIFF\x10\x00\x00\x00" "AVI LIST\xff\xff"));
    OpenedInfo o = readAll(junk);
    // Opening succeeds even for unreadable content; the failure shows as -1 from the calls that
    // parse it.
    EXPECT_EQ(o.channels, -1);
    EXPECT_EQ(o.info, -1);
    // a file cut off right after a list's header, and one a byte into
    // the list's type
    for (size_t cut : {20u, 21u}) {
        // The explicit length of 24 keeps the zero bytes, at which a plain C string would end.
        // Cutting at 20 leaves no list type at all, and cutting at 21 leaves only its "h".
        std::string bytes("RIFF\x40\x00\x00\x00" "AVI LIST\x40\x00\x00\x00" "hdrl", 24);
        std::string cutPath = tsConfigDir() + "cut.avi";
        ASSERT_TRUE(tsWriteFile(cutPath, bytes.substr(0, cut)));
        o = readAll(cutPath);
        EXPECT_EQ(o.channels, -1) << cut;
    }

    // A video record asked of an audio-only file, a stale handle.
    std::string path = tsConfigDir() + "a.desc";
    ASSERT_TRUE(writeDescriptor(path, "audio 1\n"));
    MFHANDLE h = mfOpen(path.c_str(), kRead, 0, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(h, 0u);
    MFVIDEOINFO v;
    // A missing stream answers 1, which keeps it apart from the -1 of a bad handle or unreadable
    // file.
    EXPECT_EQ(mfGetFileInfo(&h, 1, nullptr, &v, nullptr, nullptr), 1);
    // the handle itself in place of its address
    MFFILEINFO fi;
    EXPECT_EQ(mfGetFileInfo((MFHANDLE *)h, 1, &fi, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(fi.dwAudioStreams, 1u);
    // mfClose sets h to zero, so the old value is kept in a copy to try a handle that is no longer
    // open.
    MFHANDLE copy = h;
    EXPECT_EQ(mfClose(&h), 0);
    EXPECT_EQ(mfChannels(&copy, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(mfGetFileInfo(&copy, 1, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(mfClose(&copy), -1);
}

TEST(Fileward, StillImageExtensions)
{
    for (const char *e : {".jpg", ".JPG", "jpeg", ".png", ".tif", "tiff", ".bmp", ".dpx", ".tga"})
        EXPECT_EQ(mfIsStillExtension(e), 1) << e;
    // Four characters are expected, with or without a dot: "jpeg" is accepted above while "jpg" is
    // not.
    for (const char *e : {".avi", ".mov", ".mxf", "jpg", "", ".jp"})
        EXPECT_EQ(mfIsStillExtension(e), 0) << e;
    EXPECT_EQ(mfIsStillExtension(nullptr), 0);
}

TEST(QelUtil, SignalFormats)
{
    struct Row { uint32_t rate, scale, w, h, p; int32_t code; };
    const Row rows[] = {
        {30000, 1001, 720, 486, 0, vsf525i5994}, {30000, 1001, 720, 480, 0, vsf525i5994},
        {25, 1, 720, 576, 0, vsf625i50},         {25, 1, 720, 576, 1, -1},
        {50, 1, 1280, 720, 1, vsf720p50},        {60000, 1001, 1280, 720, 1, vsf720p5994},
        {25, 1, 1920, 1080, 0, vsf1080i50},      {25000, 1000, 1920, 1080, 1, vsf1080p25},
        {24000, 1001, 1920, 1080, 1, vsf1080p2398}, {24, 1, 1920, 1080, 1, vsf1080p24},
        {59, 1, 1920, 1080, 1, vsf1080p5994},    {60, 1, 1920, 1080, 1, vsf1080p60},
        {5994, 100, 1920, 1080, 1, vsf1080p5994}, {25, 1, 1440, 1080, 0, vsf1080i50},
        {50, 1, 3840, 2160, 1, vsf2160p50},      {25, 1, 1920, (uint32_t)-1080, 0, vsf1080i50},
        {25, 0, 1920, 1080, 0, -1},              {0, 1, 1920, 1080, 0, -1},
        {17, 1, 1920, 1080, 1, -1},              {25, 1, 1000, 700, 1, -1},
    };
    // Rates match by their quotient and not exactly: 5994/100 and 59/1 both give the 59.94 format.
    // A height of -1080 counts as 1080, a zero rate or scale gives -1, and the last argument
    // separates progressive from interlaced, so 25 frames at 1080 is either 1080p25 or 1080i50.
    for (const Row &r : rows)
        EXPECT_EQ(vidGetSignalFormat(r.rate, r.scale, r.w, r.h, r.p), r.code)
            << r.rate << "/" << r.scale << " " << r.w << "x" << (int32_t)r.h << " p" << r.p;
}

TEST(Clavis, SpecialClips)
{
    EXPECT_NE(IsSpecialClip(":\\black"), 0);
    EXPECT_NE(IsSpecialClip(":bars"), 0);
    // The colon has to come first; one after a drive letter does not make a clip special.
    EXPECT_EQ(IsSpecialClip("C:\\media\\clip.avi"), 0);
    EXPECT_EQ(IsSpecialClip(""), 0);
    EXPECT_EQ(IsSpecialClip(nullptr), 0);
}
