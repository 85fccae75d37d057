// The core's settings: defaults written back, the forced sync switch, the
// edit-recorder presets and partial pairs, the store probes.
#include "corefixture.h"

class Config : public CoreTest {};

TEST_F(Config, EmptyStoreGetsEveryDefault)
{
    tsResetStore();
    std::string out = run("init quit");
    EXPECT_EQ(outValue(out, "init "), 0) << out;
    struct {
        const char *name;
        uint32_t value;
    } expected[] = {
        {"IgnoreKSync", 0}, {"IgnoreInt", 0}, {"IgnoreHttpd", 0}, {"IgnoreExt", 0}, {"IgnoreNet", 0},
        {"IgnoreCtl", 0}, {"IgnoreLCDPanel", 1}, {"IgnoreOrrery", 1}, {"IgnoreUdpCmd", 1},
        {"IgnoreNewFeature", 1}, {"AllowIndependentChannelConfigs", 0}, {"EnableAppPipeServer", 0},
        {"DebugVBlank", 0xFFFFFFFFu}, {"DebugVCross", 0xFFFFFFFFu}, {"DebugChannels", 0},
        {"DisableOpenAllChannels", 0}, {"EditRecorder", 0}, {"KillAjaService", 1},
        // the terminate request's guard words: nothing read them in this start
        {"TerminateGuard1", QEL_TERMINATE_GUARD1}, {"TerminateGuard2", QEL_TERMINATE_GUARD2},
        {"TerminateGuard3", QEL_TERMINATE_GUARD3},
    };
    for (const auto &e : expected) {
        uint32_t v = 0x5A5A5A5A;
        EXPECT_TRUE(storeGet("QEL\\Config", e.name, &v)) << e.name;
        EXPECT_EQ(v, e.value) << e.name;
    }
    char text[64] = "";
    EXPECT_EQ(koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Config", "TerminateGuardText", text, sizeof(text),
                               KO_CFG_READ), 0);
    EXPECT_STREQ(text, QEL_TERMINATE_GUARD_TEXT);
    // The first probe found nothing and reset the store: the later ones pass.
    EXPECT_EQ(tsLogCount("ERROR(qelLOAD): Unable to get internal0 Enabled setting - reseting config"), 1);
    EXPECT_EQ(tsLogCount("Unable to get pevrin DisableWave setting"), 0);
    EXPECT_EQ(tsLogCount("Unable to get config IgnoreInt setting"), 0);
}

// One setting missing from a store that holds all the others: the reader's
// own default is what goes back (IgnoreInt is a probe, which resets).
TEST_F(Config, EachMissingSettingGetsItsDefault)
{
    struct {
        const char *name;
        uint32_t value;
        bool editPair;   // read only in edit-recorder mode without a preset
    } settings[] = {
        {"IgnoreHttpd", 0, false}, {"IgnoreExt", 0, false}, {"IgnoreNet", 0, false},
        {"IgnoreCtl", 0, false}, {"IgnoreLCDPanel", 1, false}, {"IgnoreOrrery", 1, false},
        {"IgnoreUdpCmd", 1, false}, {"IgnoreNewFeature", 1, false},
        {"AllowIndependentChannelConfigs", 0, false}, {"EnableAppPipeServer", 0, false},
        {"DebugVBlank", 0xFFFFFFFFu, false}, {"DebugVCross", 0xFFFFFFFFu, false},
        {"DebugChannels", 0, false}, {"DisableOpenAllChannels", 0, false},
        {"EditChannelMask", 3, true}, {"EditRecordChannel", 1, true}, {"EditPlayChannel", 0, true},
    };
    for (const auto &s : settings) {
        koCFGDefaultQEL(KO_ROOT_PROGRAM);
        if (s.editPair)
            storeSet("QEL\\Config", "EditRecorder", 5);
        storeDelete("QEL\\Config", s.name);
        tsClearLog();
        run("init quit");
        uint32_t v = 0x5A5A5A5A;
        EXPECT_TRUE(storeGet("QEL\\Config", s.name, &v)) << s.name;
        EXPECT_EQ(v, s.value) << s.name;
        EXPECT_EQ(tsLogCount("reseting config"), 0) << s.name;
    }
}

