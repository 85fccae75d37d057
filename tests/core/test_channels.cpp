// Channel slots: opens by range with the sub-channel rule and the handle
// check, the sync channel, the edit pair on channel 0, configure and close.
#include "corefixture.h"

class Channels : public CoreTest {};

static const long long kRange = (int32_t)0xE8031001;

TEST_F(Channels, OpensByRangeWithSubChannel)
{
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", "8");
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELNET2", "16");
    std::string out = run("init start open:3 open:70 open:200 open:135 open:90 open:4 open:300 cmd:70:12 cmd:200:12 quit");
    EXPECT_EQ(outValue(out, "open 3 "), 3) << out;
    EXPECT_EQ(outValue(out, "open 70 "), 70);
    EXPECT_EQ(outValue(out, "open 200 "), 200);
    EXPECT_EQ(outValue(out, "open 135 "), 135);
    EXPECT_EQ(outValue(out, "open 90 "), -1);    // sub-channel 26 is not served
    EXPECT_EQ(outValue(out, "open 4 "), -1);     // four internal channels
    EXPECT_EQ(outValue(out, "open 300 "), -1);
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelext.dll", "Open")),
              (std::vector<std::string>{"qelext.dll Open 6", "qelext.dll Open 26"}));
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelnet2.dll", "Open")),
              (std::vector<std::string>{"qelnet2.dll Open 8", "qelnet2.dll Open 7"}));
    EXPECT_EQ(tsLogCount("Opened(3 done Direct)"), 1);
    EXPECT_EQ(tsLogCount("Opened(70 Ext)"), 1);
    EXPECT_EQ(tsLogCount("Opened(200 Net)"), 1);
    EXPECT_EQ(tsLogCount("Opening channel 300 "), 1);
    // Commands reach the module with the handle it gave.
    auto ext = tsJournalFind("qelext.dll", "Cmd");
    ASSERT_EQ(ext.size(), 1u);
    EXPECT_EQ(ext[0].arg(0), 6);
    EXPECT_EQ(ext[0].record.dwChannel, 70);
    auto net = tsJournalFind("qelnet2.dll", "Cmd");
    ASSERT_EQ(net.size(), 1u);
    EXPECT_EQ(net[0].arg(0), 8);
    EXPECT_EQ(net[0].record.dwChannel, 200);
}

TEST_F(Channels, AlreadyOpenCallsNoModule)
{
    std::string out = run("init start open:1 open:1 quit");
    EXPECT_EQ(outValue(out, "open 1 "), 1) << out;
    EXPECT_EQ(tsJournalFind("qelint.dll", "Open").size(), 1u);
}

TEST_F(Channels, WrongHandleFailsAndFreesTheSlot)
{
    tsSetModuleScript("qelint.dll Open:2 return 3\nqelint.dll Open:1 throw\n");
    std::string out = run("init start open:2 cmd:2:12 open:1 quit");
    EXPECT_EQ(outValue(out, "open 2 "), -1) << out;
    EXPECT_TRUE(contains(out, "cmd 2 -1 ")) << out;
    EXPECT_TRUE(tsJournalFind("qelint.dll", "Cmd").empty());
    EXPECT_EQ(outValue(out, "open 1 "), -1);
    EXPECT_EQ(tsLogCount("CAUTION(qelLOAD): qelOpen:Exp \n"), 1);

    // With the new-feature module loaded the open is tried there next.
    storeSet("QEL\\Config", "IgnoreNewFeature", 0);
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELNEWFEATURE", "4");
    tsJournalClear();
    out = run("init start open:2 cmd:2:12 quit");
    EXPECT_EQ(outValue(out, "open 2 "), 2) << out;
    EXPECT_EQ(tsJournalFind("qelnewfeature.dll", "Cmd").size(), 1u);
    EXPECT_EQ(tsLogCount("Opened(2 done NewFeature)"), 1);
}

TEST_F(Channels, ExternalWrongHandle)
{
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", "8");
    tsSetModuleScript("qelext.dll Open:6 return 70\n");
    std::string out = run("init start open:70 cmd:70:12 quit");
    EXPECT_EQ(outValue(out, "open 70 "), -1) << out;
    EXPECT_TRUE(contains(out, "cmd 70 -1 ")) << out;
}

