// Loads and unloads qel.dll and prints the process priority class before,
// in between and after: "<before> <loaded> <unloaded>" in hex.
#include <windows.h>
#include <stdio.h>

int main()
{
    SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
    DWORD before = GetPriorityClass(GetCurrentProcess());
    HMODULE qel = LoadLibraryA("qel.dll");
    if (!qel) {
        printf("load failed %lu\n", GetLastError());
        return 1;
    }
    DWORD loaded = GetPriorityClass(GetCurrentProcess());
    FreeLibrary(qel);
    DWORD unloaded = GetPriorityClass(GetCurrentProcess());
    printf("%lx %lx %lx\n", before, loaded, unloaded);
    return 0;
}
