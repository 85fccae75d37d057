// Frame memory: a list of buffers released together at quit.
#include "heapwell.h"
#include "scoped.h"
#include <windows.h>
#include <stdlib.h>
#include <vector>

// Hands out zeroed buffers and remembers each pointer under one lock, so that a release frees the
// whole list and leaves earlier pointers dangling.
static SRWLOCK g_lock = SRWLOCK_INIT;
static std::vector<void *> g_frames;

extern "C" void *hwAllocFrame(size_t bytes)
{
    // A request for 0 bytes becomes 1, so null comes back only when calloc fails.
    void *p = calloc(1, bytes ? bytes : 1);
    if (!p)
        return NULL;
    SrwLockGuard lock(&g_lock, SrwLockGuard::exclusive);
    g_frames.push_back(p);
    return p;
}

extern "C" int32_t hwFrameCount(void)
{
    SrwLockGuard lock(&g_lock, SrwLockGuard::shared);
    return (int32_t)g_frames.size();
}

extern "C" int32_t hwFrameMemory(uint32_t code, uintptr_t, uintptr_t, uintptr_t)
{
    if (code != hwReleaseAll)
        return -1;
    SrwLockGuard lock(&g_lock, SrwLockGuard::exclusive);
    for (void *p : g_frames)
        free(p);
    g_frames.clear();
    return 0;
}
