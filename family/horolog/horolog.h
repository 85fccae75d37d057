/*
 * horolog.h - the family's timecode library: frame counts and timecode
 * texts for the timecode types of the record header (tct24fps 1, tctNDF 2,
 * tctDF 4, tctPAL 8, tct50 16, tct5994 32, tct60 64, tct100ths 68).
 *
 * Callers pass the type in the low 8 bits of flags; the higher bits are
 * options of other members of the family and are accepted here without
 * effect. The value 68 is hundredths of a second; any other value takes
 * the lowest known bit that is set, and 0 counts as tctNDF.
 *
 * Types and rates: 24fps 24, NDF 30, DF 29.97 drop-frame, PAL 25, 50 50,
 * 59.94 59.94 drop-frame, 60 60, 100ths 100 per second.
 *
 * Texts: "HH:MM:SS:FF"; drop-frame types put ";" before the frames and
 * hundredths "." before the hundredths. A negative count gets a leading
 * "-". Hours wrap at 24. Every text fits in 14 characters and a zero.
 *
 * The exports are reached by ordinal: 5 hlMaxFrame, 6 hlTextToFrames,
 * 7 hlFramesToText.
 */
#ifndef HOROLOG_H
#define HOROLOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(HOROLOG_BUILDING_DLL)
#define HOROLOGAPI __declspec(dllexport)
#else
#define HOROLOGAPI __declspec(dllimport)
#endif

/* Ordinal 5: the highest frame count of a day of the type
 * (frames in 24 hours less one). */
HOROLOGAPI int32_t hlMaxFrame(int32_t flags);

/* Ordinal 6: the frames of a timecode text. Fields are separated by any
 * of ":;.," and read from the right: "FF", "SS:FF", "MM:SS:FF" or
 * "HH:MM:SS:FF"; a leading "-" makes the count negative; blanks around
 * the text are ignored. The result is also stored in *frames when given.
 * A text that is not a timecode gives -1 (and leaves *frames alone). */
HOROLOGAPI int32_t hlTextToFrames(const char *text, int32_t flags, int32_t *frames);

/* Ordinal 7: writes the timecode text of a frame count into text (at least
 * 15 bytes). Returns text; a null text does nothing and returns null. */
HOROLOGAPI char *hlFramesToText(int32_t frames, int32_t flags, char *text);

/* Ordinal numbers for callers that resolve the entries at run time. */
#define HOROLOG_ORD_MAXFRAME      5
#define HOROLOG_ORD_TEXTTOFRAMES  6
#define HOROLOG_ORD_FRAMESTOTEXT  7

#ifdef __cplusplus
}
#endif
#endif
