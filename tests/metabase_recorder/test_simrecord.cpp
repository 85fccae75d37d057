// The simulated recorder records into the replay record file that picture
// icons are made from.
#include "recorderenv.h"
#include "qelapi.h"
#include "koutil.h"
#include "fileward.h"
#include "testsupport.h"
#include <gtest/gtest.h>

TEST(SimRecord, RecordsFramesIntoTheRecordFile)
{
    std::string header = recordHeader();
    DeleteFileA(header.c_str());
    Orvex r = tsRecord(ctGetValue, cfCmdAlt | cfClipID, gsRecordFile);
    ASSERT_EQ(qelOrvex(1, &r), 0);
    EXPECT_EQ(tsText(r), ""); // no record source yet

    r = tsRecord(ctRecord, cfClipID | cfPosition, 0);
    strcpy(r.arbID, "::Edit  ");
    snprintf(r.szFileName, sizeof(r.szFileName), "%s", header.c_str());
    ASSERT_EQ(qelOrvex(1, &r), 0);
    Sleep(50); // past the status cache's interval
    EXPECT_EQ(qelGetState(1), ctRecord);
    advanceClock(4000); // 120 frames at the simulated 30 a second
    r = tsRecord(ctGetState, 0, 0);
    qelOrvex(1, &r);
    EXPECT_GE(r.dwPosition, 120);

    r = tsRecord(ctGetValue, cfCmdAlt | cfClipID, gsRecordFile);
    qelOrvex(1, &r);
    EXPECT_EQ(tsText(r), header);
    std::string picon = mbMediaDir() + "p.jpg";
    EXPECT_EQ(mfCreatePiconMF(nullptr, header.c_str(), picon.c_str(), 100, 100, 360, 90, 0), 0)
        << "header: " << tsReadFile(header) << " data bytes: " << tsReadFile(mbMediaDir() + "Mirelake.yuv").size();
    EXPECT_EQ(mfCreatePiconMF(nullptr, header.c_str(), picon.c_str(), 400, 400, 360, 90, 0), MF_PICON_NOFRAME);

    ASSERT_EQ(qelStop(1), 0);
    std::string text = tsReadFile(header);
    EXPECT_NE(text.find("frames 12"), std::string::npos) << text; // 120-odd frames when stopped
    EXPECT_NE(text.find("rate 30\nscale 1\n"), std::string::npos) << text;
}
