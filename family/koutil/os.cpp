// Operating-system layer: locks, threads, folders, files, libraries.
#include "koutil.h"
#include "koutil_internal.h"
#include <stdio.h>
#include <string.h>

// What came through this library's section and thread calls, for tests:
// a section made here must be entered here too (the family's library need
// not keep its sections the way Windows does).
static volatile LONG g_sectionEnters = 0;
static volatile LONG g_threadsClosed = 0;

extern "C" void koOSCallCounts(long *sectionEnters, long *threadsClosed)
{
    if (sectionEnters)
        *sectionEnters = InterlockedCompareExchange(&g_sectionEnters, 0, 0);
    if (threadsClosed)
        *threadsClosed = InterlockedCompareExchange(&g_threadsClosed, 0, 0);
}

extern "C" void koOSInitializeCriticalSection(CRITICAL_SECTION *lock)
{
    if (lock)
        InitializeCriticalSection(lock);
}
extern "C" void koOSEnterCriticalSection(CRITICAL_SECTION *lock)
{
    if (lock) {
        EnterCriticalSection(lock);
        InterlockedIncrement(&g_sectionEnters);
    }
}
extern "C" void koOSLeaveCriticalSection(CRITICAL_SECTION *lock)
{
    if (lock)
        LeaveCriticalSection(lock);
}
extern "C" void koOSDeleteCriticalSection(CRITICAL_SECTION *lock)
{
    if (lock)
        DeleteCriticalSection(lock);
}

typedef HRESULT(WINAPI *SetThreadDescriptionFn)(HANDLE, PCWSTR);

// SetThreadDescription is looked up at run time because older Windows versions lack it; a direct
// import would keep the library from loading there. Without it the thread just stays unnamed.
static void nameThread(HANDLE thread, const char *name)
{
    if (!name || !name[0])
        return;
    HMODULE k = GetModuleHandleA("kernelbase.dll");
    if (!k)
        k = GetModuleHandleA("kernel32.dll");
    auto fn = k ? (SetThreadDescriptionFn)(void *)GetProcAddress(k, "SetThreadDescription") : nullptr;
    if (!fn)
        return;
    wchar_t wide[128];
    // The conversion gives 0 when the name and its terminator do not fit in 128 wide characters,
    // and the thread then gets no name.
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 128) > 0)
        fn(thread, wide);
}

extern "C" HANDLE koOSCreateThread(void *security, size_t stack, KO_THREAD_PROC procedure,
                                   void *argument, uint32_t flags, uint32_t *id, const char *name)
{
    if (!procedure)
        return NULL;
    DWORD tid = 0;
    // Unless flags asks for a suspended start, the procedure may already be running before *id is
    // filled in and the name is set, so it must not rely on either.
    HANDLE h = CreateThread((LPSECURITY_ATTRIBUTES)security, stack, procedure, argument, flags, &tid);
    if (!h)
        return NULL;
    if (id)
        *id = tid;
    nameThread(h, name);
    return h;
}

extern "C" void koOSExitThread(uint32_t code)
{
    ExitThread(code);
}

extern "C" int koOSGetExitCodeThread(HANDLE thread, uint32_t *code, const char *)
{
    DWORD c = 0;
    if (!thread || !GetExitCodeThread(thread, &c))
        return 0;
    if (code)
        *code = c;
    return 1;
}

extern "C" int koOSTerminateThread(HANDLE thread, uint32_t code, const char *)
{
    return thread && TerminateThread(thread, code) ? 1 : 0;
}

extern "C" int koOSCloseThread(HANDLE thread, const char *)
{
    if (!thread || !CloseHandle(thread))
        return 0;
    InterlockedIncrement(&g_threadsClosed);
    return 1;
}

