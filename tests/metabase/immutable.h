// Makes a file refuse writing for a while, from the Linux side.
#ifndef IMMUTABLE_H
#define IMMUTABLE_H

#include <windows.h>
#include <string>
#include <vector>
#include "testsupport.h"

// The Linux immutable flag of a file, set and cleared from the Linux side
// with chattr: under Wine, as root, file permissions do not stop a write,
// but an immutable file refuses it even through a handle already open.
class Immutable {
public:
    explicit Immutable(const std::string &path) : m_path(path) {}
    ~Immutable() { clear(); }
    // true once the file refuses writing; else why in reason.
    bool set(std::string *reason)
    {
        if (!locate(reason))
            return false;
        m_set = true;
        if (!run("+i") || !waitWritable(false)) {
            *reason = "chattr +i did not make " + m_unix + " unwritable (filesystem or capability)";
            clear();
            return false;
        }
        return true;
    }
    void clear()
    {
        if (!m_set)
            return;
        run("-i");
        waitWritable(true);
        m_set = false;
    }

private:
    bool locate(std::string *reason)
    {
        typedef char *(CDECL * UnixName)(LPCWSTR);
        UnixName toUnix = (UnixName)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
        if (!toUnix) {
            *reason = "not running under Wine: no Linux path for the file";
            return false;
        }
        std::wstring wide(m_path.begin(), m_path.end());
        char *name = toUnix(wide.c_str());
        if (!name) {
            *reason = "no Linux path for " + m_path;
            return false;
        }
        m_unix = name;
        HeapFree(GetProcessHeap(), 0, name);
        for (const char *tool : {"Z:\\usr\\bin\\chattr", "Z:\\bin\\chattr"}) {
            if (GetFileAttributesA(tool) != INVALID_FILE_ATTRIBUTES) {
                m_tool = tool;
                return true;
            }
        }
        *reason = "chattr is not installed";
        return false;
    }
    // Wine hands back a Linux program's process before it has run, so the
    // effect is waited for, not the process.
    bool run(const char *flag)
    {
        std::string cmd = m_tool + " " + flag + " \"" + m_unix + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return true;
    }
    bool waitWritable(bool writable)
    {
        return tsWaitFor(5000, [&] {
            HANDLE h = CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
            bool can = h != INVALID_HANDLE_VALUE;
            if (can)
                CloseHandle(h);
            return can == writable;
        });
    }
    std::string m_path, m_unix, m_tool;
    bool m_set = false;
};

#endif
