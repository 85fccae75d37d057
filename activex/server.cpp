// The in-process server's exports: the class object, the unload check
// (which quits the library when nothing is alive any more) and
// self-registration of the class and of type library resource 1.
#include "qelcom.h"
#include "qel.h"
#include "core.h"
#include <stdio.h>

#define IDR_ORVEXX_SCRIPT 102

// "{xxxxxxxx-...}" of a GUID, for registry paths.
static void guidText(REFGUID guid, WCHAR *text, int size)
{
    StringFromGUID2(guid, text, size);
}

// Key of the type library under the neutral locale: Wine's marshaller in
// a multi-threaded apartment looks the library up there.
static void neutralKeyPath(WCHAR *path, size_t size)
{
    WCHAR lib[40];
    guidText(LIBID_VEDULib, lib, 40);
    _snwprintf(path, size, L"TypeLib\\%ls\\1.0\\0", lib);
    path[size - 1] = 0;
}

static HRESULT registerTypeLib(void)
{
    WCHAR path[MAX_PATH];
    DWORD len = GetModuleFileNameW(qelComInstance(), path, MAX_PATH);
    if (len == 0 || len >= MAX_PATH)
        return E_FAIL;
    ITypeLib *lib = NULL;
    HRESULT hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLib(lib, path, NULL);
    lib->Release();
    if (FAILED(hr))
        return hr;

    WCHAR key[128];
    neutralKeyPath(key, 128);
    wcscat(key, L"\\win64");
    HKEY created;
    LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, NULL, 0, KEY_WRITE, NULL, &created, NULL);
    if (rc == ERROR_SUCCESS) {
        UniqueKey hkey(created);
        rc = RegSetValueExW(hkey.get(), NULL, 0, REG_SZ, (const BYTE *)path,
                            (DWORD)((wcslen(path) + 1) * sizeof(WCHAR)));
    }
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

static bool classesKeyExists(const WCHAR *path)
{
    HKEY opened;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    UniqueKey key(opened);
    return true;
}

static HRESULT unregisterTypeLib(void)
{
    WCHAR key[128];
    neutralKeyPath(key, 128);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
    // Nothing registered is not a failure of unregistration.
    WCHAR lib[40], version[80];
    guidText(LIBID_VEDULib, lib, 40);
    _snwprintf(version, 80, L"TypeLib\\%ls\\1.0", lib);
    version[79] = 0;
    if (!classesKeyExists(version))
        return S_OK;
    return UnRegisterTypeLib(LIBID_VEDULib, 1, 0, 1033, SYS_WIN64);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid,
                         LPVOID *object)
{
    if (!object)
        return E_POINTER;
    *object = NULL;
    if (!IsEqualCLSID(clsid, CLSID_OrvexX))
        return CLASS_E_CLASSNOTAVAILABLE;
    return qelComGetFactory(riid, object);
}

STDAPI DllCanUnloadNow(void)
{
    if (qelComLockCount() != 0)
        return S_FALSE;
    // The host is about to unload us: quit while the modules can still run
    // (a pipe client too). No thread of ours may outlive the unload.
    if (g_subSystemInited || g_subSystemStarted || (!g_inProcess && qelPipeClientConnected()))
        qelQuit();
    else
        MetaBaseStopInternalThreads();
    return S_OK;
}

STDAPI DllRegisterServer(void)
{
    HRESULT hr = qelComRunScript(IDR_ORVEXX_SCRIPT, TRUE);
    if (SUCCEEDED(hr))
        hr = registerTypeLib();
    return hr;
}

STDAPI DllUnregisterServer(void)
{
    HRESULT hr = qelComRunScript(IDR_ORVEXX_SCRIPT, FALSE);
    if (SUCCEEDED(hr))
        hr = unregisterTypeLib();
    return hr;
}
