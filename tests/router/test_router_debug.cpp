// The router's debug dumps and vertical-blank timing logs, and the serial
// control value without the serial-control module: a start with
// DebugChannels 0x10000004, DebugVBlank 0, DebugVCross 1 and IgnoreCtl 1.
#include "routertest.h"
#include "ksync.h"

namespace {

class DebugEnv : public testing::Environment {
public:
    void SetUp() override
    {
        rtEnvironment();
        vqelLoadDefaultRegistry();
        rtConfig("DebugChannels", 0x10000004u);
        rtConfig("DebugVBlank", 0);
        rtConfig("DebugVCross", 1);
        rtConfig("IgnoreCtl", 1);
        ASSERT_EQ(0, qelInit());
        ASSERT_EQ(0, qelStart());
        for (int ch = 0; ch < 4; ch++)
            ASSERT_EQ(ch, qelOpen(ch));
        ASSERT_EQ(qelChannelSync, qelOpen(qelChannelSync));
    }
    void TearDown() override
    {
        vsyncFreezeClock(0);
        vsyncSetClockOffset(0);
        qelQuit();
    }
};

testing::Environment *const g_env = testing::AddGlobalTestEnvironment(new DebugEnv);

class RouterDebug : public testing::Test {
protected:
    void SetUp() override
    {
        tsJournalClear();
        tsClearLog();
    }
};

std::string posText(int32_t pos)
{
    return "pos=" + std::to_string(pos) + " ";
}

TEST_F(RouterDebug, DumpsByChannelMaskAndCommand)
{
    struct {
        int64_t ch;
        uint32_t cmd;
        int32_t pos;
        bool dumped;
    } cases[] = {
        {2, ctStop, 1101, true},        // 0x10000004 >> 2 != 0
        {3, ctPlay, 1102, true},        // bit 28 still there
        {29, ctStop, 1103, false},      // nothing left after the shift
        {2, ctChanSelect, 1104, true},
        {2, ctGetValue, 1105, false},   // values only with bit 29
        {2, ctSetValue, 1106, false},
        {2, ctError, 1107, true},
        {2, ctTerminate, 1108, true},
        {2, ctAbort, 1109, true},
        {2, ctSwitchClip, 1110, false},
        {qelChannelSync, ctStop, 1111, false},  // the sync bypass comes first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        Orvex r = tsRecord(c.cmd);
        r.dwPosition = c.pos;
        qelCmd(c.ch, &r);
        EXPECT_EQ(c.dumped ? 1 : 0, tsLogCount(posText(c.pos)));
    }

    Orvex r = tsRecord(ctGetState);
    r.dwChannel = 77;
    qelCmd(2, &r);
    EXPECT_EQ(1, tsLogCount("QEL::GetState (77)"));
    r = tsRecord(ctSetState);
    r.dwChannel = 78;
    qelCmd(2, &r);
    EXPECT_EQ(1, tsLogCount("QEL::SetState (78)"));
}

// Masks other than this executable's: each its own start, in a process of
// its own. Bit 29 adds the value commands; -1 dumps nothing at all.
TEST_F(RouterDebug, ValueDumpsWithBit29AndNoneForMinusOne)
{
    if (!tsRunTestInChild())
        return;
    struct {
        uint32_t mask;
        bool dumped;
    } masks[] = {{0x20000004u, true}, {0xFFFFFFFFu, false}};
    int32_t pos = 1200;
    for (const auto &m : masks) {
        SCOPED_TRACE(m.mask);
        qelQuit();
        rtConfig("DebugChannels", m.mask);
        ASSERT_EQ(0, qelInit());
        ASSERT_EQ(0, qelStart());
        ASSERT_EQ(2, qelOpen(2));
        tsClearLog();
        for (uint32_t cmd : {ctGetValue, ctSetValue, ctValueSupport, ctStop}) {
            Orvex r = tsRecord(cmd);
            r.dwPosition = ++pos;
            qelCmd(2, &r);
            EXPECT_EQ(m.dumped ? 1 : 0, tsLogCount(posText(pos))) << cmd;
        }
    }
}

// A GetState of channel ch whose status time is the frozen clock's reading.
uint32_t stateAt(int64_t ch)
{
    Orvex r = tsRecord(ctGetState);
    EXPECT_EQ(0, qelCmd(ch, &r));
    return r.dwCmdAlt;
}

TEST_F(RouterDebug, TimingLogsWithExactNumbers)
{
    vsyncFreezeClock(1);
    const int64_t offset = vsyncGetClockOffset();
    int64_t shift = 0;
    auto at = [&](int64_t ms) { vsyncSetClockOffset(offset + shift + ms); };
    // two status times 10 ms apart: a report that empties the count,
    // whatever came before
    const uint32_t t0 = stateAt(0);
    tsClearLog();
    at(10);
    ASSERT_EQ(t0 + 10, stateAt(0));
    EXPECT_EQ(1, tsLogCount("=10 "));
    tsClearLog();
    const uint32_t base = t0 + 10;
    shift = 10;

    at(33);
    stateAt(0);   // m = 0: counted, no report
    at(33 + 10);
    stateAt(0);   // m = 10: early
    EXPECT_EQ(1, tsLogCount("\nioffE(good=2)=10 ")) << tsLogText();
    at(33 + 10 + 20);
    stateAt(0);   // m = 20: late, reported as -13
    EXPECT_EQ(1, tsLogCount("\nioffL(good=1)=-13 ")) << tsLogText();
    at(33 + 10 + 20 + 33);
    stateAt(0);   // m = 0, count 1

    // the cross channel plays at normal speed
    Orvex play = tsRecord(ctPlay);
    ASSERT_EQ(0, qelCmd(1, &play));
    int32_t last = (int32_t)(base + 33 + 10 + 20 + 33);
    at(33 + 10 + 20 + 33 + 5);
    stateAt(1);
    EXPECT_EQ(1, tsLogCount("\nvBlkOffE(good=1,gioff=1)=5 int(" + std::to_string(last) + ")")) << tsLogText();
    at(33 + 10 + 20 + 33 + 25);
    stateAt(1);
    EXPECT_EQ(1, tsLogCount("\nvBlkOffL(good=1,gioff=1)=-8 ")) << tsLogText();
    at(33 + 10 + 20 + 33 + 33);
    stateAt(1);   // m = 0: counted only
    at(33 + 10 + 20 + 33 + 33 + 4);
    stateAt(1);
    EXPECT_EQ(1, tsLogCount("\nvBlkOffE(good=2,gioff=1)=4 ")) << tsLogText();

    // a stopped cross channel is not timed
    Orvex stop = tsRecord(ctStop);
    qelCmd(1, &stop);
    tsClearLog();
    at(33 + 10 + 20 + 33 + 40);
    stateAt(1);
    EXPECT_EQ(0, tsLogCount("vBlkOff"));
    // other channels are not timed at all
    at(33 + 10 + 20 + 33 + 50);
    stateAt(2);
    EXPECT_EQ(0, tsLogCount("ioff"));
    vsyncFreezeClock(0);
}

TEST_F(RouterDebug, SerialControlWithoutTheModule)
{
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, 1016);
    r.dwPosition = 5;
    EXPECT_EQ(-1, qelCmd(3, &r));
    EXPECT_EQ(-1, r.dwPosition);
    EXPECT_EQ(0u, tsJournalFind("", "Cmd").size());
}

} // namespace
