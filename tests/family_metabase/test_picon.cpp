// Picture icons made by fileward.dll from the simulated recorder's record
// file, decoded again with the imaging component.
#include "fileward.h"
#include "koutil.h"
#include <cstdlib>
#include "recordfile.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include "imgcheck.h"
#include <wincodec.h>
#include <vector>

// Cuts JPEG stills out of a record file that a simulated recorder still holds open, and checks
// both the picture and the failure codes. Each fixture test begins a record file at rate 25 and
// scale 1, writes frames up to a chosen number, then asks mfCreatePiconMF for one of them. The
// last test leaves the picture code out and checks the header text and data size the simulator
// itself produces.
class Picon : public ::testing::Test {
protected:
    std::string dir, header;
    SimRecordFile rec;
    void SetUp() override
    {
        dir = tsConfigDir() + "rec\\";
        CreateDirectoryA(dir.c_str(), NULL);
        header = dir + "Mirelake.dhdr";
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(simRecordFileBegin(&rec, header.c_str(), 25, 1));
    }
    void TearDown() override { simRecordFileEnd(&rec); }
};

TEST_F(Picon, RealJpegOfTheAskedFrame)
{
    // The argument is the last frame number, not a count: 59 gives frames 0 to 59, so 55 is well
    // inside.
    ASSERT_TRUE(simRecordFileWriteTo(&rec, 59));
    std::string picon = dir + "00000055.picon.jpg";
    MFHANDLE h = mfOpen(header.c_str(), 0x80000000u, 7, nullptr, 3, 0, nullptr);
    ASSERT_NE(h, 0u);
    // taken while the recorder still writes: the data file is shared
    EXPECT_EQ(mfCreatePiconMF(&h, header.c_str(), picon.c_str(), 55, 55, 360, 90, 0), 0);
    mfClose(&h);
    std::string bytes = tsReadFile(picon);
    // Guards the indexing from the end below, which would wrap on an empty file.
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ((uint8_t)bytes[0], 0xFF);
    EXPECT_EQ((uint8_t)bytes[1], 0xD8);
    // A JPEG ends with FF D9, so a picture cut off while being written fails here even if its
    // start is good.
    EXPECT_EQ((uint8_t)bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ((uint8_t)bytes[bytes.size() - 1], 0xD9);
    EXPECT_FALSE(koOSFileExists((picon + ".part").c_str()) != 0);

    Decoded d = imgDecode(picon);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(IsEqualGUID(d.container, GUID_ContainerFormatJpeg));
    EXPECT_EQ(d.width, 360u);
    // The expected height comes from the width of 360 and the frame's own shape, by integer
    // division, not from the 90 in the call.
    EXPECT_EQ(d.height, (UINT)(SIMREC_FRAME_HEIGHT * 360 / SIMREC_FRAME_WIDTH));
    // the left edge shows frame 55's grey, not a neighbour's
    int left = d.bgr[((size_t)(d.height / 2) * d.width + 4) * 3 + 1];
    // The margin of 10 absorbs JPEG loss. The next check keeps frame 54 more than 20 away, so the
    // two frames' margins cannot overlap.
    EXPECT_NEAR(left, imgGreyOf(simRecordFileLuma(55)), 10);
    EXPECT_GT(std::abs(imgGreyOf(simRecordFileLuma(54)) - imgGreyOf(simRecordFileLuma(55))), 20);
}

TEST_F(Picon, FailuresLeaveNoFile)
{
    ASSERT_TRUE(simRecordFileWriteTo(&rec, 9));
    std::string picon = dir + "00000010.picon.jpg";
    // frame 10 is not recorded yet
    EXPECT_EQ(mfCreatePiconMF(nullptr, header.c_str(), picon.c_str(), 10, 10, 360, 90, 0), MF_PICON_NOFRAME);
    EXPECT_FALSE(koOSFileExists(picon.c_str()) != 0);
    // Once frame 10 exists the same call succeeds, which shows that only the missing frame made it
    // fail.
    ASSERT_TRUE(simRecordFileWriteTo(&rec, 10));
    EXPECT_EQ(mfCreatePiconMF(nullptr, header.c_str(), picon.c_str(), 10, 10, 360, 90, 0), 0);

    std::string bogus = dir + "bogus.dhdr";
    tsWriteFile(bogus, "not a header\n");
    EXPECT_EQ(mfCreatePiconMF(nullptr, bogus.c_str(), (dir + "x.jpg").c_str(), 0, 0, 360, 90, 0), MF_PICON_BADFILE);
    EXPECT_EQ(mfCreatePiconMF(nullptr, (dir + "missing.dhdr").c_str(), (dir + "x.jpg").c_str(), 0, 0, 360, 90, 0),
              MF_PICON_BADFILE);
    EXPECT_EQ(mfCreatePiconMF(nullptr, header.c_str(), "", 0, 0, 360, 90, 0), MF_PICON_BADARG);
    // Frame 0 is recorded and the header is good, so the missing output folder is the only thing
    // left to fail.
    EXPECT_EQ(mfCreatePiconMF(nullptr, header.c_str(), (dir + "no\\dir\\x.jpg").c_str(), 0, 0, 360, 90, 0),
              MF_PICON_ENCODE);
    // The bogus and the missing header both aimed at x.jpg, so one check covers both.
    EXPECT_FALSE(koOSFileExists((dir + "x.jpg").c_str()) != 0);
}

TEST(RecordFile, HeaderAndFrames)
{
    std::string dir = tsConfigDir() + "rec2\\";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string header = dir + "Mirelake.dhdr";
    SimRecordFile rec;
    ASSERT_TRUE(simRecordFileBegin(&rec, header.c_str(), 60000, 1001));
    ASSERT_TRUE(simRecordFileWriteTo(&rec, 4));
    ASSERT_TRUE(simRecordFileWriteTo(&rec, 2)); // never shrinks
    simRecordFileEnd(&rec);
    std::string text = tsReadFile(header);
    EXPECT_EQ(text.rfind("FWDESC 1\n", 0), 0u);
    EXPECT_NE(text.find("rate 60000\nscale 1001\nframes 5\n"), std::string::npos) << text;
    // Five frames, 0 to 4, at two bytes per pixel.
    EXPECT_EQ(tsReadFile(dir + "Mirelake.yuv").size(), 5u * SIMREC_FRAME_WIDTH * SIMREC_FRAME_HEIGHT * 2);
}
