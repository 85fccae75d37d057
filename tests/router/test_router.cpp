// The router through qelCmd of the built library, seen in the channel
// modules' journal: the sync bypass, the text tidy, the system commands,
// the metabase codes, the serial-control path and the exception guard.
#include "routertest.h"

namespace {

// One start-up serves the whole executable, so the tests share a running engine. What one test
// changes in it, such as the front-end id, a setting or a channel's state, is still there for the
// next unless the test puts it back.
class RouterEnv : public testing::Environment {
public:
    void SetUp() override
    {
        rtEnvironment();
        // the metabase's files go to a media folder of this executable's
        // own, never into the working folder (written after the defaults,
        // which the start would otherwise write over it)
        vqelLoadDefaultRegistry();
        std::string media = tsConfigDir() + "media\\";
        CreateDirectoryA(media.c_str(), NULL);
        // The call takes a writable buffer, hence &media[0]. The size counts the terminating zero
        // that std::string keeps behind its last character.
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal1", "Dir", &media[0], (uint32_t)media.size() + 1,
                         KO_CFG_WRITE);
        ASSERT_EQ(0, qelInit());
        ASSERT_EQ(0, qelStart());
        // Opening a channel gives back its own number as the handle, which is why the tests pass 0
        // to 3 straight to qelCmd.
        for (int ch = 0; ch < 4; ch++)
            ASSERT_EQ(ch, qelOpen(ch));
        ASSERT_EQ(qelChannelSync, qelOpen(qelChannelSync));
    }
    void TearDown() override { qelQuit(); }
};

// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it; g_env must not be deleted here.
testing::Environment *const g_env = testing::AddGlobalTestEnvironment(new RouterEnv);

// Clears what the tests count: the journal, the log and the recorded system calls. It does not
// reset the front-end id or the channels, so a test that depends on those sets them first.
class Router : public testing::Test {
protected:
    void SetUp() override
    {
        tsJournalClear();
        tsClearLog();
        rtClearSyscalls();
    }
};

// Runs the script for the scope of one test.
struct Script {
    // The destructor also runs when a failed ASSERT leaves the test early, so a rule such as
    // "throw" cannot spill over into the next test.
    explicit Script(const std::string &text) { tsSetModuleScript(text); }
    ~Script() { tsSetModuleScript(""); }
};

// The record the internal-channel module last received for handle ch.
bool lastReceived(int64_t ch, Orvex *out)
{
    // Walks the journal from its end, so the newest matching entry wins. When nothing matches,
    // *out is left as it was; callers therefore wrap the call in ASSERT_TRUE before they read the
    // record.
    auto cmds = rtCmds("qelint.dll");
    for (auto it = cmds.rbegin(); it != cmds.rend(); ++it) {
        if (it->arg(0) == ch) {
            *out = it->record;
            return true;
        }
    }
    return false;
}

TEST_F(Router, SyncChannelGoesOnlyToTheSyncModule)
{
    Orvex r = tsRecord(ctGetState, cfClipID);
    // The length is given because a plain literal would end at the zero byte. On an ordinary
    // channel a one-blank id like this is filled up to eight blanks, as the tidy table shows; here
    // the zero has to survive as the second byte.
    tsPut(r, 76, std::string(" \0", 2));
    tsPut(r, 85, "C:\\x   ");
    qelCmd(qelChannelSync, &r);
    auto entries = tsJournalFind("", "Cmd");
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("ksync.dll", entries[0].module);
    EXPECT_EQ(qelChannelSync, entries[0].arg(0));
    EXPECT_EQ(qelChannelSync, entries[0].record.dwChannel);
    // no tidy on this path
    EXPECT_EQ(' ', entries[0].record.arbID[0]);
    EXPECT_EQ(0, entries[0].record.arbID[1]);
    EXPECT_EQ("C:\\x   ", tsText(entries[0].record, 85));
}

TEST_F(Router, GpiInputReadIsLogged)
{
    Orvex r = tsRecord(ctGetValue, cfCmdAlt, 0x10005);
    r.dwStart = 1;
    qelCmd(qelChannelSync, &r);
    EXPECT_EQ(1, tsLogCount("getGPIIn called qelCmdSubSystem() router.cpp("));
    r.dwStart = 0;
    qelCmd(qelChannelSync, &r);
    // The log is not cleared between the two requests, so a count still at one shows that the
    // request with dwStart 0 added no line.
    EXPECT_EQ(1, tsLogCount("getGPIIn called"));
}

// The area is laid over the record as it would arrive: nine id bytes at 76 to 84, eight characters
// and a terminator, then the text from 85. An empty wantText76 means that the text at 76 is not
// compared.
struct TidyCase {
    const char *name;
    uint32_t flags;
    uint32_t code;
    std::string area;        // bytes from offset 76
    std::string wantId;      // 9 bytes at 76
    std::string wantText85;  // text at 85
    std::string wantText76;  // text at 76 (when the area is one text)
};

