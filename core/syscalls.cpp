// The router's system calls, behind one seam: a set QEL_SYSCALLS turns the
// machine-wide ones into recorded lines, so tests can exercise the guards
// and the results without ending the session.
#include "syscalls.h"
#include "scoped.h"
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// True whenever QEL_SYSCALLS is set at all; path is empty when it does not
// fit (the call is then neither made nor written down).
static bool recordPath(char *path, DWORD size)
{
    DWORD n = GetEnvironmentVariableA("QEL_SYSCALLS", path, size);
    if (n >= size)
        path[0] = 0;
    return n > 0;
}

static void record(const char *path, const char *what, const char *text)
{
    if (!path[0])
        return;
    UniqueFile f(CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, NULL));
    if (!f)
        return;
    char line[1200];
    int n = snprintf(line, sizeof(line), "%s %s\n", what, text ? text : "");
    if (n > (int)sizeof(line) - 1)
        n = (int)sizeof(line) - 1;
    DWORD written = 0;
    WriteFile(f.get(), line, (DWORD)n, &written, NULL);
}

// A word of QEL_SYSCALLS_FAIL; for "run" the error code after '='.
static bool failWanted(const char *word, uint32_t *code = nullptr)
{
    char list[256];
    DWORD n = GetEnvironmentVariableA("QEL_SYSCALLS_FAIL", list, sizeof(list));
    if (n == 0 || n >= sizeof(list))
        return false;
    size_t len = strlen(word);
    for (char *p = list; (p = strstr(p, word)) != nullptr; p += len) {
        bool start = p == list || p[-1] == ' ' || p[-1] == ',';
        char after = p[len];
        if (!start)
            continue;
        if (after == 0 || after == ' ' || after == ',')
            return true;
        if (after == '=' && code) {
            *code = (uint32_t)strtoul(p + len + 1, nullptr, 10);
            return true;
        }
    }
    return false;
}

int sysRestartMachine(int reboot)
{
    char path[MAX_PATH];
    bool recording = recordPath(path, sizeof(path));

    UniqueHandle token;
    if ((recording && failWanted("token")) ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        token.release(); // a failed open leaves no handle to close
        return SYS_RESTART_NOTHING;
    }
    TOKEN_PRIVILEGES tp = {};
    LookupPrivilegeValueA(NULL, "SeShutdownPrivilege", &tp.Privileges[0].Luid);
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    BOOL adjusted = AdjustTokenPrivileges(token.get(), FALSE, &tp, 0, NULL, NULL);
    token.reset();
    if ((recording && failWanted("privilege")) || !adjusted)
        return SYS_RESTART_NOTHING;

    if (recording) {
        // never the real call while recording
        record(path, "restart", reboot ? "reboot" : "shutdown");
        return failWanted("restart") ? SYS_RESTART_FAILED : SYS_RESTART_DONE;
    }
    BOOL ok;
    if (reboot)
        ok = ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
    else
        ok = InitiateSystemShutdownA(NULL, (char *)"QEL:Remote Shutdown Call", 10, TRUE, FALSE);
    return ok ? SYS_RESTART_DONE : SYS_RESTART_FAILED;
}

int sysRunProgram(const char *file, const char *parameters, uint32_t *error)
{
    char path[MAX_PATH];
    if (recordPath(path, sizeof(path))) {
        char text[1100];
        snprintf(text, sizeof(text), "%s|%s", file ? file : "", parameters ? parameters : "");
        record(path, "run", text);
        uint32_t code = 0;
        if (failWanted("run", &code)) {
            *error = code;
            return 0;
        }
    }
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS;
    info.hwnd = NULL;
    info.lpVerb = "open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = NULL;
    info.nShow = SW_SHOW;
    if (ShellExecuteExA(&info))
        return 1;
    *error = GetLastError();
    return 0;
}

void sysCloseWindow(HWND window)
{
    char path[MAX_PATH];
    if (recordPath(path, sizeof(path))) {
        char title[520] = {};
        GetWindowTextA(window, title, sizeof(title));
        record(path, "close", title);
    }
    // a window that stopped taking messages must not hold up the router
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_CANCELMODE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, SYS_CANCELMODE_LIMIT_MS,
                        &ignored);
    PostMessageA(window, WM_CLOSE, 0, 0);
}
