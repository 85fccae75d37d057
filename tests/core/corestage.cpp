#include "corestage.h"
#include "testsupport.h"
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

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
    std::string n = lower(name);
    for (const char *m : kModules)
        if (n == m)
            return true;
    return n.rfind("qelext_", 0) == 0 || n == "tloadme.dll";
}

std::string stageFolder(const std::string &name, const ModuleSet &modules)
{
    std::string bin = tsBinDir();
    std::string dir = bin + "stage_" + name + "\\";
    CreateDirectoryA(dir.c_str(), NULL);
    // Start empty so a module left from an earlier run is not found.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((dir + fd.cFileName).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    h = FindFirstFileA((bin + "*.dll").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!isModuleFile(fd.cFileName))
                CopyFileA((bin + fd.cFileName).c_str(), (dir + fd.cFileName).c_str(), FALSE);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    CopyFileA((bin + "corechild.exe").c_str(), (dir + "corechild.exe").c_str(), FALSE);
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
    return out;
}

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

void setModuleScript(const std::string &text)
{
    std::string path = tsConfigDir() + "modules.script";
    if (text.empty()) {
        DeleteFileA(path.c_str());
        SetEnvironmentVariableA("QEL_MODULE_SCRIPT", NULL);
        return;
    }
    tsWriteFile(path, text);
    SetEnvironmentVariableA("QEL_MODULE_SCRIPT", path.c_str());
}

std::string logFrom(const std::string &marker)
{
    std::string log = tsLogText();
    size_t p = log.find(marker);
    return p == std::string::npos ? std::string() : log.substr(p);
}
