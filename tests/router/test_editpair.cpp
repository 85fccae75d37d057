// The edit-recorder pairing through qelCmd: EditRecorder 3000 pairs play
// channel 0 (P) with record channel 1 (R). The journal shows what each
// channel received; the sync clock is frozen and moved by hand. The start
// also times channel 2 against no vertical-blank channel (DebugVCross 2,
// DebugVBlank -1).
#include "routertest.h"
#include "koutil.h"
#include "ksync.h"

namespace {

const int64_t P = 0, R = 1;

class EditEnv : public testing::Environment {
public:
    void SetUp() override
    {
        rtEnvironment();
        vqelLoadDefaultRegistry();
        rtConfig("EditRecorder", 3000);
        rtConfig("DebugVCross", 2);
        ASSERT_EQ(0, qelInit());
        ASSERT_EQ(0, qelStart());
        ASSERT_EQ(0, qelOpen(0));  // opens the pair
        ASSERT_EQ(2, qelOpen(2));
    }
    void TearDown() override
    {
        vsyncFreezeClock(0);
        vsyncSetClockOffset(0);
        qelQuit();
    }
};

testing::Environment *const g_env = testing::AddGlobalTestEnvironment(new EditEnv);

class EditPair : public testing::Test {
protected:
    void SetUp() override
    {
        vsyncFreezeClock(1);
        m_offset = vsyncGetClockOffset();
        // a known state: R in record-stop at 0, P paused at 100, the edit
        // state Pause and the last transition now
        send(ctRecord);
        send(ctStop);
        send(ctRecordStop);
        Orvex r = tsRecord(ctPause, cfPosition);
        r.dwPosition = 100;
        qelCmd(P, &r);
        tsJournalClear();
        tsClearLog();
    }
    void TearDown() override { tsSetModuleScript(""); }
    // Moves the frozen clock ms on from the start of the test.
    void at(int64_t ms) { vsyncSetClockOffset(m_offset + ms); }
    int32_t send(uint32_t cmd, uint32_t flags = 0, int64_t ch = P)
    {
        Orvex r = tsRecord(cmd, flags);
        return qelCmd(ch, &r);
    }
    // Every channel answers with a fixed result and leaves the record alone.
    void script() { tsSetModuleScript("qelint.dll Cmd:0 return 11\nqelint.dll Cmd:1 return 22\n"); }

