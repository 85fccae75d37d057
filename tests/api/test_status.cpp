// The status cache on the sync library's clock: freshness, the lost
// channel and its recovery, the getters and their defaults, the state and
// timecode texts, waiting for a state, the clip mode and clip information.
#include "apitest.h"
#include "ksync.h"
#include <functional>
#include <string.h>

static size_t polls()
{
    size_t n = 0;
    for (auto &r : sentRecords("", true))
        if (r.ctCmd == ctGetState)
            n++;
    return n;
}

class Status : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        if (tsIsTestChild())
            openAll();
    }
    void TearDown() override
    {
        if (tsIsTestChild()) {
            vsyncFreezeClock(0);
            vsyncSetClockOffset(0);
        }
        ApiTest::TearDown();
    }
    // Holds the clock so that only advance() moves it.
    void freeze()
    {
        vsyncSetClockOffset(0);
        vsyncFreezeClock(1);
    }
    void advance(int64_t ms) { vsyncSetClockOffset(vsyncGetClockOffset() + ms); }
};

TEST_F(Status, FreshCacheAnswersWithoutAsking)
{
    IN_CHILD();
    freeze();
    // a missing clip buffer is answered before the freshness check
    EXPECT_EQ(qelGetClipName(1, nullptr), qelClipNameSize);
    EXPECT_EQ(polls(), 0u);
    EXPECT_EQ(qelGetPosition(1), 0);   // the table's first record is stale
    EXPECT_EQ(polls(), 1u);
    advance(10);
    EXPECT_EQ(qelGetPosition(1), 0);
    EXPECT_EQ(qelGetState(1), ctStop);
    EXPECT_EQ(qelGetSpeed(1), qelSpeedPlay);   // stopped: the reply's speed is not valid
    char clip[qelClipNameSize];
    EXPECT_EQ(qelGetClipName(1, clip), 0);
    EXPECT_EQ(polls(), 1u);
    advance(22);   // 32 ms old: still fresh
    EXPECT_EQ(qelGetEnd(1), -1);
    EXPECT_EQ(polls(), 1u);
    advance(1);    // 33 ms, one interval: one more GetState
    EXPECT_EQ(qelGetStart(1), -1);
    EXPECT_EQ(qelGetFlags(1), cfPosition | cfStart | cfEnd | cfClipID);
    EXPECT_EQ(polls(), 2u);
    // the refresh went to the channel's own handle, as a template GetState
    auto sent = sentRecords("qelint.dll", true);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_RECORD(tsRecord(ctGetState), sent[1]);
    EXPECT_EQ(sentHandles("qelint.dll", true)[1], 1);
    // another channel has its own age
    EXPECT_EQ(qelGetPosition(2), 0);
    EXPECT_EQ(polls(), 3u);
}

TEST_F(Status, ChannelIsLostAfterFiveIntervalsAndRecovers)
{
    IN_CHILD();
    freeze();
    ASSERT_EQ(qelSeek(1, 300), 0);
    EXPECT_EQ(qelGetPosition(1), 300);
    // the channel now answers every record without touching it
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:1 return 0\n");
    advance(100);
    EXPECT_EQ(qelGetState(1), ctPause);   // stale, refused, not yet lost
    EXPECT_EQ(qelGetPosition(1), 300);
    EXPECT_EQ(qelUpdateStatus(1), 0);     // the dispatch result, though nothing was accepted
    advance(64);                          // 164 ms
    EXPECT_EQ(qelGetState(1), ctPause);
    advance(1);                           // 165 ms: five intervals
    EXPECT_EQ(qelGetState(1), ctError);
    EXPECT_EQ(qelGetPosition(1), -1);
    EXPECT_EQ(qelGetEnd(1), -1);          // the rest of the record stays
    char text[qelStateTextSize];
    EXPECT_EQ(qelGetCurState(1, text), 0);
    EXPECT_STREQ(text, "Error");
    EXPECT_EQ(qelGetCurTC(1, text), 0);
    EXPECT_STREQ(text, "Off-Line");

    // a refusing dispatch result is passed on
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:1 return -7\n");
    EXPECT_EQ(qelUpdateStatus(1), -7);

    tsSetModuleScript("qelint.dll channels 4\n");
    EXPECT_EQ(qelGetState(1), ctPause);
    EXPECT_EQ(qelGetPosition(1), 300);
    EXPECT_EQ(qelUpdateStatus(1), 0);
}

