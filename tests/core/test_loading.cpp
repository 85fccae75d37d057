// Module loading, Init and Start: which files are looked for in which
// order, the log lines, failures and exceptions, the late start, banners.
#include "corefixture.h"

// Checks which module files the library picks up and what it does when one is absent, fails or
// throws. A test stages a folder with a chosen set of modules or scripts an entry's result, runs
// the host's steps, and reads the outcome from the printed results, the log and the journal. Init
// loads and initialises the modules, start starts most of them, and the first open of -1 starts
// the network and web server modules. Log and journal keep growing across runs, so tests that
// count lines over several runs clear them in between.
class Loading : public CoreTest {};

// These four switches default to 1, which leaves their modules out. Call this before the host
// runs, because init reads them from the store.
static void enableAllModules()
{
    for (const char *s : {"IgnoreLCDPanel", "IgnoreOrrery", "IgnoreUdpCmd", "IgnoreNewFeature"})
        storeSet("QEL\\Config", s, 0);
}

TEST_F(Loading, OnlyInternalAndSyncPresent)
{
    // Neither web server file is in the folder, so the fallback line is logged too. The LCD panel
    // is switched off by default, which is why its absence brings no warning.
    std::string dir = stageFolder("intsync", onlyModules({"qelint.dll", "ksync.dll"}));
    std::string out = runCore(dir, "init start quit");
    EXPECT_EQ(outValue(out, "init "), 0) << out;
    EXPECT_EQ(outValue(out, "start "), 0) << out;
    std::string log = tsLogText();
    EXPECT_EQ(tsLogCount("STATUS(qelLOAD): HTTPD2 server not found, falling back to HTTPD\n"), 1) << log;
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): Unable to load qelExt\n"), 1);
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): Unable to load qelCtl\n"), 1);
    EXPECT_EQ(tsLogCount("Unable to load qelLcd"), 0);   // not looked for
    EXPECT_EQ(tsLogCount("Unable to load KSync"), 0);
    EXPECT_EQ(tsLogCount("Unable to load qelInt"), 0);
    EXPECT_EQ(tsLogCount("ERROR("), 0);
    // Every Init line, loaded or not, in order.
    const char *lines[] = {"KSync", "WebServer", "Direct", "SerialControl", "ExternalSerial",
                           "TCP/IP-Network", "Orrery", "UdpCmd", "LCDPanel", "NewFeature"};
    size_t at = 0;
    for (const char *l : lines) {
        // Each search begins where the previous line was found, so a label logged too early is not
        // found and the test stops there.
        size_t p = log.find(std::string("STATUS(qelLOAD): Initialing [") + l + "]\n", at);
        ASSERT_NE(p, std::string::npos) << l;
        at = p;
    }
    EXPECT_EQ(callsOf("qelint.dll"), (std::vector<std::string>{"qelint.dll Init", "qelint.dll Start", "qelint.dll Quit"}));
}

// A missing internal module is logged as an error, yet init still returns 0; the failure shows
// only when channel 0 is opened and gives -1.
TEST_F(Loading, MissingInternalModuleIsAnError)
{
    std::string dir = stageFolder("noint", onlyModules({"ksync.dll"}));
    std::string out = runCore(dir, "init start open:0 quit");
    EXPECT_EQ(outValue(out, "init "), 0) << out;
    EXPECT_EQ(outValue(out, "open 0 "), -1) << out;
    EXPECT_EQ(tsLogCount("ERROR(qelLOAD): Unable to load qelInt required DLL for proper QEL subsystem operation\n"), 1);
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): Unable to load KSync"), 0);

    // The reverse case: without the sync module there is only a warning.
    dir = stageFolder("noksync", onlyModules({"qelint.dll"}));
    tsClearLog();
    out = runCore(dir, "init quit");
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): Unable to load KSync\n"), 1);
}

