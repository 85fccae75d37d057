// Common main of the test executables: an isolated store, configuration
// folder and log for this executable (children inherit them), a job that
// ends every process it started when it ends, a crash that fails at once
// with its case named, and a watchdog so that no test can hang the run.
#include "testsupport.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// The case running now, kept where a crash or the watchdog can read it
// without taking a lock or allocating.
char g_current[512] = "(no case: before the first or after the last)";
int g_currentSuite = -1, g_currentTest = -1;

class CurrentCase : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &info) override
    {
        snprintf(g_current, sizeof(g_current), "%s.%s", info.test_suite_name(), info.name());
        const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); s++) {
            const testing::TestSuite &suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); t++)
                if (suite.GetTestInfo(t) == &info) {
                    g_currentSuite = s;
                    g_currentTest = t;
                }
        }
    }
    void OnTestEnd(const testing::TestInfo &) override
    {
        snprintf(g_current, sizeof(g_current), "(between cases)");
    }
};

void writeErr(const char *text)
{
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)strlen(text), &put, NULL);
}

// The cases that were to run after the current one.
void writeNotRun()
{
    if (g_currentSuite < 0)
        return;
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    char line[600];
    int count = 0;
    for (int s = g_currentSuite; s < unit.total_test_suite_count(); s++) {
        const testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = s == g_currentSuite ? g_currentTest + 1 : 0; t < suite.total_test_count(); t++) {
            const testing::TestInfo &info = *suite.GetTestInfo(t);
            if (!info.should_run())
                continue;
            snprintf(line, sizeof(line), "[  NOT RUN ] %s.%s\n", info.test_suite_name(), info.name());
            writeErr(line);
            count++;
        }
    }
    snprintf(line, sizeof(line), "[  NOT RUN ] %d case(s) of this executable after the crash\n", count);
    writeErr(line);
}

DWORD WINAPI flushOutput(void *)
{
    fflush(stdout);
    fflush(stderr);
    return 0;
}

// Output written before the end; bounded, since the crashed thread may hold
// the C library's stream lock.
void flushBounded()
{
    HANDLE t = CreateThread(NULL, 0, flushOutput, NULL, 0, NULL);
    if (t) {
        WaitForSingleObject(t, 1000);
        CloseHandle(t);
    }
}

// An unhandled exception in any thread ends the executable at once: no
// debugger attaches (it froze the process and its watchdog), the case is
// named, and the job ends the processes it started.
LONG WINAPI onCrash(EXCEPTION_POINTERS *ep)
{
    static LONG once = 0;
    if (InterlockedExchange(&once, 1) != 0) {
        Sleep(INFINITE);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    flushBounded();
    char line[800];
    snprintf(line, sizeof(line), "\n[  CRASHED ] %s: exception 0x%08lX at %p (thread %lu); the executable ends here\n",
             g_current, (unsigned long)ep->ExceptionRecord->ExceptionCode, ep->ExceptionRecord->ExceptionAddress,
             (unsigned long)GetCurrentThreadId());
    writeErr(line);
    writeNotRun();
    TerminateProcess(GetCurrentProcess(), 4);
    return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI watchdog(void *arg)
{
    DWORD ms = (DWORD)(uintptr_t)arg;
    Sleep(ms);
    flushBounded();
    char line[800];
    snprintf(line, sizeof(line),
             "watchdog: test executable still running after %lu ms, in %s; ending it and the processes it started\n",
             (unsigned long)ms, g_current);
    writeErr(line);
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}

// Every process this executable starts (and theirs) joins its job; when the
// executable ends, however it ends, the job's last handle closes and the
// system ends them all. The desktop process is started first, outside the
// job: it serves every program of the Wine session.
void joinOwnJob()
{
    GetDesktopWindow();
    HANDLE job = CreateJobObjectA(NULL, NULL);
    if (!job)
        return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
        !AssignProcessToJobObject(job, GetCurrentProcess())) {
        fprintf(stderr, "testmain: no job for this executable (error %lu); its children may outlive it\n",
                (unsigned long)GetLastError());
        CloseHandle(job);
    }
    // the handle stays open for the life of the process
}

void setIfMissing(const char *name, const std::string &value)
{
    char buf[8];
    if (GetEnvironmentVariableA(name, buf, sizeof(buf)) == 0)
        SetEnvironmentVariableA(name, value.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(onCrash);
    joinOwnJob();

    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    std::string name(exe);
    name = name.substr(name.find_last_of('\\') + 1);
    name = name.substr(0, name.find_last_of('.'));
    // Wine reuses process ids quickly: the tick count keeps a run from
    // finding an earlier run's folder or key.
    std::string tag = name + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                      std::to_string(GetTickCount64());

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "qeltests\\" + tag + "\\";
    bool isolated = false;
    char probe[8];
    if (GetEnvironmentVariableA("KORVANE_CFG_KEY", probe, sizeof(probe)) == 0) {
        isolated = true;
        setIfMissing("KORVANE_CFG_KEY", "Software\\KorvaneTest\\" + tag);
        setIfMissing("KORVANE_CONFIG_DIR", dir);
        setIfMissing("KORVANE_LOG_FILE", dir + "qel.log");
    }
    CreateDirectoryA((std::string(temp) + "qeltests").c_str(), NULL);
    CreateDirectoryA(tsConfigDir().c_str(), NULL);

    DWORD limit = 240000;
    char buf[32];
    if (GetEnvironmentVariableA("QEL_TEST_WATCHDOG_MS", buf, sizeof(buf)) > 0)
        limit = (DWORD)strtoul(buf, NULL, 10);
    CloseHandle(CreateThread(NULL, 0, watchdog, (void *)(uintptr_t)limit, 0, NULL));

    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CurrentCase);
    int rc = RUN_ALL_TESTS();
    if (isolated) {
        tsResetStore();
        // a failed run keeps its folder (log, journal, databases) to look at
        if (rc == 0)
            tsRemoveTree(tsConfigDir());
    }
    fflush(stdout);
    fflush(stderr);
    return rc;
}