// With cfClipID set, a path starting at byte 85 makes the router end the id by zeroing byte 84.
// Without a path there, the area counts as one text running on from 76 and byte 84 is kept.
// Trailing blanks are trimmed, except for codes whose text must keep them.
TEST_F(Router, TextTidy)
{
    // A zero byte held in a string object can be joined to others at its full length, where a zero
    // inside a literal would cut the text short.
    const std::string nul(1, '\0');
    // Worked case: in "ABCDEFGHXC:\media\a.mov" the X is byte 84 and "C:" starts at 85, so the X
    // becomes zero. In "C:/Show1/x/a.xml" byte 84 is a slash and byte 85 begins "x/a.xml", which
    // would also pass for a path. Code 1100005 must be exempt, or the project path would shrink to
    // "C:/Show1".
    const TidyCase cases[] = {
        {"drive path splits from the clip id", cfClipID, 5000, "ABCDEFGHXC:\\media\\a.mov   ", "ABCDEFGH" + nul,
         "C:\\media\\a.mov", ""},
        {"unc path", cfClipID, 5000, "CLIP1   X\\\\srv\\share\\a  ", "CLIP1   " + nul, "\\\\srv\\share\\a", ""},
        {"slash second", cfClipID, 5000, "CLIP1   Xa/b  ", "CLIP1   " + nul, "a/b", ""},
        {"plain word: one text", cfClipID, 5000, "ABCDEFGHIword   ", "ABCDEFGHI", "word", "ABCDEFGHIword"},
        {"second text of a padded id", cfClipID, 5000, "AB      " + nul + "file.mov  ", "AB      " + nul, "file.mov",
         ""},
        {"one blank id", cfClipID, 5000, " " + nul, "        " + nul, "", ""},
        {"untrimmed text keeps its blanks", cfClipID, 1100013, "CLIP1   " + nul + "C:\\a b  ", "CLIP1   " + nul,
         "C:\\a b  ", ""},
        {"project path stays whole", cfClipID | cfCmdAlt | cfPosition, 1100005, "C:/Show1/x/a.xml  ", "C:/Show1/",
         "x/a.xml", "C:/Show1/x/a.xml"},
        {"install file stays whole", cfClipID | cfCmdAlt, gsSysInstall, "C:/Inst/x/setup.exe  ", "C:/Inst/x",
         "/setup.exe", "C:/Inst/x/setup.exe"},
        {"no clip id flag: untouched", cfCmdAlt, 5000, "ABCDEFGHXC:\\a   ", "ABCDEFGHX", "C:\\a   ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tsJournalClear();
        Orvex r = tsRecord(ctSetValue, c.flags, c.code);
        tsPut(r, 76, c.area);
        qelCmd(2, &r);
        Orvex got;
        ASSERT_TRUE(lastReceived(2, &got));
        // The explicit length of nine brings the terminator into the comparison; a plain C string
        // comparison would not tell a zeroed byte 84 from an id that ends earlier.
        EXPECT_EQ(c.wantId, std::string(got.arbID, 9));
        EXPECT_EQ(c.wantText85, tsText(got, 85));
        if (!c.wantText76.empty()) {
            EXPECT_EQ(c.wantText76, tsText(got, 76));
        }
        EXPECT_EQ(2, got.dwChannel);
    }
}

TEST_F(Router, FrontEndIdIsKeptAndAnswered)
{
    Orvex set = tsRecord(ctSetValue, cfCmdAlt | cfPosition, 1100006);
    set.dwPosition = 16;
    qelCmd(0, &set);
    Orvex got;
    ASSERT_TRUE(lastReceived(0, &got));
    EXPECT_EQ(1100006u, got.dwCmdAlt);
    EXPECT_EQ(16, got.dwPosition);

    // This request carries no position and goes to another channel than the set did. The 16 that
    // arrives at the module therefore comes from the router, which holds one id for the channels
    // together, fills it in and still passes the record on.
    Orvex get = tsRecord(ctGetValue, cfCmdAlt, 1100006);
    qelCmd(1, &get);
    ASSERT_TRUE(lastReceived(1, &got));
    EXPECT_EQ(16, got.dwPosition);
    EXPECT_TRUE(got.cfFlags & cfPosition);

    Orvex support = tsRecord(ctValueSupport, cfCmdAlt, 1100006);
    qelCmd(1, &support);
    ASSERT_TRUE(lastReceived(1, &got));
    EXPECT_EQ(16, got.dwPosition);
}

// The id decides which window title a close request looks for and whether an edit reset gets the
// replay treatment. It outlives the test, so tests that need a certain id set it themselves and
// several go back to 0 at the end.
void setFrontEnd(uint32_t id)
{
    Orvex set = tsRecord(ctSetValue, cfCmdAlt | cfPosition, 1100006);
    set.dwPosition = (int32_t)id;
    qelCmd(0, &set);
}

// A system request with its three guard values (the restart's third is
// its selector) in dwPosition, dwStart and dwEnd.
Orvex guarded(uint32_t code, uint32_t g1, uint32_t g2, uint32_t g3)
{
    // Only cfCmdAlt is flagged, although three more fields are filled. The guard check goes by the
    // values in them and does not ask for their flags.
    Orvex r = tsRecord(ctSetValue, cfCmdAlt, code);
    r.dwPosition = (int32_t)g1;
    r.dwStart = (int32_t)g2;
    r.dwEnd = (int32_t)g3;
    return r;
}

Orvex closeApp(uint32_t g1, uint32_t g2, uint32_t g3) { return guarded(gsSysCloseApp, g1, g2, g3); }

TEST_F(Router, CloseAppWithWrongGuardsClosesNothing)
{
    // The title fits front-end id 1, so with the right guards this window would be closed. That
    // makes its survival evidence for the guard check and not for a failed title search.
    RtWindow window("BrevantVL router test", tsConfigDir() + "win1.txt");
    ASSERT_TRUE(window.ready());
    setFrontEnd(1);
    const uint32_t g1 = QEL_CLOSEAPP_GUARD1, g2 = QEL_CLOSEAPP_GUARD2, g3 = QEL_CLOSEAPP_GUARD3;
    // Each row spoils a single guard by its lowest bit and keeps the other two right, so leaving
    // out any one of the three comparisons would be noticed.
    const uint32_t wrong[][3] = {{g1 ^ 1, g2, g3}, {g1, g2 ^ 1, g3}, {g1, g2, g3 ^ 1}};
    for (const auto &w : wrong) {
        tsJournalClear();
        Orvex r = closeApp(w[0], w[1], w[2]);
        qelCmd(0, &r);
        EXPECT_EQ(-2, r.dwPosition);
        Orvex got;
        ASSERT_TRUE(lastReceived(0, &got));  // still reaches the channel
        EXPECT_EQ(-2, got.dwPosition);
    }
    // The wait gives a close that was wrongly sent time to take effect before the message list is
    // read.
    EXPECT_FALSE(window.ended(300));
    EXPECT_EQ(std::string::npos, window.messages().find("WM_CLOSE"));
}

TEST_F(Router, CloseAppClosesTheFirstWindowWithTheTitlePrefix)
{
    RtWindow window("BrevantVL router test", tsConfigDir() + "win2.txt");
    ASSERT_TRUE(window.ready());
    // an id without a title closes nothing
    setFrontEnd(64);
    Orvex r = closeApp(QEL_CLOSEAPP_GUARD1, QEL_CLOSEAPP_GUARD2, QEL_CLOSEAPP_GUARD3);
    qelCmd(0, &r);
    EXPECT_FALSE(window.ended(300));

    // id 1 is "Brevant": a "BrevantVL" window begins with it
    setFrontEnd(1);
    // The record is built anew because the router writes its answer into dwPosition, where the
    // first guard stood. On success that answer is the first guard again.
    r = closeApp(QEL_CLOSEAPP_GUARD1, QEL_CLOSEAPP_GUARD2, QEL_CLOSEAPP_GUARD3);
    qelCmd(0, &r);
    EXPECT_EQ((int32_t)QEL_CLOSEAPP_GUARD1, r.dwPosition);
    ASSERT_TRUE(window.ended(5000));
    std::string msgs = window.messages();
    // The order matters: WM_CANCELMODE makes a window leave modes such as a menu or mouse capture,
    // and must come before the request to close.
    size_t cancel = msgs.find("WM_CANCELMODE"), close = msgs.find("WM_CLOSE");
    ASSERT_NE(std::string::npos, cancel);
    ASSERT_NE(std::string::npos, close);
    EXPECT_LT(cancel, close);
    EXPECT_NE(std::string::npos, rtSyscalls().find("close BrevantVL router test"));
}

TEST_F(Router, CloseAppOfTheReplayApplication)
{
    RtWindow window("MirelakeLIVE! router test", tsConfigDir() + "win3.txt");
    ASSERT_TRUE(window.ready());
    // a recording on channel index 1 is stopped before the window is asked
    // to close
    Orvex rec = tsRecord(ctRecord);
    qelCmd(1, &rec);
    setFrontEnd(16);
    // Clearing after the recording has started leaves just the requests caused by the close, so a
    // ctStop found below for channel 1 was sent by the router.
    tsJournalClear();
    Orvex r = closeApp(QEL_CLOSEAPP_GUARD1, QEL_CLOSEAPP_GUARD2, QEL_CLOSEAPP_GUARD3);
    qelCmd(0, &r);
    EXPECT_TRUE(window.ended(5000));
    bool stopped = false;
    for (const auto &e : rtCmds("qelint.dll"))
        stopped |= e.arg(0) == 1 && e.record.ctCmd == ctStop;
    EXPECT_TRUE(stopped);
    // Stops channel 1 once more, so that a recording cannot run on into later tests if the router
    // did not stop it.
    Orvex stop = tsRecord(ctStop);
    qelCmd(1, &stop);
    setFrontEnd(0);
}

TEST_F(Router, CloseAppGivesUpOnAWindowThatStopsTakingMessages)
{
    // The last argument gives a window that stops handling messages, so a send without a time
    // limit would block qelCmd here.
    RtWindow window("BrevantVL hung router test", tsConfigDir() + "win4.txt", true);
    ASSERT_TRUE(window.ready());
    setFrontEnd(1);
    Orvex r = closeApp(QEL_CLOSEAPP_GUARD1, QEL_CLOSEAPP_GUARD2, QEL_CLOSEAPP_GUARD3);
    DWORD start = GetTickCount();
    qelCmd(0, &r);
    // Unsigned subtraction keeps the duration right even if the tick counter wraps round to zero
    // between the two readings.
    DWORD took = GetTickCount() - start;
    EXPECT_LT(took, 5000u);  // the send's limit is 3 s
    // The close is recorded for a window that does not respond as well; the line shows that it was
    // attempted, not that the window went away.
    EXPECT_NE(std::string::npos, rtSyscalls().find("close BrevantVL hung router test"));
    // the router goes on serving
    Orvex next = tsRecord(ctPause);
    EXPECT_EQ(0, qelCmd(1, &next));
    setFrontEnd(0);
}

Orvex restart(uint32_t g1, uint32_t g2, uint32_t selector) { return guarded(gsSysRestart, g1, g2, selector); }

TEST_F(Router, RestartGuards)
{
    // every restart below reaches the seam in recording mode only
    char buf[MAX_PATH];
    // GetEnvironmentVariableA gives 0 when the variable is not set. The ASSERT then ends the test
    // before a restart request is sent, so keep it ahead of the first qelCmd.
    ASSERT_GT(GetEnvironmentVariableA("QEL_SYSCALLS", buf, sizeof(buf)), 0u);
    const uint32_t g1 = QEL_RESTART_GUARD1, g2 = QEL_RESTART_GUARD2;
    // The first three rows flip one bit in one value. The last one has both guards right but
    // carries the installer's third guard as selector, a value that is valid for another command
    // and must be refused here.
    const uint32_t wrong[][3] = {{g1 ^ 1, g2, QEL_RESTART_SEL_SHUTDOWN},
                                 {g1, g2 ^ 1, QEL_RESTART_SEL_REBOOT},
                                 {g1, g2, QEL_RESTART_SEL_SHUTDOWN ^ 1},
                                 {g1, g2, QEL_INSTALL_GUARD3}};
    for (const auto &w : wrong) {
        tsJournalClear();
        Orvex r = restart(w[0], w[1], w[2]);
        qelCmd(0, &r);
        EXPECT_EQ(-2, r.dwPosition);
        Orvex got;
        ASSERT_TRUE(lastReceived(0, &got));
        EXPECT_EQ(-2, got.dwPosition);
    }
    // Checked after the loop, so it covers the four requests together: a refused request leaves no
    // recorded call and no log line.
    EXPECT_EQ("", rtSyscalls());
    EXPECT_EQ(0, tsLogCount("Recieved valid system restart command."));
}

TEST_F(Router, RestartResults)
{
    char buf[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("QEL_SYSCALLS", buf, sizeof(buf)), 0u);
    // The failing step decides the answer. A failed restart call has been recorded already and
    // gives -3. When the token or the privilege cannot be had, no restart is recorded, yet
    // dwPosition still returns the first guard.
    struct {
        uint32_t selector;
        const char *fail;
        int32_t wantPosition;
        const char *wantLine;
    } cases[] = {
        {QEL_RESTART_SEL_SHUTDOWN, nullptr, (int32_t)QEL_RESTART_GUARD1, "restart shutdown\n"},
        {QEL_RESTART_SEL_REBOOT, nullptr, (int32_t)QEL_RESTART_GUARD1, "restart reboot\n"},
        {QEL_RESTART_SEL_REBOOT, "restart", -3, "restart reboot\n"},
        {QEL_RESTART_SEL_SHUTDOWN, "token", (int32_t)QEL_RESTART_GUARD1, ""},
        {QEL_RESTART_SEL_SHUTDOWN, "privilege", (int32_t)QEL_RESTART_GUARD1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fail ? c.fail : "ok");
        rtClearSyscalls();
        tsClearLog();
        tsJournalClear();
        // A null value removes the variable, so the first two cases run without a simulated
        // failure.
        SetEnvironmentVariableA("QEL_SYSCALLS_FAIL", c.fail);
        Orvex r = restart(QEL_RESTART_GUARD1, QEL_RESTART_GUARD2, c.selector);
        int32_t result = qelCmd(0, &r);
        // Removed before the checks, so that a failed ASSERT cannot leave the failure switched on
        // for later tests.
        SetEnvironmentVariableA("QEL_SYSCALLS_FAIL", NULL);
        EXPECT_EQ(c.wantPosition, r.dwPosition);
        EXPECT_EQ(c.wantLine, rtSyscalls());
        EXPECT_EQ(1, tsLogCount("Recieved valid system restart command."));
        Orvex got;
        ASSERT_TRUE(lastReceived(0, &got));  // the channel's answer is the result
        EXPECT_EQ(c.wantPosition, got.dwPosition);
        EXPECT_EQ(-1, result);  // the simulated recorder knows no such value
    }
}

TEST_F(Router, GuardWordsAreSettings)
{
    char buf[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("QEL_SYSCALLS", buf, sizeof(buf)), 0u);
    // the defaults are written back on first use
    Orvex first = restart(0, 0, 0);
    // Zeros match no default guard, so nothing is restarted; the request is sent to make the
    // router look up its guard words and store the defaults.
    qelCmd(0, &first);
    uint32_t v = 0;
    ASSERT_EQ(0, koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "RestartGuard1", &v, KO_CFG_READ));
    EXPECT_EQ(QEL_RESTART_GUARD1, v);

    // The changed word counts from the next request on, without a restart of the library: the
    // built-in value is now refused with -2, and the success answer is the configured word,
    // 0x11223344.
    rtSetDword("QEL\\Config", "RestartGuard1", 0x11223344u);
    Orvex r = restart(QEL_RESTART_GUARD1, QEL_RESTART_GUARD2, QEL_RESTART_SEL_SHUTDOWN);
    qelCmd(0, &r);
    EXPECT_EQ(-2, r.dwPosition);
    r = restart(0x11223344u, QEL_RESTART_GUARD2, QEL_RESTART_SEL_SHUTDOWN);
    qelCmd(0, &r);
    EXPECT_EQ(0x11223344, r.dwPosition);
    EXPECT_EQ("restart shutdown\n", rtSyscalls());
    // The setting lasts beyond this test, and other restart tests send the default word, so it has
    // to be put back.
    rtSetDword("QEL\\Config", "RestartGuard1", QEL_RESTART_GUARD1);
}

