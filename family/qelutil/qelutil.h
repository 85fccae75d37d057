/* qelutil.h - the family's record utility library. */
#ifndef QELUTIL_H
#define QELUTIL_H

#include "qel.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QELUTIL_BUILDING_DLL)
#define QELUTILAPI __declspec(dllexport)
#else
#define QELUTILAPI __declspec(dllimport)
#endif

/* Makes destination an exact copy of source (all 1116 bytes). */
QELUTILAPI void copyOrvex(Orvex *destination, const Orvex *source);

/* Dumps the record's fields to the debug output, one entry. */
QELUTILAPI void __dbgout_orvex(const Orvex *record);

/* Signal format codes of vidGetSignalFormat. */
enum {
    vsf525i5994 = 1, vsf625i50 = 2,
    vsf720p50 = 10, vsf720p5994 = 11, vsf720p60 = 12,
    vsf1080i50 = 20, vsf1080i5994 = 21, vsf1080i60 = 22,
    vsf1080p2398 = 30, vsf1080p24 = 31, vsf1080p25 = 32, vsf1080p2997 = 33,
    vsf1080p30 = 34, vsf1080p50 = 35, vsf1080p5994 = 36, vsf1080p60 = 37,
    vsf2160p2398 = 40, vsf2160p24 = 41, vsf2160p25 = 42, vsf2160p2997 = 43,
    vsf2160p30 = 44, vsf2160p50 = 45, vsf2160p5994 = 46, vsf2160p60 = 47
};

/* The signal format for a frame rate (rate / scale), a picture size and
 * a scan (progressive non-zero). Rates within 2 % of a standard rate count
 * as that rate (59/1 as 59.94); a negative (top-down) height counts by its
 * size. -1 when no format fits. */
QELUTILAPI int32_t vidGetSignalFormat(uint32_t rate, uint32_t scale, uint32_t width, uint32_t height,
                                      uint32_t progressive);

#ifdef __cplusplus
}
#endif
#endif