TEST_F(Status, GettersReadTheCachedReplyAndLearnTheClipsFile)
{
    IN_CHILD();
    freeze();
    ASSERT_EQ(qelPlayClipFromTo(1, "CLIP0002", 10, 200, 0), 0);
    tsJournalClear();
    EXPECT_EQ(qelUpdateStatus(1), 0);
    auto sent = sentRecords("qelint.dll", true);
    ASSERT_EQ(sent.size(), 2u);
    Orvex info = tsRecord(ctGetValue, 0x12000, gsClipInfo);
    CopyClipName(info.arbID, "CLIP0002");
    EXPECT_RECORD(info, sent[1]);

    EXPECT_EQ(qelGetState(1), ctPlay);
    EXPECT_EQ(qelGetSpeed(1), qelSpeedPlay);
    EXPECT_EQ(qelGetFlags(1) & cfSpeed, cfSpeed);
    EXPECT_EQ(qelGetPosition(1), 10);
    EXPECT_EQ(qelGetStart(1), 10);
    EXPECT_EQ(qelGetEnd(1), 200);
    EXPECT_EQ(qelGetLastMs(1), vsyncGetCurMs());
    char clip[qelClipNameSize];
    EXPECT_EQ(qelGetClipName(1, clip), 0);
    EXPECT_STREQ(clip, "CLIP0002");
    char file[qelFileNameSize];
    EXPECT_EQ(qelGetFileName(1, file), 0);
    EXPECT_STREQ(file, "C:\\Media\\Channel1\\CLIP0002.avi");
    EXPECT_EQ(qelGetClipName(1, nullptr), qelClipNameSize);
    EXPECT_EQ(qelGetFileName(1, nullptr), qelFileNameSize);
    EXPECT_EQ(sentRecords("qelint.dll", true).size(), 2u);   // all from the cache

    char tc[qelStateTextSize];
    EXPECT_EQ(qelGetCurTC(1, nullptr), qelStateTextSize);
    advance(5000);   // five seconds of play: 150 frames
    EXPECT_EQ(qelGetCurTC(1, tc), 0);
    EXPECT_STREQ(tc, "160");
}

TEST_F(Status, AnswersBeforeTheTableExists)
{
    IN_CHILD();
    ASSERT_EQ(qelReleaseChannels(), 0);
    tsJournalClear();
    char buf[qelFileNameSize];
    memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(qelUpdateStatus(0), -1);
    EXPECT_EQ(qelGetState(0), ctError);
    EXPECT_EQ(qelGetFlags(0), 0u);
    EXPECT_EQ(qelGetSpeed(0), 0);
    EXPECT_EQ(qelGetPosition(0), 0);
    EXPECT_EQ(qelGetStart(0), 0);
    EXPECT_EQ(qelGetEnd(0), 0);
    EXPECT_EQ(qelGetClipName(0, buf), 0);
    EXPECT_EQ(qelGetFileName(0, buf), 0);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(qelGetLastMs(0), 0u);
    EXPECT_EQ(qelSetClipMode(0, 1), 0);
    EXPECT_EQ(qelWaitForState(0, ctPlay, -1), -1);
    EXPECT_EQ(qelGetCurTC(0, buf), 0);
    EXPECT_STREQ(buf, "Off-Line");
    EXPECT_EQ(qelIsOpen(), 0);
    EXPECT_EQ(tsJournalRead().size(), 0u);

    // the state text resolves like a request: it builds the table, also
    // for the sync channel, which then names no row
    EXPECT_EQ(qelGetCurState((int32_t)qelChannelSync, buf), -1);
    EXPECT_EQ(qelIsOpen(), 1);
    EXPECT_EQ(qelGetCurState(0, buf), 0);
    EXPECT_STREQ(buf, "GetState");   // the row's first record, not refreshed
}

