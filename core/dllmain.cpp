// The library's own steps in the DLL entry point: handles, the core's two
// locks and the host's priority class.
#include "core.h"

// Creates the core's two locks and raises the host process to high priority on load, and undoes
// both on unload, with the control's COM step run first on attach and last on detach.
HINSTANCE g_hInstance = NULL;
HANDLE g_hProcess = NULL;
CRITICAL_SECTION g_openLock;
CRITICAL_SECTION g_editLock;
volatile int32_t g_locksInitialised = 0;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        qelComDllMain(instance, reason, reserved);
        DisableThreadLibraryCalls(instance);
        g_hInstance = instance;
        g_hProcess = GetCurrentProcess();
        koOSInitializeCriticalSection(&g_openLock);
        koOSInitializeCriticalSection(&g_editLock);
        g_locksInitialised = 1;
        koOSSetPriorityClass(g_hProcess, HIGH_PRIORITY_CLASS);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Unloaded by FreeLibrary without a quit: the metabase's threads
        // run in this image and must not outlive it. (At process exit they
        // are gone already.)
        if (!reserved)
            MetaBaseStopThreadsAtUnload();
        if (g_hProcess)
            koOSSetPriorityClass(g_hProcess, NORMAL_PRIORITY_CLASS);
        g_locksInitialised = 0;
        koOSDeleteCriticalSection(&g_openLock);
        koOSDeleteCriticalSection(&g_editLock);
        qelComDllMain(instance, reason, reserved);
    }
    return TRUE;
}
