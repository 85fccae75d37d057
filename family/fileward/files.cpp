// Open media files are kept in one list so the quit can close them all.
#include "fileward_internal.h"
#include <stdlib.h>
#include <string.h>
#include <set>

// Hands out heap record addresses as handles and uses the locked set to tell which are still open.
// Opening inserts a record; closing removes it under the exclusive lock and deletes it afterwards,
// so the lock is not held during the deletion. mfLookup tests membership before a handle is used
// as a record.
static SRWLOCK g_lock = SRWLOCK_INIT;
static std::set<MediaFile *> g_open;

extern "C" MFHANDLE mfOpen(const char *name, uint32_t access, uint32_t share, void *security,
                           uint32_t creation, uint32_t flags, void *templ)
{
    if (!name || !name[0] || strlen(name) >= MAX_PATH)
        return 0;
    UniqueFile h(CreateFileA(name, access, share, (LPSECURITY_ATTRIBUTES)security, creation,
                             flags ? flags : FILE_ATTRIBUTE_NORMAL, (HANDLE)templ));
    if (!h)
        return 0;
    MediaFile *f = new MediaFile();
    f->file = std::move(h);
    strcpy(f->path, name);
    SrwLockGuard lock(&g_lock, SrwLockGuard::exclusive);
    g_open.insert(f);
    return (MFHANDLE)f;
}

extern "C" int32_t mfClose(MFHANDLE *handle)
{
    if (!handle || !*handle)
        return -1;
    MediaFile *f = (MediaFile *)*handle;
    bool known;
    {
        SrwLockGuard lock(&g_lock, SrwLockGuard::exclusive);
        // The erase decides ownership: of two threads closing the same handle, one gets true and
        // deletes.
        known = g_open.erase(f) > 0;
    }
    *handle = 0;
    if (!known)
        return -1;
    delete f;
    return 0;
}

extern "C" int32_t mfCloseAll(void)
{
    std::set<MediaFile *> all;
    {
        SrwLockGuard lock(&g_lock, SrwLockGuard::exclusive);
        // The swap empties the set in one step, so a later mfClose on these handles returns -1.
        all.swap(g_open);
    }
    for (MediaFile *f : all)
        delete f;
    return (int32_t)all.size();
}

extern "C" int32_t mfOpenCount(void)
{
    SrwLockGuard lock(&g_lock, SrwLockGuard::shared);
    return (int32_t)g_open.size();
}

MediaFile *mfLookup(MFHANDLE handle)
{
    MediaFile *f = (MediaFile *)handle;
    SrwLockGuard lock(&g_lock, SrwLockGuard::shared);
    bool known = f && g_open.count(f) > 0;
    // The lock ends here, so the record stays valid only until its file is closed.
    return known ? f : nullptr;
}
