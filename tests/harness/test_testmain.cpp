// The common test main: a crash fails at once with its case named, and a
// crash or the watchdog ends the processes the executable started. The
// DISABLED_ cases run only in a child started by these tests.
#include "testsupport.h"
#include <gtest/gtest.h>

namespace {

const char kMarkVar[] = "QEL_HARNESS_MARK";

std::string selfCommand(const std::string &filter)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    return std::string("\"") + exe + "\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
}

std::string markName()
{
    char buf[256];
    DWORD n = GetEnvironmentVariableA(kMarkVar, buf, sizeof(buf));
    return n > 0 && n < sizeof(buf) ? std::string(buf) : std::string();
}

// The sleeper holds a named event for its whole life: the event exists
// exactly as long as the sleeper runs.
bool sleeperRuns()
{
    HANDLE h = OpenEventA(SYNCHRONIZE, FALSE, markName().c_str());
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}

// Starts a copy of this executable that only sleeps, and waits until it runs.
void startSleeper()
{
    // the sleeper keeps its own watchdog out of the way
    SetEnvironmentVariableA("QEL_TEST_WATCHDOG_MS", "120000");
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::string cmd = selfCommand("Harness.DISABLED_Sleeps");
    ASSERT_TRUE(CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) << GetLastError();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(tsWaitFor(20000, sleeperRuns));
}

TEST(Harness, DISABLED_Sleeps)
{
    HANDLE mark = CreateEventA(NULL, TRUE, FALSE, markName().c_str());
    ASSERT_NE(mark, (HANDLE)NULL);
    Sleep(120000);
}

TEST(Harness, DISABLED_HangsWithAChild)
{
    startSleeper();
    Sleep(120000);
}

TEST(Harness, DISABLED_CrashesWithAChild)
{
    startSleeper();
    *(volatile int *)nullptr = 1;
}

TEST(Harness, DISABLED_RunsAfterTheCrash) {}

class HarnessChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableA(kMarkVar, ("qel-harness-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           std::to_string(GetTickCount64()))
                                              .c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA(kMarkVar, NULL);
        SetEnvironmentVariableA("QEL_TEST_WATCHDOG_MS", NULL);
    }
    // Runs cases of this executable in a child; its exit code, output and
    // how long it ran.
    int runChild(const std::string &filter, const char *watchdogMs)
    {
        SetEnvironmentVariableA("QEL_TEST_WATCHDOG_MS", watchdogMs);
        DWORD start = GetTickCount();
        int rc = tsRunChild(selfCommand(filter), 90000, &output);
        elapsed = GetTickCount() - start;
        SetEnvironmentVariableA("QEL_TEST_WATCHDOG_MS", NULL);
        return rc;
    }
    std::string output;
    DWORD elapsed = 0;
};

TEST_F(HarnessChild, ACrashEndsTheExecutableAtOnceNamingTheCaseAndWhatDidNotRun)
{
    int rc = runChild("Harness.DISABLED_CrashesWithAChild:Harness.DISABLED_RunsAfterTheCrash", "120000");
    EXPECT_NE(rc, 0) << output;
    EXPECT_NE(rc, -999) << output;
    EXPECT_LT(elapsed, 20000u) << output;
    EXPECT_NE(output.find("[  CRASHED ] Harness.DISABLED_CrashesWithAChild: exception 0xC0000005"), std::string::npos)
        << output;
    EXPECT_NE(output.find("[  NOT RUN ] Harness.DISABLED_RunsAfterTheCrash"), std::string::npos) << output;
    EXPECT_EQ(output.find("[ RUN      ] Harness.DISABLED_RunsAfterTheCrash"), std::string::npos) << output;
    EXPECT_TRUE(tsWaitFor(5000, [] { return !sleeperRuns(); })) << "the crashed executable's child still runs";
}

TEST_F(HarnessChild, TheWatchdogEndsTheExecutableAndTheProcessesItStarted)
{
    int rc = runChild("Harness.DISABLED_HangsWithAChild", "4000");
    EXPECT_EQ(rc, 3) << output;
    EXPECT_NE(output.find("watchdog: test executable still running after 4000 ms, in Harness.DISABLED_HangsWithAChild"),
              std::string::npos)
        << output;
    EXPECT_TRUE(tsWaitFor(5000, [] { return !sleeperRuns(); })) << "the timed-out executable's child still runs";
}

} // namespace