// The path starts at 76 and may run across the id bytes into the text at 85. The zero added to it
// marks its end. The guards are the installer's own, in the same three fields the restart uses.
Orvex install(const std::string &file, uint32_t flags)
{
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | flags, gsSysInstall);
    r.dwPosition = (int32_t)QEL_INSTALL_GUARD1;
    r.dwStart = (int32_t)QEL_INSTALL_GUARD2;
    r.dwEnd = (int32_t)QEL_INSTALL_GUARD3;
    tsPut(r, 76, file + std::string(1, '\0'));
    return r;
}

TEST_F(Router, InstallWithWrongGuards)
{
    Orvex r = install(tsBinDir() + "fakeinst.exe", 0);
    r.dwEnd ^= 1;
    qelCmd(0, &r);
    EXPECT_EQ(-2, r.dwPosition);
    EXPECT_EQ("", rtSyscalls());
    // Also shows the order: the guards are compared before the "Install" line is logged.
    EXPECT_EQ(0, tsLogCount("Install "));
}

TEST_F(Router, InstallRunsTheInstaller)
{
    const std::string log = tsConfigDir() + "install.txt";
    const std::string exe = tsBinDir() + "fakeinst.exe";
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "shown");
        // The log of the first pass must go, or the wait in the second would be satisfied by the
        // old text while the new installer had not yet written.
        DeleteFileA(log.c_str());
        tsClearLog();
        Orvex r = install(exe, silent ? cfSilent : 0);
        qelCmd(0, &r);
        EXPECT_EQ(1, r.dwPosition);
        // The installer is a separate process that writes its file in its own time, so its output
        // is waited for, up to 10 seconds.
        ASSERT_TRUE(rtWaitFor(log, "fakeinst", 10000));
        std::string line = tsReadFile(log);
        // Comparing two truth values tests both directions: the switches must be there in the
        // silent pass and absent in the other.
        EXPECT_EQ(silent, line.find("/VERYSILENT /SP-") != std::string::npos) << line;
        EXPECT_EQ(1, tsLogCount("Install " + exe));
        EXPECT_EQ(1, tsLogCount("ShellExecuteEx called"));
    }
}

