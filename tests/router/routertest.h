// Shared by the router's test executables: the store, the recorded system
// calls and the helper programs.
#ifndef ROUTERTEST_H
#define ROUTERTEST_H

#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "qel.h"
#include "koutil.h"
#include "journal.h"
#include "records.h"
#include "testsupport.h"

inline void rtSetDword(const char *key, const char *name, uint32_t value)
{
    koCFGValueDword(KO_ROOT_PROGRAM, key, name, &value, KO_CFG_WRITE);
}

inline void rtConfig(const char *name, uint32_t value)
{
    rtSetDword("QEL\\Config", name, value);
}

// Turns on the journal and the recorded system calls for this executable.
inline void rtEnvironment()
{
    tsJournalStart();
    SetEnvironmentVariableA("QEL_SYSCALLS", (tsConfigDir() + "syscalls.txt").c_str());
    SetEnvironmentVariableA("QEL_TEST_INSTALL_LOG", (tsConfigDir() + "install.txt").c_str());
    DeleteFileA((tsConfigDir() + "syscalls.txt").c_str());
}

inline std::string rtSyscalls()
{
    return tsReadFile(tsConfigDir() + "syscalls.txt");
}

inline void rtClearSyscalls()
{
    DeleteFileA((tsConfigDir() + "syscalls.txt").c_str());
}

// Cmd entries one module received, in order.
inline std::vector<JournalEntry> rtCmds(const char *module)
{
    return tsJournalFind(module, "Cmd");
}

// Polls until path exists with text containing what, at most ms.
inline bool rtWaitFor(const std::string &path, const std::string &what, DWORD ms)
{
    return tsWaitFor(ms, [&] { return tsReadFile(path).find(what) != std::string::npos; });
}

// A running helper window program; ended when the object goes away.
class RtWindow {
public:
    // hang: the window stops taking messages once it is ready.
    RtWindow(const std::string &title, const std::string &log, bool hang = false) : m_log(log)
    {
        DeleteFileA(log.c_str());
        std::string cmd = "\"" + tsBinDir() + "routerwin.exe\" \"" + title + "\" \"" + log + "\"";
        if (hang)
            cmd += " hang";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        if (CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &m_pi))
            m_ready = rtWaitFor(log, "ready", 10000);
    }
    ~RtWindow()
    {
        if (m_pi.hProcess) {
            if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_pi.hProcess, 9);
            WaitForSingleObject(m_pi.hProcess, 5000);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
    }
    bool ready() const { return m_ready; }
    std::string messages() const { return tsReadFile(m_log); }
    // True when the program ended within ms.
    bool ended(DWORD ms) const { return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, ms) == WAIT_OBJECT_0; }

private:
    std::string m_log;
    PROCESS_INFORMATION m_pi = {};
    bool m_ready = false;
};

#endif
