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

#ifdef __cplusplus
}
#endif
#endif