    int64_t m_offset = 0;
};

const char *cmdName(uint32_t c)
{
    static const char *names[] = {"Stop",   "Pause",      "Play",     "Record",  "RecordStop", "Eject",   "Transfer",
                                  "Insert", "Blank",      "Delete",   "Trim",    "ChanSelect", "GetState", "SetState",
                                  "GetValue", "SetValue", "ValueSupport", "Error", "Terminate", "Abort"};
    return c < 20 ? names[c] : "?";
}

// "P:Play" per command the pair's channels received, in order.
std::vector<std::string> calls()
{
    std::vector<std::string> out;
    for (const auto &e : rtCmds("qelint.dll"))
        out.push_back(std::string(e.arg(0) == P ? "P:" : e.arg(0) == R ? "R:" : "?:") + cmdName(e.record.ctCmd));
    return out;
}

std::vector<JournalEntry> received()
{
    return rtCmds("qelint.dll");
}

using V = std::vector<std::string>;

TEST_F(EditPair, RecordFromThePlayPosition)
{
    Orvex r = tsRecord(ctRecord);
    EXPECT_EQ(0, qelCmd(R, &r));
    ASSERT_EQ((V{"P:GetState", "P:Play", "R:Record"}), calls());
    auto got = received();
    const Orvex &play = got[1].record;
    EXPECT_EQ(qelSpeedPlay, play.lSpeed);
    EXPECT_EQ(cfPosition | cfStart, play.cfFlags & (cfPosition | cfStart));
    EXPECT_EQ(100, play.dwPosition);
    EXPECT_EQ(100, play.dwStart);
    EXPECT_EQ(P, play.dwChannel);
    const Orvex &rec = got[2].record;
    EXPECT_EQ(cfStart, rec.cfFlags);
    EXPECT_EQ(100, rec.dwStart);
    EXPECT_EQ(R, rec.dwChannel);
}

TEST_F(EditPair, RecordWhilePlayingKeepsTheCallersStart)
{
    send(ctPlay);
    tsJournalClear();
    Orvex r = tsRecord(ctRecord, cfStart);
    r.dwStart = 50;
    qelCmd(P, &r);
    ASSERT_EQ((V{"P:GetState", "R:Record"}), calls());
    EXPECT_EQ(50, received()[1].record.dwStart);
}

TEST_F(EditPair, StopWhileRecording)
{
    send(ctRecord);
    at(1000);  // R has recorded 30 frames
    tsJournalClear();
    EXPECT_EQ(0, send(ctStop));
    ASSERT_EQ((V{"R:GetState", "P:Pause", "R:Stop"}), calls());
    const Orvex &pause = received()[1].record;
    EXPECT_EQ(cfPosition, pause.cfFlags & cfPosition);
    EXPECT_EQ(30, pause.dwPosition);

    // with a position of the caller's, P is left alone
    send(ctRecord);
    tsJournalClear();
    Orvex r = tsRecord(ctStop, cfPosition);
    r.dwPosition = 7;
    qelCmd(P, &r);
    EXPECT_EQ((V{"R:GetState", "R:Stop"}), calls());
}

TEST_F(EditPair, StopWhileIdleGoesToPlay)
{
    script();
    Orvex r = tsRecord(ctStop);
    EXPECT_EQ(11, qelCmd(R, &r));
    EXPECT_EQ((V{"R:GetState", "P:Stop"}), calls());
    EXPECT_EQ((uint32_t)ctStop, r.ctCmd);
}

TEST_F(EditPair, PauseWhileRecordingStopsRecordAtItsPosition)
{
    send(ctRecord);
    at(2000);
    tsJournalClear();
    send(ctPause);
    ASSERT_EQ((V{"R:GetState", "R:Stop", "P:Pause"}), calls());
    EXPECT_EQ(60, received()[1].record.dwPosition);
}

TEST_F(EditPair, PlayWhileRecordingStopsRecordAtThePlayPosition)
{
    send(ctRecord);   // P plays from 100
    at(1000);         // P at 130
    tsJournalClear();
    Orvex r = tsRecord(ctPlay, cfSpeed);
    r.lSpeed = 0;
    qelCmd(P, &r);
    ASSERT_EQ((V{"R:GetState", "P:GetState", "R:Stop", "P:Play"}), calls());
    const Orvex &stop = received()[2].record;
    EXPECT_EQ(cfPosition | cfStart, stop.cfFlags & (cfPosition | cfStart));
    EXPECT_EQ(130, stop.dwPosition);
    EXPECT_EQ(130, stop.dwStart);
}

TEST_F(EditPair, RecordStopWhenAlreadyInRecordStop)
{
    send(ctRecord);
    send(ctStop);
    tsJournalClear();
    send(ctRecordStop);
    EXPECT_EQ((V{"R:GetState", "R:RecordStop", "P:Pause"}), calls());
    tsJournalClear();
    EXPECT_EQ(0, send(ctRecordStop));
    EXPECT_EQ((V{"R:GetState", "P:Pause"}), calls());
}

TEST_F(EditPair, StatusMergeWhileRecording)
{
    send(ctRecord);
    at(1000);
    tsJournalClear();
    Orvex r = tsRecord(ctGetState);
    EXPECT_EQ(0, qelCmd(P, &r));
    EXPECT_EQ((V{"R:GetState", "P:GetState"}), calls());
    EXPECT_EQ((uint32_t)ctRecord, r.ctCmd);
    EXPECT_EQ(130, r.dwPosition);  // P's position
    EXPECT_EQ(P, r.dwChannel);
}

// The open and edit locks are made by the utility library, so they are
// entered through it as well.
TEST_F(EditPair, TheOpenAndEditLocksAreEnteredThroughTheUtilityLibrary)
{
    long before = 0, after = 0;
    koOSCallCounts(&before, nullptr);
    EXPECT_EQ(2, qelOpen(2)); // open already: the open lock alone
    koOSCallCounts(&after, nullptr);
    EXPECT_GE(after - before, 1);

    send(ctRecord);
    at(2000);
    koOSCallCounts(&before, nullptr);
    send(ctPause); // stopping the recording takes the edit lock
    koOSCallCounts(&after, nullptr);
    EXPECT_GE(after - before, 1);
}

TEST_F(EditPair, ConcurrentStatusQueriesEachGetTheirOwnMerge)
{
    // threads asking P's state while R records, and threads asking a value
    // of the pair: each status query and copy is a record of its own, so
    // no reply is another thread's, and no merge ever sees R out of record
    // and sets it up again
    send(ctRecord);
    at(1000);
    Orvex want = tsRecord(ctGetState);
    ASSERT_EQ(0, qelCmd(P, &want));
    ASSERT_EQ((uint32_t)ctRecord, want.ctCmd);
    tsClearLog();
    struct Worker {
        int64_t ch;
        Orvex ask, want;
        int failures;
    } workers[6];
    HANDLE threads[6];
    for (int i = 0; i < 6; i++) {
        // the others ask a value both channels get, P through a copy
        workers[i] = {P, tsRecord(ctGetState), want, 0};
        if (i >= 3) {
            workers[i].ask = tsRecord(ctGetValue, cfCmdAlt, 5000);
            workers[i].want = workers[i].ask;
            ASSERT_EQ(-1, qelCmd(P, &workers[i].want));
        }
        threads[i] = CreateThread(
            NULL, 0,
            [](void *arg) -> DWORD {
                Worker *w = (Worker *)arg;
                for (int n = 0; n < 150; n++) {
                    Orvex r = w->ask;
                    qelCmd(w->ch, &r);
                    if (r.ctCmd != w->want.ctCmd || r.dwChannel != w->want.dwChannel ||
                        r.dwPosition != w->want.dwPosition)
                        w->failures++;
                }
                return 0;
            },
            &workers[i], 0, NULL);
        ASSERT_NE(nullptr, threads[i]);
    }
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(6, threads, TRUE, 60000));
    for (int i = 0; i < 6; i++) {
        CloseHandle(threads[i]);
        EXPECT_EQ(0, workers[i].failures) << "thread " << i;
    }
    EXPECT_EQ(0, tsLogCount("Setting up edit record"));
}

