// The helpers every test executable shares (see testsupport.h).
#include "testsupport.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <vector>

// Gives tests their run's folder, log and registry key, plus file, polling and child process
// helpers. The locations are looked up in the environment on each call, so the variables must be
// set before the first use and children inherit the same ones. The log helpers build on the file
// helpers, and tsRunTestInChild builds on tsRunChild, using an environment variable to tell parent
// from child.
static std::string env(const char *name)
{
    char buf[1024];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof(buf));
    // For a value that does not fit, the call returns the size needed, so anything of 1024
    // characters or more reads as empty, like an unset variable.
    return (n > 0 && n < sizeof(buf)) ? std::string(buf) : std::string();
}

std::string tsCfgKey() { return env("KORVANE_CFG_KEY"); }
std::string tsConfigDir() { return env("KORVANE_CONFIG_DIR"); }
std::string tsLogPath() { return env("KORVANE_LOG_FILE"); }

std::string tsBinDir()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::string tsReadFile(const std::string &path)
{
    // Sharing read, write and delete lets the file be read while another handle has it open for
    // writing. A file that cannot be opened reads as empty text.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string data;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof(buf), &got, NULL) && got > 0)
        data.append(buf, got);
    CloseHandle(h);
    return data;
}

bool tsWriteFile(const std::string &path, const std::string &data)
{
    // CREATE_ALWAYS cuts an existing file to nothing first, so writing empty data is a way to
    // empty it.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    BOOL ok = WriteFile(h, data.data(), (DWORD)data.size(), &put, NULL);
    CloseHandle(h);
    return ok && put == data.size();
}

void tsSetModuleScript(const std::string &text)
{
    std::string path = tsConfigDir() + "modules.script";
    if (text.empty()) {
        DeleteFileA(path.c_str());
        SetEnvironmentVariableA("QEL_MODULE_SCRIPT", NULL);
        return;
    }
    // a comment with a counter makes every version differ in size or time
    static int version = 0;
    tsWriteFile(path, "# version " + std::to_string(++version) + "\n" + text);
    SetEnvironmentVariableA("QEL_MODULE_SCRIPT", path.c_str());
}

// The condition is tested before any sleep, so ms = 0 still polls once. With ms = 50 it is polled
// at 0, 20, 40 and 60: four polls and three sleeps.
bool tsWaitFor(DWORD ms, const std::function<bool()> &condition)
{
    // counts the sleeps, not the clock: a slow condition on a loaded machine
    // still gets its polls
    for (DWORD waited = 0;; waited += 20) {
        if (condition())
            return true;
        if (waited >= ms)
            return false;
        Sleep(20);
    }
}

std::string tsLogText() { return tsReadFile(tsLogPath()); }

void tsClearLog()
{
    // The file is truncated in place rather than deleted, which works while others hold it open if
    // they share write access. A missing log is not created.
    HANDLE h = CreateFileA(tsLogPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(h, 0, NULL, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
}

// The search resumes after each match, so "aa" occurs twice in "aaaa". The text searched for must
// not be empty, or the position would never advance.
int tsCount(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        n++;
    return n;
}

int tsLogCount(const std::string &text) { return tsCount(tsLogText(), text); }

// Answers the child's exit code, or -998 when the pipe and -997 when the process could not be
// created.
int tsRunChild(const std::string &commandLine, DWORD timeoutMs, std::string *output)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE rd = NULL, wr = NULL;
    if (output && !CreatePipe(&rd, &wr, &sa, 0))
        return -998;
    // Only the write end is meant for the child, so the read end is taken out of inheritance.
    if (rd)
        SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    if (output) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = wr;
        si.hStdError = wr;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, hence the zero-terminated copy.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    if (!CreateProcessA(NULL, cmd.data(), NULL, NULL, output ? TRUE : FALSE, 0, NULL, NULL, &si, &pi)) {
        if (rd) {
            CloseHandle(rd);
            CloseHandle(wr);
        }
        return -997;
    }
    // The child holds its own inherited copy; with this one closed, the pipe breaks once the last
    // writer is gone.
    if (wr)
        CloseHandle(wr);
    DWORD start = GetTickCount();
    bool timedOut = false;
    for (;;) {
        if (rd) {
            DWORD avail = 0;
            // Peeking first keeps ReadFile from blocking on a quiet child, which would keep the
            // timeout below from being reached. Draining on every round keeps a talkative child
            // from stalling on a full pipe.
            while (PeekNamedPipe(rd, NULL, 0, NULL, &avail, NULL) && avail > 0) {
                char buf[4096];
                DWORD got = 0;
                if (!ReadFile(rd, buf, sizeof(buf), &got, NULL) || got == 0)
                    break;
                output->append(buf, got);
            }
        }
        if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0)
            break;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (GetTickCount() - start > timeoutMs) {
            TerminateProcess(pi.hProcess, 999);
            // TerminateProcess returns before the process is gone, so its end is awaited, for 5 s
            // at most.
            WaitForSingleObject(pi.hProcess, 5000);
            timedOut = true;
            break;
        }
    }
    if (rd) {
        char buf[4096];
        DWORD got = 0, avail = 0;
        // Picks up what was written between the last drain and the exit. It stops at an empty pipe
        // instead of waiting for its end, as a grandchild may still hold the write end.
        while (PeekNamedPipe(rd, NULL, 0, NULL, &avail, NULL) && avail > 0 &&
               ReadFile(rd, buf, sizeof(buf), &got, NULL) && got > 0)
            output->append(buf, got);
        CloseHandle(rd);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return timedOut ? -999 : (int)code;
}

void tsResetStore()
{
    std::string key = tsCfgKey();
    // An empty name would aim the delete at HKEY_CURRENT_USER itself instead of a key below it.
    if (!key.empty())
        RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
}

void tsRemoveTree(const std::string &dir)
{
    std::string base = dir;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    // An empty path or bare slashes end here; otherwise the search pattern would become "\*", the
    // root of the current drive.
    if (base.empty())
        return;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = base + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                tsRemoveTree(path);
            } else {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(h, &fd));
        // The search handle is closed before the folder is removed, since an open one can hold the
        // folder back.
        FindClose(h);
    }
    RemoveDirectoryA(base.c_str());
}

void tsEmptyFolder(const std::string &dir)
{
    // Without its trailing backslash, dir would act as a name prefix and match its siblings.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA((dir + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

bool tsIsTestChild()
{
    char buf[8];
    return GetEnvironmentVariableA("QEL_TEST_CHILD", buf, sizeof(buf)) > 0;
}

// Call it from a running test, whose name becomes the filter, and return from the test when it
// answers false. That answer does not depend on the child's result; a failure is reported by the
// EXPECT_TRUE.
bool tsRunTestInChild(std::string *output)
{
    if (tsIsTestChild())
        return true;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    std::string cmd = std::string("\"") + exe + "\" --gtest_filter=" + info->test_suite_name() + "." +
                      info->name();
    SetEnvironmentVariableA("QEL_TEST_CHILD", "1");
    std::string out;
    int rc = tsRunChild(cmd, 120000, &out);
    // Cleared again so that later tests in this process still see themselves as the parent.
    SetEnvironmentVariableA("QEL_TEST_CHILD", nullptr);
    // The exit code alone is not enough: a filter that matches no test can also end with 0.
    EXPECT_TRUE(rc == 0 && out.find("[  PASSED  ] 1 test") != std::string::npos)
        << "exit code " << rc << "\n" << out;
    if (output)
        *output = out;
    return false;
}
