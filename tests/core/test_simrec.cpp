// The sync clock and the simulated recorder, called directly through the
// module's entry points in this process with the clock under test control.
#include "corefixture.h"
#include "ksync.h"
#include "records.h"
#include <string.h>
#include <set>
#include <thread>

// Drives a simulated recorder inside the test process and checks the states, positions and values
// it reports. The fixture loads the module, freezes the sync clock at offset zero, initialises the
// module and opens channel 0. Tests then send records through the command entry and move time by
// raising the offset, so expected positions are exact. The clock is shared by the whole process,
// so tear-down puts it back. Two tests run child processes instead, to check shared journal
// writing and the clock offset taken from the environment.
#define SIM_FPS_TEST 30   // frames per second of the simulated recorder

namespace {

typedef int32_t (*InitFn)(void);
typedef int64_t (*OpenFn)(int32_t);
typedef int32_t (*CmdFn)(int64_t, Orvex *);
typedef int32_t (*CloseFn)(int64_t);

struct Module {
    HMODULE lib = NULL;
    InitFn init = nullptr;
    OpenFn open = nullptr;
    CmdFn cmd = nullptr;
    CloseFn close = nullptr;
};

// qelext.dll with the prefix ext: a module no other test loads in process.
Module loadExt()
{
    Module m;
    // The altered search path makes Windows look for the module's own dependencies in the module's
    // folder instead of the test program's.
    m.lib = LoadLibraryExA((tsBinDir() + "qelext.dll").c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m.lib)
        return m;
    // A missing export leaves its pointer null, which SetUp catches before any call is made.
    m.init = (InitFn)(void *)GetProcAddress(m.lib, "extInit");
    m.open = (OpenFn)(void *)GetProcAddress(m.lib, "extOpen");
    m.cmd = (CmdFn)(void *)GetProcAddress(m.lib, "extCmd");
    m.close = (CloseFn)(void *)GetProcAddress(m.lib, "extClose");
    return m;
}

class SimRec : public CoreTest {
protected:
    Module m;
    void SetUp() override
    {
        CoreTest::SetUp();
        SetEnvironmentVariableA("QEL_JOURNAL", NULL);
        // Four channels are what lets open(3) succeed and open(4) fail in the handle test.
        SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", "4");
        m = loadExt();
        ASSERT_TRUE(m.lib && m.init && m.open && m.cmd && m.close);
        // The clock is set and frozen before init, so the module sees controlled time from its
        // first call.
        vsyncSetClockOffset(0);
        vsyncFreezeClock(1);
        ASSERT_EQ(m.init(), 0);
        ASSERT_EQ(m.open(0), 0);
    }
    void TearDown() override
    {
        vsyncFreezeClock(0);
        vsyncSetClockOffset(0);
        // TearDown runs even when an assertion in SetUp failed, so the library may not have been
        // loaded.
        if (m.lib)
            FreeLibrary(m.lib);
        CoreTest::TearDown();
    }
    // Adds to the offset already set, so advance(1000) followed by advance(500) puts the frozen
    // clock 1500 ms ahead.
    void advance(int64_t ms) { vsyncSetClockOffset(vsyncGetClockOffset() + ms); }
    // Position and speed are always filled in, but count only when their flag is set: a plain
    // send(ctPlay) carries position -1 and still plays on from where the channel stands.
    int32_t send(uint32_t command, uint32_t flags = 0, int32_t position = -1, int32_t speed = qelSpeedNotSet)
    {
        Orvex r;
        InitCmdRecord(&r, command);
        r.cfFlags = flags;
        r.dwPosition = position;
        r.lSpeed = speed;
        return m.cmd(0, &r);
    }
    Orvex state()
    {
        Orvex r;
        InitCmdRecord(&r, ctGetState);
        // EXPECT is needed here because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(m.cmd(0, &r), 0);
        return r;
    }
};

} // namespace

TEST(SyncClock, OffsetFreezeAndWrap)
{
    uint32_t a = vsyncGetCurMs();
    uint32_t tick = (uint32_t)GetTickCount64();
    // Unsigned subtraction gives the elapsed time even if the tick count wraps between the two
    // reads.
    EXPECT_LT((uint32_t)(tick - a), 1000u);
    vsyncFreezeClock(1);
    uint32_t f = vsyncGetCurMs();
    Sleep(30);
    EXPECT_EQ(vsyncGetCurMs(), f);
    vsyncSetClockOffset(250);
    EXPECT_EQ(vsyncGetCurMs(), f + 250);
    // The clock is unsigned and wraps.
    vsyncSetClockOffset((int64_t)0x100000000ll - f + 5);
    // The offset brings the sum to 2^32 + 5. With f = 1000 it is 4294966301, the sum is
    // 4294967301, and its low 32 bits are 5.
    EXPECT_EQ(vsyncGetCurMs(), 5u);
    vsyncSetClockOffset(0);
    vsyncFreezeClock(0);
    // A thawed clock may still show the same millisecond, so wait for it to move before comparing.
    tsWaitFor(2000, [&] { return vsyncGetCurMs() != f; });
    EXPECT_NE(vsyncGetCurMs(), f);
}