TEST_F(Channels, SyncChannelGetsChannelZerosTimecodeType)
{
    std::string out = run("init start open:0x10000 open:0 open:0x10001 cmd:0x10001:12 quit");
    EXPECT_EQ(outValue(out, "open 65536 "), 0x10000) << out;
    EXPECT_EQ(outValue(out, "open 65537 "), 0x10001);
    auto ks = tsJournalFind("ksync.dll", "Cmd");
    // 0x10000 opened before channel 0: no copy. 0x10001 after: one copy, then
    // the routed GetState.
    ASSERT_EQ(ks.size(), 2u);
    EXPECT_EQ(ks[0].arg(0), 0x10001);
    EXPECT_EQ(ks[0].record.ctCmd, (uint32_t)ctSetValue);
    EXPECT_EQ(ks[0].record.dwCmdAlt, (uint32_t)gsTcType);
    EXPECT_EQ(ks[0].record.cfFlags, 0x10040u);
    EXPECT_EQ(ks[0].record.dwPosition, tctNDF);   // the simulated channel's type
    EXPECT_EQ(ks[1].record.ctCmd, (uint32_t)ctGetState);
    EXPECT_EQ(ks[1].record.dwChannel, 0x10001);
    auto in = tsJournalFind("qelint.dll", "Cmd");
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].record.ctCmd, (uint32_t)ctGetValue);
    EXPECT_EQ(in[0].record.dwCmdAlt, (uint32_t)gsTcType);
    EXPECT_EQ(in[0].record.dwPosition, 0);
    EXPECT_EQ(in[0].record.lSpeed, qelSpeedNotSet);
}

TEST_F(Channels, EditPairOnChannelZero)
{
    storeSet("QEL\\Config", "EditRecorder", 3000);
    tsSetModuleScript("qelint.dll Close:0 return 5\nqelint.dll Close:1 return 6\n");
    std::string out = run("init start open:0 close:0 quit");
    EXPECT_EQ(outValue(out, "open 0 "), 0) << out;
    // Play channel 0 is the pair's own slot 0: closing it closes both, the
    // record channel's answer replacing the play channel's.
    EXPECT_EQ(outValue(out, "close 0 "), 6) << out;
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Close")),
              (std::vector<std::string>{"qelint.dll Close 0", "qelint.dll Close 1"}));

    // 2508: record 0, play 2. Close answers the play channel's close; the
    // record channel's close (through the pair of channel 0) is ignored.
    storeSet("QEL\\Config", "EditRecorder", 2508);
    tsSetModuleScript("qelint.dll Close:2 return 7\nqelint.dll Close:0 return 8\n");
    tsJournalClear();
    out = run("init start open:0 close:0 cmd:2:12 quit");
    EXPECT_EQ(outValue(out, "close 0 "), 7) << out;
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Close")),
              (std::vector<std::string>{"qelint.dll Close 2", "qelint.dll Close 0"}));
    EXPECT_TRUE(contains(out, "cmd 2 -1 ")) << "both slots are free afterwards";

    // Both edit channels failing to open: channel 0 still answers 0, and
    // closing it closes the two failed numbers (-1), out of the slots' range.
    tsSetModuleScript("qelint.dll Open return -1\n");
    tsClearLog();
    tsJournalClear();
    out = run("init start open:0 close:0 quit");
    EXPECT_EQ(outValue(out, "open 0 "), 0) << out;
    EXPECT_EQ(outValue(out, "close 0 "), kRange) << out;
    // two from our close, two from the quit's walk, which then stops at 0
    EXPECT_EQ(tsLogCount("qel:callClose(0xE8031001)"), 4);
    EXPECT_TRUE(tsJournalFind("qelint.dll", "Close").empty());
}

