// Common main of the test executables: an isolated store, configuration
// folder and log for this executable (children inherit them), and a
// watchdog so that no test can hang the run.
#include "testsupport.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

static DWORD WINAPI watchdog(void *arg)
{
    DWORD ms = (DWORD)(uintptr_t)arg;
    Sleep(ms);
    fprintf(stderr, "watchdog: test executable still running after %lu ms, ending it\n", (unsigned long)ms);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}

static void setIfMissing(const char *name, const std::string &value)
{
    char buf[8];
    if (GetEnvironmentVariableA(name, buf, sizeof(buf)) == 0)
        SetEnvironmentVariableA(name, value.c_str());
}

int main(int argc, char **argv)
{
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
