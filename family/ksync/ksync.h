/* ksync.h - the family's sync library: the millisecond clock every status
 * time is stamped with, and the sync channel module (core channels 0x10000
 * and 0x10001). */
#ifndef KSYNC_H
#define KSYNC_H

#include <stdint.h>
#include "qel.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KSYNC_BUILDING_DLL)
#define KSYNCAPI __declspec(dllexport)
#else
#define KSYNCAPI __declspec(dllimport)
#endif

/* Milliseconds of the machine's clock, unsigned, wrapping after 2^32 ms. */
KSYNCAPI uint32_t vsyncGetCurMs(void);

/* Test control of this process's clock: an offset added to every reading
 * (also taken from KSYNC_CLOCK_OFFSET_MS at load), and a freeze that holds
 * the clock at its current reading (1) or lets it run again (0); while
 * frozen only the offset moves it. */
KSYNCAPI void vsyncSetClockOffset(int64_t offsetMs);
KSYNCAPI int64_t vsyncGetClockOffset(void);
KSYNCAPI void vsyncFreezeClock(int32_t frozen);

/* The sync channel module: entries take the core channel number. */
KSYNCAPI int32_t ksyncInit(void);
KSYNCAPI int32_t ksyncStart(void);
KSYNCAPI int32_t ksyncQuit(void);
KSYNCAPI int64_t ksyncOpen(int32_t channel);
KSYNCAPI int32_t ksyncConfigure(int32_t channel, intptr_t window);
KSYNCAPI int32_t ksyncCmd(int64_t channel, Orvex *record);
KSYNCAPI int32_t ksyncClose(int64_t channel);

#ifdef __cplusplus
}
#endif
#endif