TEST_F(Config, EachProbeResetsTheStore)
{
    struct {
        const char *key;
        const char *name;
        const char *line;
    } probes[] = {
        {"QEL\\Internal0", "Enabled", "ERROR(qelLOAD): Unable to get internal0 Enabled setting - reseting config\n"},
        {"QEL\\Advanced\\Pevrin", "DisableWave",
         "ERROR(qelLOAD): Unable to get pevrin DisableWave setting - reseting config\n"},
        {"QEL\\Config", "IgnoreInt", "ERROR(qelLOAD): Unable to get config IgnoreInt setting - reseting config\n"},
    };
    for (const auto &p : probes) {
        koCFGDefaultQEL(KO_ROOT_PROGRAM);
        storeSet("QEL\\Config", "DebugChannels", 77);   // a reset puts it back to 0
        storeDelete(p.key, p.name);
        tsClearLog();
        run("init quit");
        EXPECT_EQ(tsLogCount(p.line), 1) << p.name;
        EXPECT_EQ(tsLogCount("reseting config"), 1) << p.name;
        uint32_t v = 0;
        EXPECT_TRUE(storeGet(p.key, p.name, &v)) << p.name;
        EXPECT_TRUE(storeGet("QEL\\Config", "DebugChannels", &v));
        EXPECT_EQ(v, 0u) << p.name;
    }
    // All three in one start: each probe's value missing after the reset too
    // cannot happen, the reset restores them; a missing KillAjaService is
    // only written back, without a message.
    koCFGDefaultQEL(KO_ROOT_PROGRAM);
    storeDelete("QEL\\Config", "KillAjaService");
    tsClearLog();
    run("init quit");
    EXPECT_EQ(tsLogCount("reseting config"), 0);
    uint32_t kill = 0;
    EXPECT_TRUE(storeGet("QEL\\Config", "KillAjaService", &kill));
    EXPECT_EQ(kill, 1u);
}

TEST_F(Config, SyncSwitchIsForcedOff)
{
    storeSet("QEL\\Config", "IgnoreKSync", 1);
    run("init quit");
    uint32_t v = 1;
    EXPECT_TRUE(storeGet("QEL\\Config", "IgnoreKSync", &v));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(tsJournalFind("ksync.dll", "Init").size(), 1u);
}

TEST_F(Config, SwitchesFromTheStoreAreHonoured)
{
    storeSet("QEL\\Config", "IgnoreExt", 1);
    storeSet("QEL\\Config", "IgnoreOrrery", 0);
    run("init start quit");
    EXPECT_TRUE(tsJournalFind("qelext.dll", "").empty());
    EXPECT_EQ(tsJournalFind("qelorrery.dll", "Init").size(), 1u);
    EXPECT_EQ(tsLogCount("Unable to load qelExt"), 0);
}

// Opening channel 0 in edit-recorder mode opens the record channel, then the
// play channel; the journal shows which numbers the presets chose.
TEST_F(Config, EditRecorderPresets)
{
    struct {
        uint32_t mode;
        std::vector<std::string> opens;
    } presets[] = {
        {2500, {"qelint.dll Open 0", "qelint.dll Open 2"}},
        {2508, {"qelint.dll Open 0", "qelint.dll Open 2"}},
        {3000, {"qelint.dll Open 1", "qelint.dll Open 0"}},
    };
    for (const auto &p : presets) {
        koCFGDefaultQEL(KO_ROOT_PROGRAM);
        storeSet("QEL\\Config", "EditRecorder", p.mode);
        storeSet("QEL\\Config", "DisableOpenAllChannels", 1);   // reset by the defaults above
        // Stored values for the three are ignored under a preset.
        storeSet("QEL\\Config", "EditPlayChannel", 3);
        storeSet("QEL\\Config", "EditRecordChannel", 3);
        storeSet("QEL\\Config", "EditChannelMask", 1);
        tsJournalClear();
        std::string out = run("init start open:0 quit");
        EXPECT_EQ(outValue(out, "open 0 "), 0) << p.mode;
        EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Open")), p.opens) << p.mode;
        uint32_t v = 0;
        storeGet("QEL\\Config", "EditPlayChannel", &v);
        EXPECT_EQ(v, 3u) << "a preset writes nothing back";
    }
}

TEST_F(Config, PartialEditPairTurnsModeOffForTheRun)
{
    storeSet("QEL\\Config", "EditRecorder", 5);
    storeSet("QEL\\Config", "EditChannelMask", 3);
    storeSet("QEL\\Config", "EditRecordChannel", 3);
    storeDelete("QEL\\Config", "EditPlayChannel");
    run("init start open:0 quit");
    // Mode off: channel 0 opens as itself.
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Open")), std::vector<std::string>{"qelint.dll Open 0"});
    uint32_t v = 99;
    EXPECT_TRUE(storeGet("QEL\\Config", "EditPlayChannel", &v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(storeGet("QEL\\Config", "EditRecorder", &v));
    EXPECT_EQ(v, 5u);

    // The next start finds all three and pairs record 3 with play 0.
    tsJournalClear();
    run("init start open:0 quit");
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Open")),
              (std::vector<std::string>{"qelint.dll Open 3", "qelint.dll Open 0"}));
}