TEST_F(SimRec, TransportAndPosition)
{
    Orvex s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctStop);
    EXPECT_EQ(s.dwCmdAlt, vsyncGetCurMs());
    // a stopped channel reports no valid speed
    EXPECT_EQ(s.cfFlags & (cfSpeed | cfPosition), cfPosition);

    EXPECT_EQ(send(ctPause, cfPosition, 100), 0);
    s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctPause);
    EXPECT_EQ(s.dwPosition, 100);

    EXPECT_EQ(send(ctPlay), 0);
    advance(1000);
    s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctPlay);
    EXPECT_EQ(s.lSpeed, qelSpeedPlay);
    // 1000 ms at 30 frames per second adds 30 frames, giving 130.
    EXPECT_EQ(s.dwPosition, 100 + SIM_FPS_TEST);
    EXPECT_EQ(s.dwCmdAlt, vsyncGetCurMs());

    EXPECT_EQ(send(ctPlay, cfSpeed, -1, 2 * qelSpeedPlay), 0);
    advance(1000);
    // The new speed applies from the current position: 130 plus 60 frames at double speed is 190.
    EXPECT_EQ(state().dwPosition, 100 + 3 * SIM_FPS_TEST);

    EXPECT_EQ(send(ctPlay, cfSpeed, -1, -qelSpeedPlay), 0);
    advance(500);
    // Half a second in reverse takes off 15 frames, from 190 to 175.
    EXPECT_EQ(state().dwPosition, 100 + 3 * SIM_FPS_TEST - SIM_FPS_TEST / 2);

    EXPECT_EQ(send(ctStop), 0);
    int32_t stopped = state().dwPosition;
    advance(1000);
    s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctStop);
    EXPECT_EQ(s.dwPosition, stopped);

    // Seek relative to where it stands.
    EXPECT_EQ(send(ctPause, cfPosition | cfPositionRel, -15), 0);
    // The relative flag makes -15 a distance rather than a target: 175 - 15 = 160.
    EXPECT_EQ(state().dwPosition, stopped - 15);
}

TEST_F(SimRec, PlayFromToRestsAtTheOutPoint)
{
    Orvex r;
    InitCmdRecord(&r, ctPlay);
    // Both limits need their flags. Frames 10 to 40 last one second, so 500 ms reaches frame 25,
    // while the later 5000 ms would run far past the end and must be held at 40 in pause.
    r.cfFlags = cfStart | cfEnd;
    r.dwStart = 10;
    r.dwEnd = 40;
    ASSERT_EQ(m.cmd(0, &r), 0);
    advance(500);
    Orvex s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctPlay);
    EXPECT_EQ(s.dwPosition, 10 + SIM_FPS_TEST / 2);
    EXPECT_EQ(s.dwStart, 10);
    EXPECT_EQ(s.dwEnd, 40);
    advance(5000);
    s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctPause);
    EXPECT_EQ(s.dwPosition, 40);
}

TEST_F(SimRec, RecordClipFileEject)
{
    Orvex r;
    InitCmdRecord(&r, ctRecordStop);
    r.cfFlags = cfClipID | cfEnd;
    CopyClipName(r.arbID, "NEWS1");
    strcpy(r.szFileName, "C:\\Media\\news1.mov");
    r.dwEnd = 900;
    ASSERT_EQ(m.cmd(0, &r), 0);
    Orvex s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctRecordStop);
    // Clip names are padded with spaces to eight characters, so an ejected channel reports eight
    // spaces rather than an empty string.
    EXPECT_STREQ(s.arbID, "NEWS1   ");
    EXPECT_STREQ(s.szFileName, "C:\\Media\\news1.mov");
    EXPECT_EQ(s.dwEnd, 900);

    ASSERT_EQ(send(ctRecord), 0);
    advance(2000);
    s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctRecord);
    // Recording counts from 0, so 2000 ms gives 60 frames.
    EXPECT_EQ(s.dwPosition, 2 * SIM_FPS_TEST);

    ASSERT_EQ(send(ctEject), 0);
    s = state();
    EXPECT_EQ(s.ctCmd, (uint32_t)ctEject);
    EXPECT_STREQ(s.arbID, "        ");
    EXPECT_EQ(s.dwPosition, 0);
}