TEST_F(Channels, ConfigureResults)
{
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", "8");
    tsSetModuleScript("qelint.dll Configure:2 return 7\n"
                    "qelint.dll Configure:3 return 9\n"
                    "qelint.dll Configure:1 throw\n"
                    "qelext.dll Configure:5 return -1\n"
                    "qelext.dll Configure:6 return 4\n");
    std::string out = run("init start open:2 open:1 cfg:2 cfg:0 cmd:0:12 cfg:3 cfg:1 cfg:69 cfg:70 cmd:70:12 "
                          "cfg:0x10000 cfg:0x10001 cfg:300 cfg:200 quit");
    EXPECT_EQ(outValue(out, "cfg 2 "), 7) << out;     // an open slot passes the answer back
    EXPECT_EQ(outValue(out, "cfg 0 "), 0);            // free slot, module accepts
    EXPECT_TRUE(contains(out, "cmd 0 -1 ")) << "the configure freed the slot again";
    EXPECT_EQ(outValue(out, "cfg 3 "), kRange);       // free slot, module refuses
    EXPECT_EQ(outValue(out, "cfg 1 "), -1);           // open slot, module throws
    EXPECT_EQ(outValue(out, "cfg 69 "), -1);
    EXPECT_EQ(outValue(out, "cfg 70 "), 0);           // any other answer of a free external slot
    EXPECT_TRUE(contains(out, "cmd 70 -1 "));
    EXPECT_EQ(outValue(out, "cfg 65536 "), 0);
    EXPECT_EQ(outValue(out, "cfg 65537 "), kRange);
    EXPECT_EQ(outValue(out, "cfg 300 "), kRange);
    EXPECT_EQ(outValue(out, "cfg 200 "), -1);         // the network module serves no channel
    EXPECT_EQ(tsLogCount("CAUTION(qelLOAD): qelConfigure:Exp \n"), 1);
    EXPECT_EQ(tsLogCount("qel:Configure(0xE8031001)"), 3);
    auto cfgs = tsJournalFind("qelint.dll", "Configure");
    ASSERT_GE(cfgs.size(), 1u);
    EXPECT_EQ(cfgs[0].arg(1), 0x1234);
    auto ks = tsJournalFind("ksync.dll", "Configure");
    ASSERT_EQ(ks.size(), 1u);
    EXPECT_EQ(ks[0].arg(0), 0x10000);
    EXPECT_TRUE(tsJournalFind("qelint.dll", "Cmd").empty());
}

TEST_F(Channels, ConfigureInitialisesLazily)
{
    std::string out = run("cfg:0 quit");
    EXPECT_EQ(outValue(out, "cfg 0 "), 0) << out;
    EXPECT_EQ(callsOf("qelint.dll").front(), "qelint.dll Init");
}

TEST_F(Channels, CloseResults)
{
    tsSetModuleScript("qelint.dll Close:2 return 4\nqelint.dll Close:3 throw\n");
    std::string out = run("init start open:2 open:3 close:2 close:3 close:3 close:300 close:0x10000 cmd:2:12 quit");
    EXPECT_EQ(outValue(out, "close 2 "), 4) << out;
    EXPECT_EQ(outValue(out, "close 3 "), -1);
    EXPECT_EQ(tsLogCount("Fail Close <3> EXP"), 1);
    EXPECT_EQ(outValue(out, "close 300 "), kRange);
    EXPECT_EQ(tsLogCount("qel:Close(0xE8031001)"), 1);
    EXPECT_EQ(outValue(out, "close 65536 "), 0);
    EXPECT_EQ(tsLogCount("qel:Close(done) "), 1 + 2);   // ours and the quit's two
    EXPECT_TRUE(contains(out, "cmd 2 -1 "));
    // The second close of 3 found the slot free: no module call.
    EXPECT_EQ(tsJournalFind("qelint.dll", "Close").size(), 2u);
}

TEST_F(Channels, OpenInitialisesAndStartsLazily)
{
    std::string out = run("open:0 cmd:0:12 quit");
    EXPECT_EQ(outValue(out, "open 0 "), 0) << out;
    EXPECT_TRUE(contains(out, "cmd 0 0 ")) << out;
    auto calls = callsOf("qelint.dll");
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "qelint.dll Init");
    EXPECT_EQ(calls[1], "qelint.dll Start");
    EXPECT_EQ(calls[2], "qelint.dll Open 0");

    // An initialisation that fails makes the open fail.
    tsSetModuleScript("qelint.dll Init return 3\n");
    out = run("open:0 quit");
    EXPECT_EQ(outValue(out, "open 0 "), -1) << out;

    // So does a start that fails; the start still counts as done, so the
    // next open does not start again and goes on.
    tsSetModuleScript("qelint.dll Start return 2\n");
    tsJournalClear();
    out = run("open:0 open:0 quit");
    EXPECT_TRUE(contains(out, "open 0 -1\nopen 0 0\n")) << out;
    EXPECT_EQ(tsJournalFind("qelint.dll", "Start").size(), 1u);
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Open")), std::vector<std::string>{"qelint.dll Open 0"});
}