TEST_F(Status, AnswersForChannelsWithoutARow)
{
    IN_CHILD();
    char buf[qelFileNameSize];
    for (int32_t ch : {9, -1, (int32_t)qelChannelSync, 200}) {
        tsJournalClear();
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(qelUpdateStatus(ch), -1) << ch;
        EXPECT_EQ(qelGetState(ch), ctEject) << ch;
        EXPECT_EQ(qelGetFlags(ch), 0u) << ch;
        EXPECT_EQ(qelGetSpeed(ch), qelSpeedNotSet) << ch;
        EXPECT_EQ(qelGetPosition(ch), -1) << ch;
        EXPECT_EQ(qelGetStart(ch), -1) << ch;
        EXPECT_EQ(qelGetEnd(ch), -1) << ch;
        EXPECT_EQ(qelGetClipName(ch, buf), -1) << ch;
        EXPECT_EQ(qelGetFileName(ch, buf), -1) << ch;
        EXPECT_EQ(buf[0], 'x') << ch;
        EXPECT_EQ(qelGetLastMs(ch), 0xFFFFFFFFu) << ch;
        EXPECT_EQ(qelGetCurState(ch, buf), -1) << ch;
        EXPECT_EQ(qelGetCurTC(ch, buf), -1) << ch;
        EXPECT_STREQ(buf, "Off-Line") << ch;
        EXPECT_EQ(qelWaitForState(ch, ctPause, -1), -1) << ch;
        EXPECT_EQ(cmdCount(), 0u) << ch;
    }
}

TEST_F(Status, StateTexts)
{
    IN_CHILD();
    struct Case {
        std::function<int32_t()> action;
        const char *text;
    } cases[] = {
        {[] { return qelPlay(1); }, "Play"},
        {[] { return qelPlayAtSpeed(1, -65520, -1); }, "Rev Play"},
        {[] { return qelPlayAtSpeed(1, 32760, -1); }, "Shuttle 50%"},
        {[] { return qelPlayAtSpeed(1, -32760, -1); }, "Shuttle -50%"},
        {[] { return qelPlayAtSpeed(1, 100, -1); }, "Shuttle 0%"},
        {[] { return qelPlayAtSpeed(1, 5896800, -1); }, "FastForward"},
        {[] { return qelPlayAtSpeed(1, -5896800, -1); }, "FastRewind"},
        {[] { return qelFastForward(1); }, "Shuttle 1000%"},
        {[] { return qelFastRewind(1); }, "Shuttle -1000"},   // cut to the buffer
        {[] { return qelPause(1); }, "Pause"},
        {[] { return qelRecord(1); }, "Record"},
        {[] { return qelRecordStop(1, "TAKE0001", -1); }, "RecordStop"},
        {[] { return qelStop(1); }, "Stop"},
        {[] { return qelEject(1); }, "Eject"},
    };
    char text[qelStateTextSize + 4];
    for (auto &c : cases) {
        ASSERT_EQ(c.action(), 0) << c.text;
        ASSERT_EQ(qelUpdateStatus(1), 0) << c.text;
        memset(text, 'x', sizeof(text));
        EXPECT_EQ(qelGetCurState(1, text), 0);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text[qelStateTextSize], 'x');
    }
    EXPECT_EQ(qelGetCurState(1, nullptr), qelStateTextSize);
}

TEST_F(Status, WaitForStateSharesOneHundredPolls)
{
    IN_CHILD();
    ASSERT_EQ(qelSeek(1, 100), 0);
    DWORD t0 = GetTickCount();
    EXPECT_EQ(qelWaitForState(1, ctPause, 500), -1);   // paused, never at 500
    DWORD took = GetTickCount() - t0;
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, 3000u);
    EXPECT_EQ(qelWaitForState(1, ctPause, 100), 0);
    EXPECT_EQ(qelWaitForState(1, ctPlay, 100), -1);    // a state never reached
    ASSERT_EQ(qelPlayFromTo(1, 20, -1, 0, 0), 0);      // waits for Play itself
    EXPECT_EQ(qelGetState(1), ctPlay);
    EXPECT_EQ(qelWaitForState(1, ctPlay, 12345), 0);   // the position counts only for Pause
}