TEST_F(Loading, InitOrderStartOrderAndLateStart)
{
    enableAllModules();
    // Opening -1 returns -1 even though it sets off the late start. The second open:-1 shows that
    // the late start is not repeated.
    std::string out = run("init start open:-1 open:-1 quit");
    EXPECT_EQ(outValue(out, "open -1 "), -1) << out;
    std::vector<std::string> inits, starts;
    // Init and Start calls are gathered separately because their orders differ: qelctl.dll is
    // initialised before qelext.dll but started after it, and the web server moves from second
    // place to last.
    for (const auto &e : tsJournalRead()) {
        if (e.entry == "Init")
            inits.push_back(e.module);
        if (e.entry == "Start")
            starts.push_back(e.module);
    }
    EXPECT_EQ(inits, (std::vector<std::string>{"ksync.dll", "qelhttpd2.dll", "qelint.dll", "qelctl.dll",
                                                "qelext.dll", "qelnet2.dll", "qelorrery.dll", "qeludpcmd.dll",
                                                "qellcd.dll", "qelnewfeature.dll"}));
    // Network and web server start late, once, on the first open of -1.
    EXPECT_EQ(starts, (std::vector<std::string>{"ksync.dll", "qelint.dll", "qelext.dll", "qelctl.dll",
                                                 "qelorrery.dll", "qeludpcmd.dll", "qellcd.dll",
                                                 "qelnewfeature.dll", "qelnet2.dll", "qelhttpd2.dll"}));
    // The second web server file is left untouched when the first one loads.
    EXPECT_TRUE(tsJournalFind("qelhttpd.dll", "").empty());
}

// The late start is remembered across quit and a new init, so in the second round the network and
// web server modules are not started again. Both counts stay at 1 for the process.
TEST_F(Loading, LateStartRunsOncePerProcess)
{
    std::string out = run("init start open:-1 quit init start open:-1 quit");
    EXPECT_EQ(tsJournalFind("qelnet2.dll", "Start").size(), 1u) << out;
    EXPECT_EQ(tsJournalFind("qelhttpd2.dll", "Start").size(), 1u);
}

TEST_F(Loading, WebServerFallsBackToSecondFile)
{
    ModuleSet set = allModules();
    // The first name of each pair is the module file to copy, so this drops qelhttpd2.dll from the
    // folder and leaves qelhttpd.dll to take its place.
    set.erase(std::remove_if(set.begin(), set.end(), [](const auto &m) { return m.first == "qelhttpd2.dll"; }),
              set.end());
    std::string dir = stageFolder("httpd1", set);
    runCore(dir, "init start open:-1 quit");
    EXPECT_EQ(tsLogCount("HTTPD2 server not found, falling back to HTTPD"), 1);
    EXPECT_EQ(callsOf("qelhttpd.dll"),
              (std::vector<std::string>{"qelhttpd.dll Init", "qelhttpd.dll Start", "qelhttpd.dll Quit"}));
}

// This init prints the version and skips the external and control modules altogether: no call
// reaches them, and for the external one there is neither an Initialing line nor a load warning.
TEST_F(Loading, InitIntLeavesOutExternalModules)
{
    std::string out = run("initint start open:-1 quit");
    EXPECT_TRUE(contains(out, "Version:  4.2.377\n")) << out;
    EXPECT_EQ(outValue(out, "initint "), 0);
    EXPECT_TRUE(tsJournalFind("qelext.dll", "").empty());
    EXPECT_TRUE(tsJournalFind("qelctl.dll", "").empty());
    // The network module is loaded but not initialised; the late start
    // still starts it.
    EXPECT_EQ(callsOf("qelnet2.dll"), (std::vector<std::string>{"qelnet2.dll Start", "qelnet2.dll Quit"}));
    EXPECT_EQ(tsLogCount("Unable to load qelExt"), 0);
    EXPECT_EQ(tsLogCount("Initialing [ExternalSerial]"), 0);
    EXPECT_EQ(tsLogCount("Version:  4.2.377\n"), 1);
}