TEST_F(EditPair, StatusMergeAnswersTheEditState)
{
    // in record-stop with P paused, the edit state is the answer
    send(ctRecordStop);
    Orvex r = tsRecord(ctGetState);
    qelCmd(P, &r);
    EXPECT_EQ((uint32_t)ctRecordStop, r.ctCmd);
    EXPECT_EQ(100, r.dwPosition);
    // after a pause the channel's own state stands
    send(ctPause);
    r = tsRecord(ctGetState);
    qelCmd(P, &r);
    EXPECT_EQ((uint32_t)ctPause, r.ctCmd);
}

TEST_F(EditPair, RecordStopSetUpTiming)
{
    script();   // R never reports Record or RecordStop
    send(ctRecord);   // a transition: the set-up waits 4 s
    const V idle = {"R:GetState", "R:GetState", "P:GetState"};
    const V setUp = {"R:GetState", "R:GetState", "R:RecordStop", "P:GetState"};
    struct {
        int64_t ms;
        V want;
    } steps[] = {{3000, idle}, {3999, idle}, {4000, setUp}, {5999, idle}, {6000, setUp}, {7000, idle}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        tsJournalClear();
        tsClearLog();
        send(ctGetState);
        EXPECT_EQ(s.want, calls());
        EXPECT_EQ(s.want == setUp ? 1 : 0, tsLogCount("\nSetting up edit record Record-Stop mode "));
        if (s.want == setUp) {
            const Orvex &rs = received()[2].record;
            EXPECT_EQ(0u, rs.cfFlags);
            EXPECT_EQ(0, rs.arbID[0]);
            EXPECT_EQ(0xFFFFFFFFu, rs.dwCmdAlt);
            EXPECT_EQ(R, rs.dwChannel);
        }
    }
}