TEST_F(Status, SetClipModeSendsOnlyWhatChanges)
{
    IN_CHILD();
    EXPECT_EQ(qelSetClipMode(1, VTRMode), 0);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    Orvex get = tsRecord(ctGetValue, cfCmdAlt, gsClipMode);
    EXPECT_RECORD(get, sent[0]);

    tsJournalClear();
    EXPECT_EQ(qelSetClipMode(1, SingleMode), 0);
    sent = sentRecords();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_RECORD(get, sent[0]);
    Orvex set = tsRecord(ctSetValue, 0x10040, gsClipMode);
    set.dwPosition = SingleMode;
    EXPECT_RECORD(set, sent[1]);
    EXPECT_EQ(qelGetClipMode(1), SingleMode);
    EXPECT_EQ(qelSetClipMode(1, 7), -1);   // the recorder refuses a mode it lacks
}

TEST_F(Status, ClipInformation)
{
    IN_CHILD();
    char clip[qelClipNameSize] = "CLIP0003";
    uint32_t start = 1, end = 1, video = 9, audio = 9, info = 9;
    char file[qelFileNameSize + 8];
    memset(file, 'x', sizeof(file));
    EXPECT_EQ(qelGetClipInfo(2, clip, &start, &end, &video, &audio, &info, file), 0);
    EXPECT_STREQ(clip, "CLIP0003");
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 899u);
    EXPECT_EQ(video, 1u);
    EXPECT_EQ(audio, 0xFu);
    EXPECT_EQ(info, 1u);
    EXPECT_STREQ(file, "C:\\Media\\Channel2\\CLIP0003.avi");
    EXPECT_EQ(file[qelFileNameSize - 1], 0);       // a block of 260 bytes
    EXPECT_EQ(file[qelFileNameSize], 'x');         // and not one more
    EXPECT_EQ(qelGetClipInfo(2, clip, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    // a short id is padded; an unknown clip is refused and nothing written
    strcpy(clip, "NONE");
    start = 77;
    memset(file, 'x', sizeof(file));
    EXPECT_EQ(qelGetClipInfo(2, clip, &start, nullptr, nullptr, nullptr, nullptr, file), -1);
    EXPECT_STREQ(clip, "NONE");
    EXPECT_EQ(start, 77u);
    EXPECT_EQ(file[0], 'x');
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_STREQ(sent[2].arbID, "NONE    ");

    tsJournalClear();
    EXPECT_EQ(qelGetClipInfo(2, nullptr, &start, nullptr, nullptr, nullptr, nullptr, file), -2);
    EXPECT_EQ(qelGetClipInfo(11, clip, &start, nullptr, nullptr, nullptr, nullptr, file), 0);
    EXPECT_EQ(cmdCount(), 0u);
}

TEST_F(Status, LongFileNameIsCutToTheCallersBuffer)
{
    IN_CHILD();
    std::string name = "C:\\" + std::string(300, 'n') + ".avi";
    ASSERT_EQ(qelRecordStopFileName(1, "TAKE0009", name.c_str(), -1), 0);
    ASSERT_EQ(qelUpdateStatus(1), 0);
    char file[qelFileNameSize + 16];
    memset(file, 'x', sizeof(file));
    EXPECT_EQ(qelGetFileName(1, file), 0);
    EXPECT_EQ(strlen(file), (size_t)qelFileNameSize - 1);
    EXPECT_EQ(std::string(file), name.substr(0, qelFileNameSize - 1));
    EXPECT_EQ(file[qelFileNameSize], 'x');
}

TEST_F(Status, SpeedCountsOnlyWithItsFlag)
{
    IN_CHILD();
    ASSERT_EQ(qelPlayAtSpeed(1, 32760, -1), 0);
    ASSERT_EQ(qelUpdateStatus(1), 0);
    EXPECT_EQ(qelGetSpeed(1), 32760);
    ASSERT_EQ(qelPause(1), 0);
    ASSERT_EQ(qelUpdateStatus(1), 0);
    EXPECT_EQ(qelGetFlags(1) & cfSpeed, 0u);
    EXPECT_EQ(qelGetSpeed(1), qelSpeedPlay);   // the reply says 0, without cfSpeed
}
