// Open media files are kept in one list so the quit can close them all.
#include "fileward_internal.h"
#include <stdlib.h>
#include <string.h>
#include <set>

static SRWLOCK g_lock = SRWLOCK_INIT;
static std::set<MediaFile *> g_open;

extern "C" MFHANDLE mfOpen(const char *name, uint32_t access, uint32_t share, void *security,
                           uint32_t creation, uint32_t flags, void *templ)
{
    if (!name || !name[0] || strlen(name) >= MAX_PATH)
        return 0;
    HANDLE h = CreateFileA(name, access, share, (LPSECURITY_ATTRIBUTES)security, creation,
                           flags ? flags : FILE_ATTRIBUTE_NORMAL, (HANDLE)templ);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    MediaFile *f = new MediaFile();
    f->file = h;
    strcpy(f->path, name);
    AcquireSRWLockExclusive(&g_lock);
    g_open.insert(f);
    ReleaseSRWLockExclusive(&g_lock);
    return (MFHANDLE)f;
}

extern "C" int32_t mfClose(MFHANDLE *handle)
{
    if (!handle || !*handle)
        return -1;
    MediaFile *f = (MediaFile *)*handle;
    AcquireSRWLockExclusive(&g_lock);
    bool known = g_open.erase(f) > 0;
    ReleaseSRWLockExclusive(&g_lock);
    *handle = 0;
    if (!known)
        return -1;
    CloseHandle(f->file);
    delete f;
    return 0;
}

extern "C" int32_t mfCloseAll(void)
{
    AcquireSRWLockExclusive(&g_lock);
    std::set<MediaFile *> all;
    all.swap(g_open);
    ReleaseSRWLockExclusive(&g_lock);
    for (MediaFile *f : all) {
        CloseHandle(f->file);
        delete f;
    }
    return (int32_t)all.size();
}

extern "C" int32_t mfOpenCount(void)
{
    AcquireSRWLockShared(&g_lock);
    int32_t n = (int32_t)g_open.size();
    ReleaseSRWLockShared(&g_lock);
    return n;
}

MediaFile *mfLookup(MFHANDLE handle)
{
    MediaFile *f = (MediaFile *)handle;
    AcquireSRWLockShared(&g_lock);
    bool known = f && g_open.count(f) > 0;
    ReleaseSRWLockShared(&g_lock);
    return known ? f : nullptr;
}
