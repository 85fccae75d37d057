/* fileward.h - the family's media-file library. */
#ifndef FILEWARD_H
#define FILEWARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FILEWARD_BUILDING_DLL)
#define FILEWARDAPI __declspec(dllexport)
#else
#define FILEWARDAPI __declspec(dllimport)
#endif

typedef uintptr_t MFHANDLE;

/* Opens a media file with the arguments of the Windows file-open call
 * (access, share mode, security, creation, flags, template). 0 on failure. */
FILEWARDAPI MFHANDLE mfOpen(const char *file, uint32_t access, uint32_t share, void *security,
                            uint32_t creation, uint32_t flags, void *templ);

/* Closes the file and clears the caller's handle. 0 on success. */
FILEWARDAPI int32_t mfClose(MFHANDLE *handle);

/* Closes every media file still open. Returns how many were closed. */
FILEWARDAPI int32_t mfCloseAll(void);

/* Number of media files open now. */
FILEWARDAPI int32_t mfOpenCount(void);


/* Picture icon of a record file: the frame first (the middle one when
 * last is after first) of the record file recordFile, a "FWDESC 1" header
 * naming width, height (negative: rows top first), fourcc (UYVY or YUY2,
 * 16 bits); the frames lie as raw 4:2:2 video in the file of the header's
 * name with ".yuv" beside it. The frame is scaled
 * to width pixels across (0 keeps the size) and written as a JPEG of the
 * given quality (1-100) to piconFile, replacing it; the file appears whole
 * or not at all. handle (the open record file) and flags are not needed.
 * 0 done, else one of the MF_PICON_ codes. */
#define MF_PICON_BADARG   (-1)
#define MF_PICON_BADFILE  1     /* header or data file unreadable */
#define MF_PICON_NOFRAME  2     /* the frame is not (yet) in the data file */
#define MF_PICON_ENCODE   3     /* the JPEG could not be written */
FILEWARDAPI int32_t mfCreatePiconMF(MFHANDLE *handle, const char *recordFile, const char *piconFile,
                                    int32_t first, int32_t last, int32_t width, int32_t quality,
                                    uint32_t flags);

#ifdef __cplusplus
}
#endif
#endif
