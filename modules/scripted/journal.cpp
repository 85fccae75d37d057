// The journal of received calls, shared by threads and processes.
#include "modscript.h"
#include "scoped.h"
#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <string>

// Builds one text line per received call and appends it to the file named by QEL_JOURNAL.
// modFileName supplies the line's first word and keeps it in s_fileName, where an empty string
// means not looked up yet. The line is finished before the mutex is taken, so other writers wait
// only for the file work.
static char s_fileName[MAX_PATH];

const char *modFileName(void)
{
    if (s_fileName[0])
        return s_fileName;
    HMODULE self = NULL;
    char path[MAX_PATH] = "";
    // The address of a function in here finds the DLL this code is linked into, not the host
    // program. The reference count is left alone, so there is no handle to free.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)(void *)&modFileName, &self))
        GetModuleFileNameA(self, path, MAX_PATH);
    const char *base = strrchr(path, '\\');
    base = base ? base + 1 : path;
    char tmp[MAX_PATH];
    size_t i = 0;
    for (; base[i] && i + 1 < sizeof(tmp); i++)
        tmp[i] = (char)tolower((unsigned char)base[i]);
    tmp[i] = 0;
    memcpy(s_fileName, tmp, i + 1);
    return s_fileName;
}

void modJournal(const char *entry, int argCount, const int64_t *args, const Orvex *record)
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QEL_JOURNAL", path, sizeof(path));
    // A result of sizeof(path) or more is the size needed: a name too long turns the journal off.
    if (n == 0 || n >= sizeof(path))
        return;
    std::string line;
    char buf[64];
    snprintf(buf, sizeof(buf), " %lu %s %d", (unsigned long)GetCurrentProcessId(), entry, argCount);
    line = modFileName();
    line += buf;
    for (int i = 0; i < argCount; i++) {
        snprintf(buf, sizeof(buf), " %lld", (long long)args[i]);
        line += buf;
    }
    if (record) {
        static const char hex[] = "0123456789ABCDEF";
        const unsigned char *p = (const unsigned char *)record;
        line += ' ';
        for (size_t i = 0; i < sizeof(Orvex); i++) {
            // High half first: the byte 0xA7 becomes "A7".
            line += hex[p[i] >> 4];
            line += hex[p[i] & 15];
        }
    }
    line += '\n';

    // Locals are destroyed in reverse order, so the file goes before the lock and the lock before
    // the mutex handle.
    UniqueHandle mutex(CreateMutexA(NULL, FALSE, "Local\\qelModuleJournal"));
    MutexLock held(mutex.get(), 10000);
    UniqueFile f(CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
    if (f) {
        DWORD put = 0;
        WriteFile(f.get(), line.data(), (DWORD)line.size(), &put, NULL);
    }
}
