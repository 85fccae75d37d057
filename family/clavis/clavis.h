/* clavis.h - the family's clip-name library. */
#ifndef CLAVIS_H
#define CLAVIS_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CLAVIS_BUILDING_DLL)
#define CLAVISAPI __declspec(dllexport)
#else
#define CLAVISAPI __declspec(dllimport)
#endif

/* Writes a clip name into an 8-character clip id: at most 8 characters,
 * padded with spaces, then a zero (9 bytes in all). Returns destination. */
CLAVISAPI char *strcpyClip(char *destination, const char *source);

/* Non-zero when the name is a special clip (it begins with ':'): a source
 * the recorder makes itself, not a media file. 0 for a null name. */
CLAVISAPI int IsSpecialClip(const char *name);

#ifdef __cplusplus
}
#endif
#endif
