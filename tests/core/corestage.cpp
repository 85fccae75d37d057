// Test folders for the core and the programs run in them (see corestage.h).
#include "corestage.h"
#include "testsupport.h"
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

// The files stageFolder holds back from its general copy; a folder gets them only through its
// module set.
static const char *const kModules[] = {"qelint.dll", "qelext.dll", "qelnet2.dll", "qelctl.dll",
                                       "qellcd.dll", "qelhttpd2.dll", "qelhttpd.dll", "qelnewfeature.dll",
                                       "qelorrery.dll", "qeludpcmd.dll", "ksync.dll"};

ModuleSet allModules()
{
    ModuleSet s;
    for (const char *m : kModules)
        s.push_back({m, m});
    return s;
}

// Each file keeps its own name. The names are not checked against kModules.
ModuleSet onlyModules(const std::vector<std::string> &files)
{
    ModuleSet s;
    for (const auto &f : files)
        s.push_back({f, f});
    return s;
}

static std::string lower(std::string s)
{
    for (auto &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// Files of the channel modules (and their variants) that only a module set
// brings into a folder.
static bool isModuleFile(const std::string &name)
{
    // Windows file names ignore case, so the comparison does too.
    std::string n = lower(name);
    for (const char *m : kModules)
        if (n == m)
            return true;
    // rfind with position 0 tests for a prefix: "qelext_a.dll" matches, "qelext.dll" is caught by
    // the loop above.
    return n.rfind("qelext_", 0) == 0 || n == "tloadme.dll";
}

// Declared ahead because the set of folders it fills is defined at the end of the file.
void noteStage(const std::string &dir);

// Empties the folder, copies every DLL from the build folder that is not a channel module, adds
// the test host, and finally the requested modules. Copy failures are not reported, so a misspelt
// module is simply absent from the folder.
std::string stageFolder(const std::string &name, const ModuleSet &modules)
{
    std::string bin = tsBinDir();
    std::string dir = tsConfigDir() + "stage_" + name + "\\";
    CreateDirectoryA(dir.c_str(), NULL);
    noteStage(dir);
    // Start empty so a module left from an earlier run is not found.
    tsEmptyFolder(dir);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((bin + "*.dll").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!isModuleFile(fd.cFileName))
                CopyFileA((bin + fd.cFileName).c_str(), (dir + fd.cFileName).c_str(), FALSE);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    CopyFileA((bin + "corechild.exe").c_str(), (dir + "corechild.exe").c_str(), FALSE);
    // The second name may differ from the first, so the pair {"qelext_a.dll", "qelext.dll"} puts a
    // variant in the place of the normal module.
    for (const auto &m : modules)
        CopyFileA((bin + m.first).c_str(), (dir + m.second).c_str(), FALSE);
    return dir;
}

std::string runCore(const std::string &folder, const std::string &steps, int *exitCode, unsigned timeoutMs)
{
    std::string out;
    int rc = tsRunChild("\"" + folder + "corechild.exe\" " + steps, timeoutMs, &out);
    if (exitCode)
        *exitCode = rc;
    // The child's text-mode output ends lines with \r\n; without the \r, tests can match across
    // lines with plain "\n".
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

// The first matching line wins. End the prefix with a space: "open 3 " reads 3 from "open 3 3" and
// skips "open 30 -1", which "open 3" would also match. INT64_MIN keeps a missing line apart from a
// real answer of -1.
long long outValue(const std::string &output, const std::string &prefix)
{
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(pos, end - pos);
        if (line.rfind(prefix, 0) == 0)
            return strtoll(line.c_str() + prefix.size(), NULL, 0);
        pos = end + 1;
    }
    return INT64_MIN;
}

std::string logFrom(const std::string &marker)
{
    std::string log = tsLogText();
    size_t p = log.find(marker);
    return p == std::string::npos ? std::string() : log.substr(p);
}

void *startCore(const std::string &folder, const std::string &steps)
{
    std::string cmd = "\"" + folder + "corechild.exe\" " + steps;
    // CreateProcessA takes a non-const command line, hence a writable copy with its own
    // terminator.
    std::vector<char> buf(cmd.begin(), cmd.end());
    buf.push_back(0);
    // Its output goes nowhere: tests read the log and the journal.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    // The handle must be inheritable, and CreateProcessA told to inherit, for the child to use it
    // as its output.
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, NULL);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = nul;
    si.hStdError = nul;
    PROCESS_INFORMATION pi = {};
    BOOL ok = CreateProcessA(NULL, buf.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    // The child has its own inherited copy by now, so closing ours does not affect it.
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!ok)
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Takes over the handle from startCore and closes it, so call it once per process. A null handle,
// meaning the start failed, gives -997; a timeout gives -999 whatever exit code the killed process
// reports.
int finishCore(void *process, unsigned timeoutMs)
{
    if (!process)
        return -997;
    HANDLE h = (HANDLE)process;
    DWORD code = 0;
    if (WaitForSingleObject(h, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(h, 999);
        // TerminateProcess returns before the process is gone. Waiting gives it time to let go of
        // its files, which the folder clean-up has to delete.
        WaitForSingleObject(h, 5000);
        code = (DWORD)-999;
    } else {
        GetExitCodeProcess(h, &code);
    }
    CloseHandle(h);
    return (int)code;
}

// Creates the event if the child has not got that far yet, so it may be called straight after
// startCore.
bool waitHeld(const std::string &name, unsigned timeoutMs)
{
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, (name + "_ready").c_str());
    bool ok = WaitForSingleObject(ready, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return ok;
}

// Call it after waitHeld has succeeded. If the child had not yet opened the event, closing this
// handle would destroy it, and the child would create a fresh, unset one and wait out its 20
// seconds.
void releaseHeld(const std::string &name)
{
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, (name + "_go").c_str());
    SetEvent(go);   // the held child has the event open: it stays set for it
    CloseHandle(go);
}

#include "koutil.h"

void storeSet(const char *key, const char *name, uint32_t value)
{
    koCFGValueDword(KO_ROOT_PROGRAM, key, name, &value, KO_CFG_WRITE);
}

bool storeGet(const char *key, const char *name, uint32_t *value)
{
    return koCFGValueDword(KO_ROOT_PROGRAM, key, name, value, KO_CFG_READ) == 0;
}

// A missing key or value is silently ignored.
void storeDelete(const char *key, const char *name)
{
    std::string path = tsCfgKey() + "\\" + key;
    HKEY h = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
        RegDeleteValueA(h, name);
        RegCloseKey(h);
    }
}

// Removes the stage folders when the test executable ends.
#include <gtest/gtest.h>
#include <set>

// A function-local static is built on first use, so it is ready even for a caller running during
// static initialisation.
static std::set<std::string> &stagesMade()
{
    static std::set<std::string> s;
    return s;
}

namespace {
// Googletest owns the registered object and calls TearDown after all tests. RemoveDirectoryA
// removes only an empty folder, so the emptying comes first.
class StageCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        for (const auto &dir : stagesMade()) {
            tsEmptyFolder(dir);
            RemoveDirectoryA(dir.c_str());
        }
    }
};
::testing::Environment *const s_cleanup = ::testing::AddGlobalTestEnvironment(new StageCleanup);
} // namespace

// Staging the same folder again adds nothing, as the set holds each path once.
void noteStage(const std::string &dir)
{
    stagesMade().insert(dir);
}