TEST_F(Loading, BannersAndTrace)
{
    std::string out = run("init start quit");
    EXPECT_EQ(tsLogCount("Product Version 4.2.0.0\n"), 1);
    EXPECT_EQ(tsLogCount("File Version    4.2.0.377\n"), 1);
    EXPECT_EQ(tsLogCount("Compiled "), 1);
    EXPECT_EQ(tsLogCount("Windows NT Derivitive 6.1 "), 1);   // Wine reports 6.1
    EXPECT_EQ(tsLogCount("Using local QEL sub system."), 1);
    EXPECT_EQ(tsLogCount("STATUS(qelLOAD): \nIsRunning = 1\n"), 1);
    EXPECT_EQ(tsLogCount("STATUS(qelLOAD): Checking for local machine privileges\n"), 1);
    EXPECT_EQ(tsLogCount("STATUS(qelLOAD): Checking for AJA Device Service\n"), 1);
    EXPECT_GE(tsLogCount("\n[qel] Init() "), 1);
    EXPECT_GE(tsLogCount("Done[qel] Init().\n"), 1);
    EXPECT_TRUE(contains(out, "Closing/Exiting..\n")) << out;

    storeSet("QEL\\Config", "KillAjaService", 0);
    // The first run logged the device service check once, so without this the count below could
    // not be 0.
    tsClearLog();
    run("init quit");
    EXPECT_EQ(tsLogCount("Checking for AJA Device Service"), 0);
}

// A repeated init in the same process must neither log its start lines again nor initialise the
// modules a second time.
TEST_F(Loading, SecondInitDoesNothing)
{
    std::string out = run("init init quit");
    EXPECT_EQ(tsLogCount("IsRunning = 1"), 1) << out;
    EXPECT_EQ(tsJournalFind("qelint.dll", "Init").size(), 1u);
}

// A negative result or an exception from Init drops the module: it gets no Start or Quit, and init
// still returns 0. A positive result keeps the module but makes init return 0xE803F001.
TEST_F(Loading, InitResults)
{
    struct {
        const char *script;
        // The error code is compared as a signed 32-bit number: 0xE803F001 is printed by the host
        // as -402395135.
        long long result;
        const char *logLine;     // expected once
        const char *module;
        bool staysLoaded;        // Start is called
    } cases[] = {
        {"qelext.dll Init return -5\n", 0, "Fail Load Init <ExternalSerial>", "qelext.dll", false},
        {"qelext.dll Init return 3\n", (int32_t)0xE803F001, "qel:Init(0xE803F001)", "qelext.dll", true},
        {"qelext.dll Init throw\n", 0, "Fail Load Init <ExternalSerial> EXP", "qelext.dll", false},
        {"qelint.dll Init return -5\n", 0, "Fail Load Init <Direct>", "qelint.dll", false},
        {"ksync.dll Init return 3\n", (int32_t)0xE803F001, "qel:Init(0xE803F001)", "ksync.dll", true},
        {"qelhttpd2.dll Init throw\n", 0, "Fail Load Init <WebServer> EXP", "qelhttpd2.dll", false},
        // The LCD panel's result is not part of the test.
        {"qellcd.dll Init return 3\n", 0, nullptr, "qellcd.dll", true},
    };
    // The panel is ignored by default, and the last case needs it loaded.
    storeSet("QEL\\Config", "IgnoreLCDPanel", 0);
    for (const auto &c : cases) {
        tsSetModuleScript(c.script);
        tsClearLog();
        tsJournalClear();
        // The open of -1 is needed for the web server case: that module is started only then, so
        // without it a Start count of 0 would prove nothing.
        std::string out = run("init start open:-1 quit");
        EXPECT_EQ(outValue(out, "init "), c.result) << c.script << out;
        // The LCD panel case has no log line to look for.
        if (c.logLine) {
            EXPECT_EQ(tsLogCount(c.logLine), 1) << c.script;
        }
        EXPECT_EQ(tsJournalFind(c.module, "Start").size(), c.staysLoaded ? 1u : 0u) << c.script;
        EXPECT_EQ(tsJournalFind(c.module, "Quit").size(), c.staysLoaded ? 1u : 0u) << c.script;
    }
}

