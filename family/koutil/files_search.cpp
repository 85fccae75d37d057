// File search by an absolute pattern, and the local time.
#include "koutil.h"
#include "scoped.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Lists the files that match a pattern and supplies a local time that the environment can
// override. The search passes each file name, without its folder, to the visitor; the file at
// which the visitor stops is still counted. The two functions share no state.
extern "C" int koOSFindFiles(const char *pattern, KO_FILE_VISIT visit, void *context)
{
    if (!pattern || !*pattern)
        return 0;
    WIN32_FIND_DATAA data;
    UniqueFind h(FindFirstFileA(pattern, &data));
    if (!h)
        return 0;
    int count = 0;
    do {
        // Here continue jumps to the loop condition, so the search still moves on to the next
        // entry.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        count++;
        if (visit && visit(data.cFileName, context) != 0)
            break;
    } while (FindNextFileA(h.get(), &data));
    return count;
}

// KORVANE_LOCAL_TIME="YYYY-MM-DD HH:MM[:SS]" pins the clock (tests).
extern "C" void koOSGetLocalTime(SYSTEMTIME *time)
{
    if (!time)
        return;
    GetLocalTime(time);
    char text[64];
    DWORD n = GetEnvironmentVariableA("KORVANE_LOCAL_TIME", text, sizeof(text));
    if (n == 0 || n >= sizeof(text))
        return;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Five fields are enough because the seconds are optional and stay 0. Text out of range leaves
    // the real time in place.
    if (sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 5 && mo >= 1 && mo <= 12 &&
        d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60) {
        time->wYear = (WORD)y;
        time->wMonth = (WORD)mo;
        time->wDay = (WORD)d;
        time->wHour = (WORD)h;
        time->wMinute = (WORD)mi;
        time->wSecond = (WORD)s;
        time->wMilliseconds = 0;
    }
}