TEST_F(Router, InstallErrors)
{
    // The first two cases fail for real, through a missing file and a missing folder. The others
    // name a program that exists and have the given code simulated with "run=" and the number.
    struct {
        std::string file;
        const char *fail;
        uint32_t code;
        const char *text;
    } cases[] = {
        {tsConfigDir() + "nosuch.exe", nullptr, 2, "The specified file was not found."},
        {tsConfigDir() + "nofolder\\setup.exe", nullptr, 3, "The specified path was not found."},
        {tsBinDir() + "fakeinst.exe", "run=5", 5, "Access to the specified file is denied."},
        {tsBinDir() + "fakeinst.exe", "run=1155", 1155,
         "There is no application associated with the given file name extension."},
        {tsBinDir() + "fakeinst.exe", "run=1223", 1223,
         "The function prompted the user for additional information, but the user canceled the request."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        tsClearLog();
        SetEnvironmentVariableA("QEL_SYSCALLS_FAIL", c.fail);
        Orvex r = install(c.file, 0);
        qelCmd(0, &r);
        SetEnvironmentVariableA("QEL_SYSCALLS_FAIL", NULL);
        EXPECT_EQ(0, r.dwPosition);
        // A failed start answers in three places: dwPosition is 0, dwEnd holds the system's error
        // code and the text at 76 explains it. The flags cfClipID and cfEnd must be set along with
        // them.
        EXPECT_EQ((int32_t)c.code, r.dwEnd);
        EXPECT_EQ(cfClipID | cfEnd, r.cfFlags & (cfClipID | cfEnd));
        EXPECT_EQ(c.text, tsText(r, 76));
        EXPECT_EQ(1, tsLogCount("ShellExecuteEx failed"));
        EXPECT_EQ(1, tsLogCount(c.text));
    }
    // a code outside the table: the system's own text for it
    SetEnvironmentVariableA("QEL_SYSCALLS_FAIL", "run=87");
    Orvex r = install(tsBinDir() + "fakeinst.exe", 0);
    qelCmd(0, &r);
    SetEnvironmentVariableA("QEL_SYSCALLS_FAIL", NULL);
    char *message = nullptr;
    // With the allocate flag the function stores a pointer to its own buffer, hence the cast of
    // &message and the LocalFree below. Asking the system for the expected text keeps the test
    // independent of the language of Windows.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                   87, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&message, 0, NULL);
    EXPECT_EQ(message ? message : "", tsText(r, 76));
    if (message)
        LocalFree(message);
    EXPECT_EQ(87, r.dwEnd);
}

TEST_F(Router, ReplayResetOnlyForTheReplayApplication)
{
    setFrontEnd(8);
    tsJournalClear();
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, gsEditReset);
    r.dwPosition = 1;
    qelCmd(0, &r);
    auto cmds = tsJournalFind("", "Cmd");
    // A single entry means that no deletes, folder query or record files were sent for this id;
    // the request just went on to channel 0.
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(gsEditReset, cmds[0].record.dwCmdAlt);
    EXPECT_EQ(0, cmds[0].arg(0));
}

