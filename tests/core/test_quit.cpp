// Sub-system quit: close walks, module quit order, slot sweep, unload order
// and the result.
#include "corefixture.h"

class Quit : public CoreTest {};

// Journal calls after the first one equal to marker.
static std::vector<std::string> callsAfter(const std::string &marker)
{
    auto all = tsJournalCalls(tsJournalRead());
    auto it = std::find(all.begin(), all.end(), marker);
    return it == all.end() ? std::vector<std::string>() : std::vector<std::string>(it + 1, all.end());
}

TEST_F(Quit, WithoutInitialisationDoesNothing)
{
    std::string out = run("quit");
    EXPECT_EQ(outValue(out, "quit "), 0) << out;
    EXPECT_TRUE(tsJournalRead().empty());
    EXPECT_EQ(tsLogCount("QEL Quit"), 0);
}

TEST_F(Quit, WalksModuleOrderAndSweep)
{
    for (const char *s : {"IgnoreLCDPanel", "IgnoreOrrery", "IgnoreUdpCmd", "IgnoreNewFeature"})
        storeSet("QEL\\Config", s, 0);
    SetEnvironmentVariableA("QEL_SIM_CHANNELS", "8");
    std::string out = run("init start open:0 open:1 open:2 open:3 open:5 open:0x10000 open:-1 quit");
    EXPECT_EQ(outValue(out, "quit "), 0) << out;
    std::vector<std::string> expected = {
        "qelint.dll Close 0", "qelint.dll Close 1", "qelint.dll Close 2", "qelint.dll Close 3",
        // channel 4 is not open: the internal walk ends; 64 and 128 end theirs
        "ksync.dll Close 65536", "ksync.dll Close 65537",
        "qelnet2.dll Quit", "qellcd.dll Quit", "qelorrery.dll Quit", "qeludpcmd.dll Quit", "qelnewfeature.dll Quit",
        "ksync.dll Close 65536", "ksync.dll Close 65537",
        "qelext.dll Quit", "qelctl.dll Quit",
        "qelint.dll Close 5",   // the sweep, after the external and serial modules quit
        "ksync.dll Quit", "qelint.dll Quit",
        "qelhttpd2.dll Quit",
    };
    EXPECT_EQ(callsAfter("qelhttpd2.dll Start"), expected);   // the late start is the last step before quit
    std::string log = logFrom("Closed channels now Quit");
    const char *frees[] = {"Free <SerialControl>", "Free <LCDPanel>", "Free <UdpCmd>", "Free <Orrery>",
                           "Free <NewFeature>", "Free <KSync>", "Free <Direct>", "Free <ExternalSerial>",
                           "Free <WebServer>"};
    size_t at = 0;
    for (const char *f : frees) {
        size_t p = log.find(f, at);
        ASSERT_NE(p, std::string::npos) << f;
        at = p;
    }
    EXPECT_EQ(log.find("Free <TCP/IP-Network>"), std::string::npos);   // the network module stays loaded
    EXPECT_NE(log.find("STATUS(qelLOAD): QEL Quit\n"), std::string::npos);
    EXPECT_NE(log.find("STATUS(qelLOAD): QEL Quit Channels\n"), std::string::npos);
}

TEST_F(Quit, SecondQuitOnlyClosesChannels)
{
    std::string out = run("init start open:0 quit open:0 open:1 quit");
    EXPECT_TRUE(contains(out, "quit 0\n")) << out;
    EXPECT_EQ(tsJournalFind("qelint.dll", "Quit").size(), 1u);
    EXPECT_EQ(tsJournalFind("qelint.dll", "Init").size(), 2u);
    EXPECT_EQ(tsJournalCalls(tsJournalFind("qelint.dll", "Close")),
              (std::vector<std::string>{"qelint.dll Close 0", "qelint.dll Close 0", "qelint.dll Close 1"}));
}

TEST_F(Quit, ModuleAnswers)
{
    struct {
        const char *script;
        long long result;
        const char *logLine;
        bool webServerQuit;
    } cases[] = {
        // A negative answer is logged; the result is the next called answer.
        {"qelnet2.dll Quit return -7\n", 0, "Fail Load Quit <TCP/IP-Network>", true},
        {"qelext.dll Quit throw\n", 0, "Fail Load Quit <ExternalSerial> EXP", true},
        {"qelhttpd2.dll Quit return 9\n", 9, nullptr, true},
        // Exactly -1 from the last module before the web server ends the quit.
        {"qelint.dll Quit return -1\n", -1, "Fail Load Quit <Direct>", false},
        {"qelint.dll Quit return -2\n", 0, "Fail Load Quit <Direct>", true},
    };
    for (const auto &c : cases) {
        tsSetModuleScript(c.script);
        tsClearLog();
        tsJournalClear();
        std::string out = run("init start open:-1 quit");
        EXPECT_EQ(outValue(out, "quit "), c.result) << c.script << out;
        if (c.logLine) {
            EXPECT_EQ(tsLogCount(c.logLine), 1) << c.script;
        }
        EXPECT_EQ(tsJournalFind("qelhttpd2.dll", "Quit").size(), c.webServerQuit ? 1u : 0u) << c.script;
    }
}

// After a quit that answered -1 the running flag is clear all the same, so
// the next initialisation does not report another process.
TEST_F(Quit, FailedQuitStillClearsRunningFlag)
{
    std::string dir = stageFolder("quitfail", onlyModules({"qelint.dll", "ksync.dll"}));
    tsSetModuleScript("qelint.dll Quit return -1\n");
    std::string out = runCore(dir, "init start quit init quit");
    EXPECT_TRUE(contains(out, "quit -1\n")) << out;
    EXPECT_EQ(tsLogCount("already running"), 0);

    // So does a second quit, which skips the modules.
    tsSetModuleScript("");
    tsClearLog();
    out = runCore(dir, "init quit init quit init quit");
    EXPECT_EQ(tsLogCount("already running"), 0) << out;
}
