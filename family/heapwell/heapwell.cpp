// Frame memory: a list of buffers released together at quit.
#include "heapwell.h"
#include <windows.h>
#include <stdlib.h>
#include <vector>

static SRWLOCK g_lock = SRWLOCK_INIT;
static std::vector<void *> g_frames;

extern "C" void *hwAllocFrame(size_t bytes)
{
    void *p = calloc(1, bytes ? bytes : 1);
    if (!p)
        return NULL;
    AcquireSRWLockExclusive(&g_lock);
    g_frames.push_back(p);
    ReleaseSRWLockExclusive(&g_lock);
    return p;
}

extern "C" int32_t hwFrameCount(void)
{
    AcquireSRWLockShared(&g_lock);
    int32_t n = (int32_t)g_frames.size();
    ReleaseSRWLockShared(&g_lock);
    return n;
}

extern "C" int32_t hwFrameMemory(uint32_t code, uintptr_t, uintptr_t, uintptr_t)
{
    if (code != hwReleaseAll)
        return -1;
    AcquireSRWLockExclusive(&g_lock);
    for (void *p : g_frames)
        free(p);
    g_frames.clear();
    ReleaseSRWLockExclusive(&g_lock);
    return 0;
}