TEST_F(Router, ReplayResetEmptiesAndReArmsEveryChannel)
{
    const std::string dir = tsConfigDir() + "replay\\";
    CreateDirectoryA(dir.c_str(), NULL);
    tsWriteFile(dir + "Mirelake.yuv", "y");
    tsWriteFile(dir + "Mirelake.dhdr", "h");
    Orvex setDir = tsRecord(ctSetValue, cfCmdAlt, gsRecordDir);
    // No take.yuv is created. The router uses the folder of this path and looks there for the two
    // Mirelake files.
    tsPut(setDir, 76, dir + "take.yuv" + std::string(1, '\0'));
    qelCmd(0, &setDir);

    setFrontEnd(16);
    // Cleared after the folder and the id are set, as the entries below are checked by position
    // and a leftover request would shift them.
    tsJournalClear();
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, gsEditReset);
    r.dwPosition = 1;
    qelCmd(0, &r);

    EXPECT_FALSE(koOSFileExists((dir + "Mirelake.yuv").c_str()));
    EXPECT_FALSE(koOSFileExists((dir + "Mirelake.dhdr").c_str()));

    // The entries have a fixed order: 0 to 3 are the deletes, 4 is the folder query on channel 0,
    // 5 to 8 are the record files and 9 is the request itself. The query must come before the
    // record files because their path is built from its answer.
    auto cmds = rtCmds("qelint.dll");
    // four open channels: 4 deletes, the folder query, 4 record files, the request
    ASSERT_EQ(10u, cmds.size());
    for (int i = 0; i < 4; i++) {
        const Orvex &d = cmds[i].record;
        EXPECT_EQ(i, cmds[i].arg(0));
        EXPECT_EQ((uint32_t)ctDelete, d.ctCmd);
        EXPECT_EQ(cfClipID, d.cfFlags);
        EXPECT_EQ(i, d.dwChannel);
        EXPECT_EQ("::Edit  ", std::string(d.arbID, 8));
        EXPECT_EQ("", tsText(d, 85));
    }
    const Orvex &q = cmds[4].record;
    EXPECT_EQ(0, cmds[4].arg(0));
    EXPECT_EQ((uint32_t)ctGetValue, q.ctCmd);
    EXPECT_EQ((uint32_t)gsRecordDir, q.dwCmdAlt);
    // Masked, so the query may carry further flags; the record-file requests below are compared
    // with their complete flag word.
    EXPECT_EQ(0x12040u, q.cfFlags & 0x12040u);
    for (int i = 0; i < 4; i++) {
        const Orvex &s = cmds[5 + i].record;
        EXPECT_EQ(i, cmds[5 + i].arg(0));
        EXPECT_EQ((uint32_t)ctSetValue, s.ctCmd);
        EXPECT_EQ((uint32_t)gsRecordFile, s.dwCmdAlt);
        EXPECT_EQ(0x12000u, s.cfFlags);
        EXPECT_EQ("::Edit  ", std::string(s.arbID, 8));
        EXPECT_EQ(dir + "Mirelake.dhdr", tsText(s, 85));
    }
    // then the request itself goes on to its channel
    EXPECT_EQ((uint32_t)gsEditReset, cmds[9].record.dwCmdAlt);
    setFrontEnd(0);
}

