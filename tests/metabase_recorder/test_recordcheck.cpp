// The record-file check (value code 172): what channel index 1's module
// receives, read back from the stand-ins' journal, and the files it leaves.
#include "recorderenv.h"
#include "qelapi.h"
#include "qelmeta.h"
#include "koutil.h"
#include "journal.h"
#include "testsupport.h"
#include <gtest/gtest.h>

// The commands channel 1 received, without the status polls.
static std::vector<Orvex> channelOneCommands()
{
    std::vector<Orvex> out;
    for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd"))
        if (e.hasRecord && e.arg(0) == 1 && e.record.ctCmd != ctGetState)
            out.push_back(e.record);
    return out;
}

static int32_t checkRecord(int32_t position)
{
    Orvex r = tsRecord(ctSetValue, 0, gsMBCheckRecord, "");
    r.dwPosition = position;
    int32_t result = qelMetaBaseCmd(&r);
    EXPECT_EQ(r.dwPosition, 0);
    return result;
}

TEST(RecordCheck, ResetsARecordingAndStartsAgain)
{
    newGame("Game1");
    std::string header = recordHeader();
    std::string yuv = mbMediaDir() + "Mirelake.yuv";
    ASSERT_EQ(checkRecord(0), 0);
    waitRecording();
    ASSERT_EQ(qelGetState(1), ctRecord);
    advanceClock(2000);
    qelGetPosition(1);
    Sleep(50);      // past the status cache's interval
    qelGetState(1); // the recorder writes what it recorded
    ASSERT_GT(tsReadFile(yuv).size(), 30u * 64 * 36 * 2);
    CreateDirectoryA((mbMediaDir() + "picons").c_str(), NULL);
    tsWriteFile(mbMediaDir() + "picons\\00000003.picon.jpg", "x");

    tsJournalClear();
    tsClearLog();
    EXPECT_EQ(checkRecord(77), 0);
    std::vector<Orvex> got = channelOneCommands();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].ctCmd, (uint32_t)ctStop); // the recording in progress
    for (int i = 1; i <= 2; i++) {
        EXPECT_EQ(got[i].ctCmd, (uint32_t)ctDelete);
        EXPECT_EQ(got[i].cfFlags, cfClipID);
        EXPECT_EQ(std::string(got[i].arbID), "::Edit  ");
        EXPECT_EQ(got[i].szFileName[0], 0);
    }
    for (int i = 3; i <= 4; i++) {
        EXPECT_EQ(got[i].ctCmd, (uint32_t)ctSetValue);
        EXPECT_EQ(got[i].cfFlags, cfCmdAlt | cfClipID);
        EXPECT_EQ(got[i].dwCmdAlt, (uint32_t)gsRecordFile);
        EXPECT_EQ(std::string(got[i].szFileName), header);
    }
    EXPECT_EQ(got[5].ctCmd, (uint32_t)ctRecord);
    EXPECT_EQ(got[5].cfFlags, cfClipID | cfPosition);
    EXPECT_EQ(got[5].dwPosition, 77);
    EXPECT_EQ(std::string(got[5].arbID), "::Edit  ");
    EXPECT_EQ(std::string(got[5].szFileName), header);
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Record in progress"), 1);
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Reset Record"), 1);
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): ****> Start Recording"), 1);
    EXPECT_EQ(tsLogCount("Record Command failed"), 0);
    // the old recording is gone: the new one has just begun
    EXPECT_LT(tsReadFile(yuv).size(), 10u * 64 * 36 * 2);
    EXPECT_FALSE(koOSFileExists((mbMediaDir() + "picons\\00000003.picon.jpg").c_str()));
    qelStop(1);
}

TEST(RecordCheck, EmptyRecordFileOnlyRecords)
{
    newGame("Game1");
    qelStop(1);
    Sleep(50); // past the status cache's interval
    std::string yuv = mbMediaDir() + "Mirelake.yuv";
    DeleteFileA(yuv.c_str());
    for (bool empty : {false, true}) {
        if (empty)
            tsWriteFile(yuv, "");
        tsJournalClear();
        tsClearLog();
        EXPECT_EQ(checkRecord(0), 0);
        std::vector<Orvex> got = channelOneCommands();
        ASSERT_EQ(got.size(), 1u) << (empty ? "empty" : "missing");
        EXPECT_EQ(got[0].ctCmd, (uint32_t)ctRecord);
        EXPECT_EQ(tsLogCount("Reset Record"), 0);
        waitRecording();
        qelStop(1);
        Sleep(50); // past the status cache's interval
        DeleteFileA(yuv.c_str());
    }
}