extern "C" int koOSGetCWD(char *buffer)
{
    if (!buffer)
        return 0;
    // The buffer must hold MAX_PATH bytes. A result of MAX_PATH or more is a size needed, not a
    // path.
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

extern "C" int koOSChangeDir(const char *path)
{
    return path && SetCurrentDirectoryA(path) ? 0 : -1;
}

bool moduleDirOf(const void *address, char *out, size_t size)
{
    HMODULE mod = NULL;
    // Any address inside a loaded module identifies it. The reference count is left alone, so
    // there is no handle to free.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)address, &mod))
        return false;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(mod, path, MAX_PATH);
    // A path that was cut returns the full buffer size, hence the test for n >= MAX_PATH.
    if (n == 0 || n >= MAX_PATH)
        return false;
    char *slash = strrchr(path, '\\');
    if (!slash)
        return false;
    // Cuts just after the last backslash: "C:\app\x.dll" becomes "C:\app\".
    slash[1] = 0;
    if (strlen(path) >= size)
        return false;
    strcpy(out, path);
    return true;
}

extern "C" int koOSGetAppDir(char *buffer)
{
    if (!buffer)
        return 0;
    // The return address lies in the calling library. It has to be taken here: inside moduleDirOf
    // it would point into this library instead.
    if (!moduleDirOf(__builtin_return_address(0), buffer, MAX_PATH)) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

void makeDirs(const char *path)
{
    char tmp[MAX_PATH];
    if (snprintf(tmp, sizeof(tmp), "%s", path) >= (int)sizeof(tmp))
        return;
    for (char *p = tmp; *p; p++) {
        // A leading separator and the one after a drive colon are skipped. For "C:\a\b" the loop
        // makes "C:\a" and the call after it makes "C:\a\b".
        if ((*p == '\\' || *p == '/') && p > tmp && p[-1] != ':') {
            char c = *p;
            *p = 0;
            // The result is ignored because the call also fails for a folder that already exists.
            CreateDirectoryA(tmp, NULL);
            *p = c;
        }
    }
    CreateDirectoryA(tmp, NULL);
}

extern "C" int koOSGetConfigDir(char *buffer)
{
    if (!buffer)
        return 0;
    char dir[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("KORVANE_CONFIG_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        char common[MAX_PATH];
        n = GetEnvironmentVariableA("ProgramData", common, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            n = GetEnvironmentVariableA("ALLUSERSPROFILE", common, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            strcpy(common, "C:\\ProgramData");
        if (snprintf(dir, sizeof(dir), "%s\\Korvane", common) >= (int)sizeof(dir))
            return 0;
    }
    size_t len = strlen(dir);
    if (len > 0 && dir[len - 1] != '\\' && dir[len - 1] != '/') {
        // Room is needed for the backslash and the zero: 258 characters still fit in 260 bytes,
        // 259 do not.
        if (len + 1 >= MAX_PATH)
            return 0;
        dir[len++] = '\\';
        dir[len] = 0;
    }
    makeDirs(dir);
    // The buffer is filled last, so a failed call leaves it unchanged.
    strcpy(buffer, dir);
    return 1;
}

extern "C" int koOSMakeDir(const char *path, int)
{
    if (!path)
        return -1;
    makeDirs(path);
    // Judges by what is there now: an existing folder counts as success, a file of that name as
    // failure.
    DWORD a = GetFileAttributesA(path);
    return (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) ? 0 : -1;
}

extern "C" int koOSFileExists(const char *path)
{
    // A folder counts as existing too.
    return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

extern "C" int koOSDeleteFile(const char *path)
{
    return path && DeleteFileA(path) ? 0 : -1;
}

extern "C" HMODULE koOSLoadLibrary(const char *file, int flags)
{
    if (!file || !file[0])
        return NULL;
    // Bare means no separator and no drive colon. Other names go to LoadLibraryA as given, even
    // with flag 2.
    bool bare = !strchr(file, '\\') && !strchr(file, '/') && !strchr(file, ':');
    if ((flags & 2) && bare) {
        char dir[MAX_PATH];
        char full[MAX_PATH];
        if (moduleDirOf(__builtin_return_address(0), dir, sizeof(dir)) &&
            snprintf(full, sizeof(full), "%s%s", dir, file) < (int)sizeof(full))
            return LoadLibraryExA(full, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
        // There is no fallback to the ordinary search, which could pick up a library of the same
        // name from another folder.
        return NULL;
    }
    return LoadLibraryA(file);
}

extern "C" void *koOSGetProcAddress(HMODULE library, const char *name)
{
    if (!library || !name)
        return NULL;
    return (void *)GetProcAddress(library, name);
}

extern "C" int koOSFreeLibrary(HMODULE library)
{
    return library && FreeLibrary(library) ? 1 : 0;
}

extern "C" int koOSSerialSetupSystem(int)
{
    return 0;
}

extern "C" int koOSSetPriorityClass(HANDLE process, uint32_t priorityClass)
{
    return process && SetPriorityClass(process, priorityClass) ? 1 : 0;
}