// The first open runs the channel table's open-all once, before it handles
// its own number; later opens and a disabled open-all do not.
TEST_F(Channels, FirstOpenRunsTheOpenAllOnce)
{
    storeSet("QEL\\Config", "DisableOpenAllChannels", 0);
    std::string out = run("init start open:2 open:6 quit");
    EXPECT_EQ(outValue(out, "open 2 "), 2) << out;
    EXPECT_EQ(outValue(out, "open 6 "), -1) << out;
    // The walk opened 0-3 and ended the internal range at 4; channel 2 was
    // then open already and 6 is the one later call.
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Open")),
              (std::vector<std::string>{"qelint.dll Open 0", "qelint.dll Open 1", "qelint.dll Open 2",
                                        "qelint.dll Open 3", "qelint.dll Open 4", "qelint.dll Open 6"}));
    EXPECT_EQ(tsJournalFind("ksync.dll", "Open").size(), 1u);

    storeSet("QEL\\Config", "DisableOpenAllChannels", 1);
    tsJournalClear();
    run("init start open:2 quit");
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Open")), std::vector<std::string>{"qelint.dll Open 2"});
    EXPECT_TRUE(tsJournalFind("ksync.dll", "Open").empty());
}

// Without the sync module the sync numbers are out of range for every call.
TEST_F(Channels, SyncChannelWithoutTheSyncModule)
{
    std::string dir = stageFolder("nosyncch", onlyModules({"qelint.dll"}));
    std::string out = runCore(dir, "init start open:0x10000 cfg:0x10000 close:0x10000 quit");
    EXPECT_EQ(outValue(out, "open 65536 "), -1) << out;
    EXPECT_EQ(outValue(out, "cfg 65536 "), kRange) << out;
    EXPECT_EQ(outValue(out, "close 65536 "), kRange) << out;
    EXPECT_EQ(tsLogCount("qel:Configure(0xE8031001)"), 1);
    EXPECT_EQ(outValue(out, "quit "), 0) << out;
}

TEST_F(Channels, CommandErrors)
{
    tsSetModuleScript("qelint.dll Cmd:1 throw\nqelint.dll Cmd:2 return 42\n");
    std::string out = run("init start open:1 open:2 cmd:1:12 cmd:2:12 cmd:300:12 cmd:9:12 quit");
    EXPECT_TRUE(contains(out, "cmd 1 -1 ")) << out;
    EXPECT_EQ(tsLogCount("CAUTION(qelLOAD): CmdExp\n"), 1);
    EXPECT_TRUE(contains(out, "cmd 2 42 ")) << out;
    EXPECT_TRUE(contains(out, "cmd 300 -402452479 ")) << out;
    EXPECT_EQ(tsLogCount("qel:callCmd(0xE8031001)"), 1);
    EXPECT_TRUE(contains(out, "cmd 9 -1 ")) << out;
}

TEST_F(Channels, SyncModuleExceptions)
{
    tsSetModuleScript("ksync.dll Open throw\nksync.dll Configure throw\nksync.dll Close:65536 throw\n");
    std::string out = run("init start open:0x10000 cfg:0x10000 close:0x10000 quit");
    EXPECT_EQ(outValue(out, "open 65536 "), -1) << out;
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): QELOpen:EXP!!!\n"), 1);
    EXPECT_EQ(outValue(out, "cfg 65536 "), kRange);
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): QELConfig:Exp \n"), 1);
    EXPECT_EQ(outValue(out, "close 65536 "), -1);
    EXPECT_EQ(tsLogCount("CAUTION(qelLOAD): qelClose:Exp \n"), 2);   // ours and the quit's walk
    EXPECT_EQ(outValue(out, "quit "), 0);
}