// FindFirstFileA already delivers the first match, so it is counted before the next is asked for.
// When nothing matches there is no handle to close and the result is 0.
size_t filesLike(const std::string &pattern)
{
    size_t n = 0;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        n++;
    } while (FindNextFileA(h, &d));
    FindClose(h);
    return n;
}

TEST_F(Router, MetabaseCodesNeverReachAModule)
{
    // A code belongs to the metabase by direction: 157 when it is set, 160 when it is read, 169
    // both ways. Support queries follow the list for reading.
    const uint32_t sets[] = {157, 158, 159, 162, 163, 166, 167, 168, 169, 172};
    const uint32_t gets[] = {160, 161, 165, 169, 170, 171};
    // Channels 0 and 2 are open, while 200 is not opened by the environment; the codes must be
    // caught whichever channel they are sent to.
    for (int64_t ch : {0, 2, 200}) {
        for (uint32_t code : sets) {
            Orvex r = tsRecord(ctSetValue, cfCmdAlt, code);
            qelCmd(ch, &r);
        }
        for (uint32_t code : gets) {
            Orvex r = tsRecord(ctGetValue, cfCmdAlt, code);
            qelCmd(ch, &r);
            r = tsRecord(ctValueSupport, cfCmdAlt, code);
            qelCmd(ch, &r);
        }
    }
    // (the metabase may send requests of its own: look for these codes)
    for (const auto &e : tsJournalFind("", "Cmd")) {
        uint32_t code = e.record.dwCmdAlt;
        bool value = e.record.ctCmd >= ctGetValue && e.record.ctCmd <= ctValueSupport;
        EXPECT_FALSE(value && code >= 157 && code <= 172) << e.module << " got value " << code;
    }
    // a create reached the metabase: its dated file is in the media folder
    Orvex create = tsRecord(ctSetValue, cfCmdAlt, gsMBCreate);
    tsPut(create, 85, std::string("RouterGame") + std::string(1, '\0'));
    EXPECT_EQ(1, qelCmd(0, &create));
    // The star stands for the date part of the name, which changes from run to run.
    EXPECT_EQ(1u, filesLike(tsConfigDir() + "media\\RouterGame_*.db"));
    Orvex close = tsRecord(ctSetValue, cfCmdAlt, gsMBClose);
    qelCmd(0, &close);
    // A pattern without a folder searches the working folder, which would hold the file if the
    // media setting had not been taken up.
    EXPECT_EQ(0u, filesLike("*.db")) << "metabase file in the working folder";
    for (const auto &e : tsJournalFind("", "Cmd"))
        EXPECT_FALSE(e.record.ctCmd == ctSetValue && (e.record.dwCmdAlt == gsMBCreate || e.record.dwCmdAlt == gsMBClose))
            << e.module;
    tsJournalClear();
    // the codes outside these lists do travel
    Orvex r = tsRecord(ctGetValue, cfCmdAlt, 157);
    qelCmd(0, &r);
    r = tsRecord(ctSetValue, cfCmdAlt, 160);
    qelCmd(0, &r);
    EXPECT_EQ(2u, rtCmds("qelint.dll").size());
}

