/* heapwell.h - the family's frame-memory library. */
#ifndef HEAPWELL_H
#define HEAPWELL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(HEAPWELL_BUILDING_DLL)
#define HEAPWELLAPI __declspec(dllexport)
#else
#define HEAPWELLAPI __declspec(dllimport)
#endif

#define hwReleaseAll 19

/* Frame-memory control. hwReleaseAll with three zero arguments releases
 * every frame buffer. Returns 0 on success. */
HEAPWELLAPI int32_t hwFrameMemory(uint32_t code, uintptr_t arg1, uintptr_t arg2, uintptr_t arg3);

/* Frame buffers (the channel modules take them). */
HEAPWELLAPI void *hwAllocFrame(size_t bytes);
HEAPWELLAPI int32_t hwFrameCount(void);

#ifdef __cplusplus
}
#endif
#endif