TEST_F(SimRec, Values)
{
    Orvex r;
    InitCmdRecord(&r, ctGetValue);
    r.cfFlags = cfCmdAlt;
    r.dwCmdAlt = gsTcType;
    ASSERT_EQ(m.cmd(0, &r), 0);
    // The answer comes back in the record that was sent, which is why it is initialised again
    // before the next command.
    EXPECT_EQ(r.dwPosition, tctNDF);

    InitCmdRecord(&r, ctSetValue);
    r.cfFlags = cfCmdAlt | cfPosition;
    r.dwCmdAlt = gsTcType;
    r.dwPosition = tctPAL;
    ASSERT_EQ(m.cmd(0, &r), 0);
    InitCmdRecord(&r, ctGetValue);
    r.dwCmdAlt = gsTcType;
    m.cmd(0, &r);
    EXPECT_EQ(r.dwPosition, tctPAL);

    InitCmdRecord(&r, ctGetValue);
    r.dwCmdAlt = gsRecordDir;
    ASSERT_EQ(m.cmd(0, &r), 0);
    EXPECT_EQ(tsText(r), "C:\\Media\\Channel0\\");

    InitCmdRecord(&r, ctValueSupport);
    r.dwCmdAlt = gsRecordDir;
    m.cmd(0, &r);
    // The support query answers 1 for a known value and 0 for an unknown one, in dwPosition.
    EXPECT_EQ(r.dwPosition, 1);
    r.dwCmdAlt = 123456;
    m.cmd(0, &r);
    EXPECT_EQ(r.dwPosition, 0);
}

TEST_F(SimRec, HandlesOutsideTheServedChannels)
{
    Orvex r;
    InitCmdRecord(&r, ctGetState);
    EXPECT_EQ(m.cmd(1, &r), -1);   // not opened
    EXPECT_EQ(m.open(4), -1);      // four channels
    EXPECT_EQ(m.open(3), 3);
    EXPECT_EQ(m.cmd(3, &r), 0);
    EXPECT_EQ(m.close(3), 0);
    EXPECT_EQ(m.cmd(3, &r), -1);
    EXPECT_EQ(m.cmd(-1, &r), -1);
}

TEST_F(SimRec, ConcurrentCommandsAndJournal)
{
    // SetUp removed the journal variable, so recording starts here, and only commands sent from
    // now on are counted.
    tsJournalStart();
    for (int c = 1; c < 4; c++)
        ASSERT_EQ(m.open(c), c);
    const int threads = 8, each = 60;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        // t is captured by value because the loop goes on changing it. The rest can be held by
        // reference since the threads are joined before the test returns.
        pool.emplace_back([&, t] {
            for (int i = 0; i < each; i++) {
                Orvex r;
                InitCmdRecord(&r, i % 3 == 0 ? ctPlay : i % 3 == 1 ? ctGetState : ctPause);
                // The position tags each command with its sender. Thread 5 sends 5007 as its
                // eighth command on channel 5 % 4 = 1, and 5007 / 1000 % 4 gives 1 again, so a
                // record mixed with another thread's would show.
                r.dwPosition = t * 1000 + i;
                m.cmd(t % 4, &r);
            }
        });
    }
    for (auto &th : pool)
        th.join();
    auto cmds = tsJournalFind("qelext.dll", "Cmd");
    ASSERT_EQ(cmds.size(), (size_t)(threads * each));
    for (const auto &e : cmds) {
        ASSERT_TRUE(e.hasRecord);
        EXPECT_EQ(e.record.dwMagic, ORVEX_MAGIC);
        EXPECT_EQ(e.arg(0), (e.record.dwPosition / 1000) % 4);
    }
}

// Two processes appending at once: every line whole.
TEST_F(SimRec, JournalAcrossProcesses)
{
    tsJournalStart();
    std::string steps = "init start open:0";
    for (int i = 0; i < 40; i++)
        steps += " cmd:0:12";
    steps += " quit";
    // Both processes are started before either is finished, so that their journal writes can
    // overlap.
    void *a = startCore(tsBinDir(), steps);
    void *b = startCore(tsBinDir(), steps);
    EXPECT_EQ(finishCore(a), 0);
    EXPECT_EQ(finishCore(b), 0);
    auto cmds = tsJournalFind("qelint.dll", "Cmd");
    ASSERT_EQ(cmds.size(), 80u);
    std::set<uint32_t> pids;
    for (const auto &e : cmds) {
        EXPECT_TRUE(e.hasRecord);
        pids.insert(e.pid);
    }
    EXPECT_EQ(pids.size(), 2u);
}

// A child process takes its clock offset from the environment; the status
// time the simulated recorder stamps follows it.
TEST_F(CoreTest, ClockOffsetFromEnvironment)
{
    // 3000000000 does not fit a signed 32-bit number, so the offset must be read at a wider size.
    // The child inherits the variable, which is removed after the run to keep it from later tests.
    SetEnvironmentVariableA("KSYNC_CLOCK_OFFSET_MS", "3000000000");
    std::string out = run("init start open:0 cmd:0:12 quit");
    SetEnvironmentVariableA("KSYNC_CLOCK_OFFSET_MS", NULL);
    size_t p = out.find(" alt=");
    ASSERT_NE(p, std::string::npos) << out;
    // The 5 steps over the characters of " alt=".
    uint32_t stamp = (uint32_t)strtoul(out.c_str() + p + 5, NULL, 10);
    uint32_t expected = (uint32_t)(GetTickCount64() + 3000000000ull);
    // The expected time is taken after the run, so the unsigned difference is the age of the
    // stamp, and it stays right if the 32-bit clock wrapped in between.
    EXPECT_LT((uint32_t)(expected - stamp), 30000u) << out;
}