TEST_F(Router, TimecodeTypeOnChannelZeroAlsoReachesTheSyncModule)
{
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, gsTcType);
    r.dwPosition = tctPAL;
    qelCmd(0, &r);
    auto sync = rtCmds("ksync.dll");
    ASSERT_EQ(1u, sync.size());
    // The sync module gets the request under its own channel number with the position unchanged,
    // while channel 0's own module receives it once as well.
    EXPECT_EQ(qelChannelSync, sync[0].arg(0));
    EXPECT_EQ(tctPAL, sync[0].record.dwPosition);
    ASSERT_EQ(1u, rtCmds("qelint.dll").size());

    tsJournalClear();
    qelCmd(1, &r);
    EXPECT_EQ(0u, rtCmds("ksync.dll").size());
    EXPECT_EQ(1u, rtCmds("qelint.dll").size());
}

TEST_F(Router, SerialControlValueGoesToTheSerialControlModule)
{
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, 1016);
    r.dwPosition = 5;
    int32_t result = qelCmd(3, &r);
    auto ctl = rtCmds("qelctl.dll");
    ASSERT_EQ(1u, ctl.size());
    EXPECT_EQ(3, ctl[0].arg(0));  // the channel number, not a handle
    EXPECT_EQ(3, ctl[0].record.dwChannel);
    EXPECT_EQ(0u, rtCmds("qelint.dll").size());
    EXPECT_EQ(-1, result);  // the stand-in's answer for an unknown value

    // without cfCmdAlt, or above channel 63, it is an ordinary value
    tsJournalClear();
    r = tsRecord(ctSetValue, cfPosition, 1016);
    qelCmd(3, &r);
    // Channel 70 is not open, so the request fails with -1 and reaches neither module. The one
    // qelint.dll entry below is the request to channel 3 without cfCmdAlt.
    r = tsRecord(ctSetValue, cfCmdAlt, 1016);
    EXPECT_EQ(-1, qelCmd(70, &r));
    EXPECT_EQ(0u, rtCmds("qelctl.dll").size());
    EXPECT_EQ(1u, rtCmds("qelint.dll").size());
}

