// Lifecycle exports through the built library: a host process runs the
// steps, the modules' journal shows what reached them.
#include "corefixture.h"
#include <string.h>

// Drives the library through one whole life, from init to quit or to a terminate command. Most
// tests hand a line of steps to a child host, then compare the text it printed with the log and
// with the calls that the modules noted in their journal. Settings have to be in the store before
// the host starts, and a channel must be opened before commands go to it. The priority, registry
// and null-record tests call the library in the test process itself.
class Lifecycle : public CoreTest {};

// The step cmd:0:1:0x40:250 arrives at the module as ctPause on channel 0 with position 250, and
// cmd:0:12 arrives as ctGetState.
TEST_F(Lifecycle, RecordReachesInternalModuleAndBack)
{
    std::string out = run("init start open:0 cmd:0:1:0x40:250 cmd:0:12 quit");
    EXPECT_EQ(outValue(out, "init "), 0) << out;
    EXPECT_EQ(outValue(out, "start "), 0) << out;
    EXPECT_EQ(outValue(out, "open 0 "), 0) << out;
    EXPECT_NE(out.find("cmd 0 0 state=1 pos=250"), std::string::npos) << out;
    EXPECT_EQ(outValue(out, "quit "), 0) << out;

    // the open-all that the first open runs also copies channel 0's
    // timecode type to the sync channel; leave that query out
    std::vector<JournalEntry> cmds;
    for (auto &e : tsJournalFind("qelint.dll", "Cmd"))
        if (!(e.record.ctCmd == ctGetValue && e.record.dwCmdAlt == gsTcType))
            cmds.push_back(e);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].arg(0), 0);
    // Without a record in the entry, the field checks below would have nothing to compare.
    ASSERT_TRUE(cmds[0].hasRecord);
    EXPECT_EQ(cmds[0].record.ctCmd, (uint32_t)ctPause);
    EXPECT_EQ(cmds[0].record.dwPosition, 250);
    EXPECT_EQ(cmds[0].record.dwChannel, 0);
    EXPECT_EQ(cmds[0].record.dwMagic, ORVEX_MAGIC);
    EXPECT_EQ(cmds[1].record.ctCmd, (uint32_t)ctGetState);
}

// The answer is 1 on both sides of init, so callers may ask before the library is set up.
TEST_F(Lifecycle, InProcessBeforeAndAfterInit)
{
    std::string out = run("inproc init inproc quit");
    EXPECT_TRUE(contains(out, "inproc 1\ninit 0\ninproc 1\n")) << out;
}

// The process ends inside the terminate call, so neither its result line nor the closing "end" is
// printed and the later command does not reach the module. There is no quit step here: the single
// Quit in the journal comes from the terminate command, which shuts the modules down before
// exiting.
TEST_F(Lifecycle, TerminateThatEndsTheProcess)
{
    int code = -1;
    std::string out = run("init start open:0 term:exit cmd:0:12", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_FALSE(contains(out, "term ")) << out;
    EXPECT_FALSE(contains(out, "end")) << out;
    EXPECT_TRUE(contains(out, "Closing/Exiting..")) << out;
    EXPECT_EQ(tsLogCount("\n\nGot Quit From VL\n\n"), 1);
    EXPECT_EQ(tsLogCount("Exiting process"), 1);
    EXPECT_EQ(tsJournalFind("qelint.dll", "Quit").size(), 1u);
    EXPECT_TRUE(tsJournalFind("qelint.dll", "Cmd").empty());
}

// Here the caller gets 0x0A0A0A0A back and carries on. The terminate command has already quit the
// modules, so the explicit quit step must not send a second Quit.
TEST_F(Lifecycle, TerminateThatReturns)
{
    std::string out = run("init start open:0 term:ret cmd:0:12 quit");
    EXPECT_EQ(outValue(out, "term ret "), 0x0A0A0A0A) << out;
    EXPECT_EQ(tsLogCount("Exiting return"), 1);
    EXPECT_EQ(tsJournalFind("qelint.dll", "Quit").size(), 1u);
    // The library has quit: the channel is gone.
    EXPECT_TRUE(contains(out, "cmd 0 -1 ")) << out;
    EXPECT_TRUE(contains(out, "end")) << out;
}

TEST_F(Lifecycle, WrongGuardIsAnOrdinaryRecord)
{
    // The module answers 42 to commands on channel 0, so a 42 from a term step proves that the
    // record was passed on and not acted on by the library.
    tsSetModuleScript("qelint.dll Cmd:0 return 42\n");
    std::string out = run("init start open:0 term:badtext term:badword quit");
    EXPECT_EQ(outValue(out, "term badtext "), 42) << out;
    EXPECT_EQ(outValue(out, "term badword "), 42) << out;
    auto cmds = tsJournalFind("qelint.dll", "Cmd");
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].record.ctCmd, (uint32_t)ctTerminate);
    EXPECT_EQ(tsLogCount("Got Quit From VL"), 0);
}

TEST_F(Lifecycle, SiteGuardWordsReplaceTheDefaults)
{
    // Changing one word of the guard is enough: term:ret still sends the defaults, fails to match
    // and goes to the module, which returns 0.
    storeSet("QEL\\Config", "TerminateGuard2", 0x12345678);
    std::string out = run("init start open:0 term:ret quit");
    EXPECT_EQ(outValue(out, "term ret "), 0) << "the default words no longer terminate: " << out;
    EXPECT_EQ(tsLogCount("Got Quit From VL"), 0);
}