// Unlike in Init, a negative result from Start keeps the module loaded and turns start's result
// into 0xE803F001, the same as a positive one. An exception still drops the module, leaves the
// result at 0 and means no Quit is sent to it.
TEST_F(Loading, StartResults)
{
    struct {
        const char *script;
        long long result;
        const char *logLine;
        const char *module;
        bool staysLoaded;   // Quit is called
    } cases[] = {
        {"qelint.dll Start return -1\n", (int32_t)0xE803F001, "Fail Load Start <Direct>", "qelint.dll", true},
        {"qelint.dll Start return 2\n", (int32_t)0xE803F001, "qel:Start(0xE803F001)", "qelint.dll", true},
        {"qelext.dll Start throw\n", 0, "Fail Load Start <ExternalSerial> EXP", "qelext.dll", false},
    };
    for (const auto &c : cases) {
        tsSetModuleScript(c.script);
        tsClearLog();
        tsJournalClear();
        std::string out = run("init start quit");
        EXPECT_EQ(outValue(out, "start "), c.result) << c.script << out;
        EXPECT_EQ(tsLogCount(c.logLine), 1) << c.script;
        EXPECT_EQ(tsJournalFind(c.module, "Quit").size(), c.staysLoaded ? 1u : 0u) << c.script;
    }
    // A failed start keeps the module serving: open and commands still work.
    tsSetModuleScript("qelint.dll Start return -1\n");
    std::string out = run("init start open:2 cmd:2:12 quit");
    EXPECT_EQ(outValue(out, "open 2 "), 2) << out;
    EXPECT_TRUE(contains(out, "cmd 2 0 ")) << out;

    // A late start failure is logged with its label.
    tsSetModuleScript("qelnet2.dll Start return -1\nqelhttpd2.dll Start throw\n");
    tsClearLog();
    // The network module's failure does not stop the web server from being started after it, so
    // both lines appear in one run.
    run("init start open:-1 quit");
    EXPECT_EQ(tsLogCount("Fail Load Start <TCP/IP-Network>"), 1);
    EXPECT_EQ(tsLogCount("Fail Load Start <WebServer> EXP"), 1);
}

TEST_F(Loading, ModuleWithoutAnEntryIsLeftOut)
{
    ModuleSet set = onlyModules({"qelint.dll", "ksync.dll"});
    // The variant is staged under the regular name, so the library finds the file but not every
    // entry it needs. It then logs the same warning as for a missing file and calls none of the
    // entries.
    set.push_back({"qelext_noclose.dll", "qelext.dll"});
    std::string dir = stageFolder("noclose", set);
    std::string out = runCore(dir, "init start open:64 quit");
    EXPECT_EQ(outValue(out, "init "), 0) << out;
    EXPECT_EQ(outValue(out, "open 64 "), -1) << out;
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): Unable to load qelExt\n"), 1);
    EXPECT_TRUE(tsJournalFind("qelext.dll", "").empty());
}

TEST_F(Loading, AlreadyRunningInAnotherProcess)
{
    std::string dir = stageFolder("running", onlyModules({"qelint.dll", "ksync.dll"}));
    // The first host runs alongside the test and stops after init at a named hold, which keeps the
    // library in use while the second host starts.
    void *first = startCore(dir, "init hold:qelcoreRunning quit");
    // Without this wait the second host could reach its init before the first one has finished.
    ASSERT_TRUE(waitHeld("qelcoreRunning"));
    uint32_t proxy = 0;
    EXPECT_TRUE(storeGet("Quorin\\Pellmere", "ProxyAppEnable", &proxy));
    EXPECT_EQ(proxy, 1u);
    std::string out = runCore(dir, "init quit");
    EXPECT_EQ(tsLogCount("WARNING(qelLOAD): QEL Subsystem is already running in another process\n"), 1) << out;
    // The first host has to be let go before finishCore, since its quit step comes after the hold.
    // That quit is what the ProxyAppEnable check below depends on.
    releaseHeld("qelcoreRunning");
    EXPECT_EQ(finishCore(first), 0);
    EXPECT_TRUE(storeGet("Quorin\\Pellmere", "ProxyAppEnable", &proxy));
    EXPECT_EQ(proxy, 0u);

    // Both quit: the flag is clear again.
    tsClearLog();
    runCore(dir, "init quit");
    EXPECT_EQ(tsLogCount("already running"), 0);
}