TEST_F(Router, ModuleResultsTravelBack)
{
    // The rule names channel 1, so the same record sent to channel 0 still gets the module's
    // normal 0.
    Script s("qelint.dll Cmd:1 return 77\n");
    Orvex r = tsRecord(ctPause);
    EXPECT_EQ(77, qelCmd(1, &r));
    EXPECT_EQ(0, qelCmd(0, &r));
    r = tsRecord(ctPause);
    // Two different failures: 300 lies outside the channel range and has its own error code, while
    // 40 is a valid number with nothing opened there and gives -1.
    EXPECT_EQ(qelErrChannelRange, qelCmd(300, &r));
    EXPECT_EQ(-1, qelCmd(40, &r));  // free slot
}

TEST_F(Router, ThrowingModuleGivesMinusOneAndCmdExp)
{
    // a channel module, and the sync module the router hands its records
    // to before anything else
    struct Case {
        const char *rule;
        int64_t channel;
    } cases[] = {{"qelint.dll Cmd:2 throw\n", 2}, {"ksync.dll Cmd throw\n", qelChannelSync}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.rule);
        tsClearLog();
        {
            Script s(k.rule);
            Orvex r = tsRecord(ctPlay);
            // A recognisable value: the log must show 4242 although the caller gets -1 back, so
            // the record has to be dumped before its position is overwritten.
            r.dwPosition = 4242;
            EXPECT_EQ(-1, qelCmd(k.channel, &r));
            EXPECT_EQ(-1, r.dwPosition);
            EXPECT_EQ(1, tsLogCount("CAUTION(qelLOAD): CmdExp\n"));
            EXPECT_EQ(1, tsLogCount("pos=4242"));  // the record dumped
            // the other channels are unaffected
            r = tsRecord(ctPause);
            EXPECT_EQ(0, qelCmd(1, &r));
        }
        // The script ended with the block above, so this shows that one exception does not put the
        // channel out of use.
        Orvex again = tsRecord(ctGetState);
        EXPECT_EQ(0, qelCmd(k.channel, &again));
    }
}

TEST_F(Router, ConcurrentSendersEachGetTheirOwnAnswer)
{
    // no lock in the router: threads route at once, each record stands alone
    struct Worker {
        int64_t ch;
        int failures;
    } workers[8];
    HANDLE threads[8];
    for (int i = 0; i < 8; i++) {
        // The remainder puts two threads on each of the four channels, so senders meet on the same
        // channel as well as on different ones.
        workers[i] = {i % 4, 0};
        threads[i] = CreateThread(
            NULL, 0,
            [](void *arg) -> DWORD {
                Worker *w = (Worker *)arg;
                for (int n = 0; n < 200; n++) {
                    Orvex r = tsRecord(ctGetState);
                    if (qelCmd(w->ch, &r) != 0 || r.dwChannel != w->ch || r.ctCmd > ctAbort)
                        w->failures++;
                    Orvex t = tsRecord(ctSetValue, cfCmdAlt | cfClipID, 5000);
                    // "ID", one digit and five blanks make the eight id characters, so X falls on
                    // byte 84 and the path on 85. For n = 13 on channel 1 the text is "ID3
                    // XC:\p1   "; byte 84 must become zero and the path "C:\p1". A two-digit
                    // number would shift the layout, hence n % 10.
                    tsPut(t, 76, std::string("ID") + std::to_string(n % 10) + "     XC:\\p" +
                                     std::to_string(w->ch) + "   ");
                    qelCmd(w->ch, &t);
                    if (t.arbID[8] != 0 || tsText(t, 85) != "C:\\p" + std::to_string(w->ch))
                        w->failures++;
                }
                return 0;
            },
            &workers[i], 0, NULL);
        ASSERT_NE(nullptr, threads[i]);
    }
    // The threads write into the workers array on this function's stack, so it must not return
    // while they run. After the wait, the failure counts can be read without a lock.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(8, threads, TRUE, 60000));
    for (int i = 0; i < 8; i++) {
        CloseHandle(threads[i]);
        EXPECT_EQ(0, workers[i].failures) << "thread " << i;
    }
}

} // namespace