// With all four settings gone the built-in guard applies in the same run, so term:ret still
// terminates, and the defaults are then found in the store.
TEST_F(Lifecycle, MissingGuardSettingsAreWrittenBack)
{
    for (const char *name : {"TerminateGuard1", "TerminateGuard2", "TerminateGuard3", "TerminateGuardText"})
        storeDelete("QEL\\Config", name);
    std::string out = run("init start open:0 term:ret quit");
    EXPECT_EQ(outValue(out, "term ret "), 0x0A0A0A0A) << out;
    struct {
        const char *name;
        uint32_t value;
    } words[] = {{"TerminateGuard1", QEL_TERMINATE_GUARD1},
                 {"TerminateGuard2", QEL_TERMINATE_GUARD2},
                 {"TerminateGuard3", QEL_TERMINATE_GUARD3}};
    for (const auto &w : words) {
        uint32_t v = 0;
        EXPECT_TRUE(storeGet("QEL\\Config", w.name, &v)) << w.name;
        EXPECT_EQ(v, w.value) << w.name;
    }
    char text[64] = "";
    // The guard text is a string setting, so it is read with the string call and not with
    // storeGet, which fills a 32-bit number.
    EXPECT_EQ(koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Config", "TerminateGuardText", text, sizeof(text),
                               KO_CFG_READ), 0);
    EXPECT_STREQ(text, QEL_TERMINATE_GUARD_TEXT);
}

// An info value of 0 or 0xFFFFFFFF counts as not filled in and is replaced by the process id, with
// cfChannels set. A caller's own value, such as 7, stays, and so do records with another setting
// code or with ctGetState.
TEST_F(Lifecycle, ProcessIdStamp)
{
    struct {
        uint32_t command;
        uint32_t code;
        uint32_t info;
        bool stamped;
    } cases[] = {
        {ctGetValue, gsProcessText, 0, true},
        {ctGetValue, gsProcessText, 0xFFFFFFFFu, true},
        {ctSetValue, gsProcessValue, 0, true},
        {ctValueSupport, gsProcessText, 0, true},
        {ctGetValue, gsProcessText, 7, false},
        {ctGetValue, gsRecordDir, 0, false},
        {ctGetState, gsProcessText, 0, false},
    };
    std::string steps = "pid init start open:0";
    // The fields after the command are 0, position -1, the setting code and the info value.
    // Numbers go out in decimal, so 0xFFFFFFFF is sent as 4294967295.
    for (const auto &c : cases)
        steps += " cmd:0:" + std::to_string(c.command) + ":0:-1:" + std::to_string(c.code) + ":" +
                 std::to_string(c.info);
    std::string out = run(steps + " quit");
    // The pid step prints the child's id, which is the one stamped; the test's own id would not
    // match.
    uint32_t pid = (uint32_t)outValue(out, "pid ");
    auto cmds = tsJournalFind("qelint.dll", "Cmd");
    ASSERT_EQ(cmds.size(), sizeof(cases) / sizeof(cases[0])) << out;
    // The journal keeps the order of the steps, so entry i belongs to case i.
    for (size_t i = 0; i < cmds.size(); i++) {
        const Orvex &r = cmds[i].record;
        if (cases[i].stamped) {
            EXPECT_EQ(r.dwInfoChannels, pid) << i;
            EXPECT_EQ(r.cfFlags, cfChannels) << i;
        } else {
            EXPECT_EQ(r.dwInfoChannels, cases[i].info) << i;
            EXPECT_EQ(r.cfFlags, 0u) << i;
        }
    }
}

TEST_F(Lifecycle, PriorityClassFollowsTheLibrary)
{
    // This executable loaded qel.dll at start.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)HIGH_PRIORITY_CLASS);
    std::string out = run("prio");
    EXPECT_EQ(outValue(out, "prio "), HIGH_PRIORITY_CLASS) << out;

    // A second copy loaded and unloaded returns the process to normal.
    std::string dir = stageFolder("prio", ModuleSet());
    // The altered search path makes Windows look for the copy's dependencies in the copy's own
    // folder first.
    HMODULE copy = LoadLibraryExA((dir + "qel.dll").c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(copy, (HMODULE)NULL);
    FreeLibrary(copy);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)NORMAL_PRIORITY_CLASS);
    // Unloading the copy lowered the whole process although the first qel.dll is still loaded, so
    // the class is raised again for the tests that follow.
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
}

// Saving and loading leave the stored 5 alone, while loading the defaults overwrites it with 0.
TEST_F(Lifecycle, RegistryExports)
{
    storeSet("QEL\\Config", "DebugChannels", 5);
    EXPECT_EQ(qelSaveRegistry(), 0);
    EXPECT_EQ(qelLoadRegistry(), 0);
    uint32_t v = 0;
    EXPECT_TRUE(storeGet("QEL\\Config", "DebugChannels", &v));
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(vqelLoadDefaultRegistry(), 0);
    EXPECT_TRUE(storeGet("QEL\\Config", "DebugChannels", &v));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(qelIsInProcess(), 1);
}

TEST_F(Lifecycle, NullRecordIsRefused)
{
    EXPECT_EQ(qelCmd(0, nullptr), -1);
}
