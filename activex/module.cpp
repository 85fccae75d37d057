// The COM module object: the library's instance, the lock count that
// DllCanUnloadNow reads, and the type information out of type library
// resource 1 that IDispatch and IProvideClassInfo answer with.
#include "qelcom.h"
#include "core.h"

static HINSTANCE g_comInstance;
static LONG g_comLocks;
static ITypeLib *g_comTypeLib;

HINSTANCE qelComInstance(void)
{
    if (!g_comInstance) {
        // Only when the entry point has not run our step (a static test
        // build): the module that holds this function.
        HMODULE self = NULL;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCWSTR)(void *)&qelComInstance, &self);
        g_comInstance = self;
    }
    return g_comInstance;
}

void qelComLock(void)
{
    InterlockedIncrement(&g_comLocks);
}

void qelComUnlock(void)
{
    InterlockedDecrement(&g_comLocks);
}

LONG qelComLockCount(void)
{
    return InterlockedCompareExchange(&g_comLocks, 0, 0);
}

static ITypeLib *loadTypeLib(void)
{
    ITypeLib *lib = (ITypeLib *)InterlockedCompareExchangePointer((void **)&g_comTypeLib, NULL, NULL);
    if (lib)
        return lib;
    WCHAR path[MAX_PATH];
    if (!GetModuleFileNameW(qelComInstance(), path, MAX_PATH))
        return NULL;
    // Resource 1 of the module itself; registration is a separate step.
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &lib)))
        return NULL;
    ITypeLib *prev = (ITypeLib *)InterlockedCompareExchangePointer((void **)&g_comTypeLib, lib, NULL);
    if (prev) {
        lib->Release();
        return prev;
    }
    return lib;
}

ITypeInfo *qelComTypeInfo(REFGUID guid)
{
    ITypeLib *lib = loadTypeLib();
    ITypeInfo *info = NULL;
    if (lib && FAILED(lib->GetTypeInfoOfGuid(guid, &info)))
        info = NULL;
    return info;
}

extern "C" void qelComDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_comInstance = instance;
        g_comLocks = 0;
    } else if (reason == DLL_PROCESS_DETACH) {
        // At process exit oleaut32 may already be gone: only an explicit
        // unload gives the type library back.
        if (g_comTypeLib && reserved == NULL)
            g_comTypeLib->Release();
        g_comTypeLib = NULL;
    }
}
