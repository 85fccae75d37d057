// The log: one call, one entry, written whole under a lock so entries from
// several threads never interleave; the file is opened for append with
// sharing so several processes can write to it.
#include "koutil.h"
#include "koutil_internal.h"
#include "scoped.h"
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns printf-style calls into entries appended to one log file. Each public function formats its
// text into a heap buffer, hands it to writeEntry and frees it afterwards. The file handle is
// shared by all threads and is touched only under the lock, which is itself set up once on first
// use. The file opens with the first entry and stays open until ErrLogClose.
static INIT_ONCE g_logOnce = INIT_ONCE_STATIC_INIT;
static CRITICAL_SECTION g_logLock;
static HANDLE g_logFile = INVALID_HANDLE_VALUE;

static BOOL CALLBACK initLogLock(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&g_logLock);
    return TRUE;
}

static void logPath(char *out, size_t size)
{
    DWORD n = GetEnvironmentVariableA("KORVANE_LOG_FILE", out, (DWORD)size);
    if (n > 0 && n < size)
        return;
    char dir[MAX_PATH];
    koOSGetConfigDir(dir);
    snprintf(out, size, "%sqel.log", dir);
}

static void writeEntry(const char *text, size_t len)
{
    InitOnceExecuteOnce(&g_logOnce, initLogLock, NULL, NULL);
    CritSecLock lock(&g_logLock);
    // A failed open leaves the handle invalid: this entry is dropped and the next one tries again.
    if (g_logFile == INVALID_HANDLE_VALUE) {
        char path[MAX_PATH];
        logPath(path, sizeof(path));
        // Append access without general write access puts each write at the current end of the
        // file, even when another process has added to it meanwhile.
        g_logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    }
    if (g_logFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(g_logFile, text, (DWORD)len, &written, NULL);
    }
}

// Formats into a heap buffer of the exact size.
static char *formatV(const char *format, va_list args, size_t *lenOut)
{
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(NULL, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return NULL;
    char *buf = (char *)malloc((size_t)n + 1);
    if (!buf)
        return NULL;
    vsnprintf(buf, (size_t)n + 1, format, args);
    *lenOut = (size_t)n;
    return buf;
}

extern "C" void ErrOut(const char *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    size_t len = 0;
    char *text = formatV(format, args, &len);
    va_end(args);
    if (text) {
        writeEntry(text, len);
        free(text);
    }
}

// Turns a variable argument list into the va_list that formatV takes. The caller frees the result.
static char *formatF(size_t *len, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = formatV(format, args, len);
    va_end(args);
    return text;
}

extern "C" void ErrFmtOut(uint32_t /*level*/, int, int, const char *format, const char *text)
{
    if (!format)
        return;
    size_t len = 0;
    char *entry = formatF(&len, format, text ? text : "");
    if (entry) {
        writeEntry(entry, len);
        free(entry);
    }
}

extern "C" void _DbgOut(const char *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    size_t len = 0;
    char *text = formatV(format, args, &len);
    va_end(args);
    if (text) {
        writeEntry(text, len);
        OutputDebugStringA(text);
        free(text);
    }
}

extern "C" void ErrLogClose(void)
{
    // The close may come before any entry, so the lock has to be set up here too.
    InitOnceExecuteOnce(&g_logOnce, initLogLock, NULL, NULL);
    CritSecLock lock(&g_logLock);
    if (g_logFile != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(g_logFile);
        CloseHandle(g_logFile);
        // The invalid value tells writeEntry to open the file again.
        g_logFile = INVALID_HANDLE_VALUE;
    }
}