TEST_F(EditPair, CommandsByCode)
{
    script();
    struct {
        uint32_t cmd;
        uint32_t flags;
        int32_t result;
        V want;
    } cases[] = {
        {ctEject, 0, 11, {"P:Eject"}},
        {ctInsert, 0, 11, {"P:Insert"}},
        {ctBlank, 0, 11, {"P:Blank"}},
        {ctDelete, 0, 11, {"P:Delete"}},
        {ctTrim, 0, 11, {"P:Trim"}},
        {ctSetState, 0, 11, {"P:SetState"}},
        {ctTransfer, cfToTape, 11, {"P:Transfer"}},
        {ctTransfer, 0, 22, {"R:Transfer"}},
        {ctChanSelect, 0, 11, {"P:ChanSelect", "R:ChanSelect"}},
        {20, 0, -1, {}},
        {ctSwitchClip, 0, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(cmdName(c.cmd));
        tsJournalClear();
        EXPECT_EQ(c.result, send(c.cmd, c.flags));
        EXPECT_EQ(c.want, calls());
    }
    for (uint32_t cmd : {(uint32_t)ctError, (uint32_t)ctTerminate, (uint32_t)ctAbort}) {
        SCOPED_TRACE(cmdName(cmd));
        tsJournalClear();
        Orvex r = tsRecord(cmd);
        EXPECT_EQ(-1, qelCmd(P, &r));
        ASSERT_EQ((V{std::string("P:") + cmdName(cmd), std::string("R:") + cmdName(cmd)}), calls());
        auto got = received();
        EXPECT_EQ(R, got[0].record.dwChannel);  // sent to P still addressed to R
        EXPECT_EQ(11, got[1].record.dwPosition);
    }
}

TEST_F(EditPair, ChanSelectWhileRecording)
{
    script();
    send(ctRecord);
    tsJournalClear();
    EXPECT_EQ(11, send(ctChanSelect));
    EXPECT_EQ((V{"R:ChanSelect", "P:ChanSelect", "R:ChanSelect"}), calls());
    EXPECT_EQ(1, tsLogCount("STATUS(qelLOAD): EditOff"));
}

TEST_F(EditPair, ValuesByCode)
{
    script();
    struct {
        uint32_t cmd;
        uint32_t code;
        int32_t result;
        V want;
    } cases[] = {
        {ctSetValue, 8, -1, {"R:SetValue", "P:SetValue"}},
        {ctGetValue, 8, -1, {"P:GetValue"}},
        {ctValueSupport, 19, -1, {"P:ValueSupport"}},
        {ctSetValue, 95, 11, {"P:SetValue", "R:SetValue"}},
        {ctSetValue, gsLastChangeMs, 11, {"P:SetValue", "R:SetValue"}},
        {ctGetValue, 95, 11, {"P:GetValue"}},
        {ctGetValue, 210, 11, {"P:GetValue"}},
        {ctSetValue, 100, 22, {"R:SetValue"}},
        {ctGetValue, 220, 22, {"R:GetValue"}},
        {ctGetValue, 903, -1, {"R:GetValue"}},
        {ctSetValue, 5000, -1, {"P:SetValue", "R:SetValue"}},
        {ctGetValue, 5000, -1, {"P:GetValue", "R:GetValue"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(cmdName(c.cmd)) + " " + std::to_string(c.code));
        tsJournalClear();
        Orvex r = tsRecord(c.cmd, cfCmdAlt | cfPosition, c.code);
        r.dwPosition = 5;
        EXPECT_EQ(c.result, qelCmd(P, &r));
        EXPECT_EQ(c.want, calls());
        if (c.code >= 1 && c.code <= 20) {
            EXPECT_EQ(11, r.dwPosition);  // P's result
        }
        if (c.code == 95 && c.cmd == ctSetValue) {
            EXPECT_EQ(R, received()[0].record.dwChannel);  // the copy to P names R
        }
    }

    // the audio peaks follow what the pair is doing
    send(ctStop);
    tsJournalClear();
    Orvex r = tsRecord(ctGetValue, cfCmdAlt, 214);
    EXPECT_EQ(22, qelCmd(P, &r));
    send(ctPause);
    tsJournalClear();
    r = tsRecord(ctGetValue, cfCmdAlt, 214);
    EXPECT_EQ(11, qelCmd(P, &r));
}

TEST_F(EditPair, ClipModeSetsBothChannelsToClipMode)
{
    script();
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, gsClipMode);
    r.dwPosition = 0;
    EXPECT_EQ(22, qelCmd(P, &r));
    ASSERT_EQ((V{"P:SetValue", "R:SetValue"}), calls());
    auto got = received();
    EXPECT_EQ(1, got[0].record.dwPosition);
    EXPECT_EQ(R, got[0].record.dwChannel);
    EXPECT_EQ(1, got[1].record.dwPosition);

    tsJournalClear();
    r = tsRecord(ctGetValue, cfCmdAlt, gsClipMode);
    EXPECT_EQ(22, qelCmd(P, &r));
    ASSERT_EQ((V{"R:GetValue"}), calls());
    EXPECT_EQ(1, received()[0].record.dwPosition);
}

TEST_F(EditPair, NoVBlankTimingForChannelMinusOne)
{
    // -1 is "off": the metabase's own channel -1 is not the timed channel
    Orvex r = tsRecord(ctGetState);
    r.dwCmdAlt = 9;  // 10 ms after the initial last status time
    EXPECT_EQ(qelErrChannelRange, qelCmd(-1, &r));
    EXPECT_EQ(0, tsLogCount("ioff"));
}

TEST_F(EditPair, OtherChannelsAreNotPaired)
{
    send(ctPlay, 0, 2);
    EXPECT_EQ((V{"?:Play"}), calls());
}

} // namespace
