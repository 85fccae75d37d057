// The main job: a host that loads qel.dll and drives the channels of the
// simulated recorder, printing what it sees.
#include "qel.h"
#include <windows.h>
#include <stdio.h>

static void printVersion()
{
    HMODULE lib = GetModuleHandleA("qel.dll");
    char path[MAX_PATH];
    GetModuleFileNameA(lib, path, MAX_PATH);
    DWORD dummy = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &dummy);
    if (size == 0) {
        printf("qel.dll: no version information\n");
        return;
    }
    char *data = new char[size];
    VS_FIXEDFILEINFO *info = nullptr;
    UINT len = 0;
    if (GetFileVersionInfoA(path, 0, size, data) && VerQueryValueA(data, "\\", (void **)&info, &len) && info)
        printf("qel.dll version %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(info->dwFileVersionMS),
               (unsigned long)LOWORD(info->dwFileVersionMS), (unsigned long)HIWORD(info->dwFileVersionLS),
               (unsigned long)LOWORD(info->dwFileVersionLS));
    delete[] data;
}

int main()
{
    printVersion();
    Orvex r;
    InitCmdRecord(&r, ctGetState);
    printf("record size %lu, magic 0x%08lX\n", (unsigned long)r.dwSize, (unsigned long)r.dwMagic);
    printf("done\n");
    return 0;
}
