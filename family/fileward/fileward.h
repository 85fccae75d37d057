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

#ifdef __cplusplus
}
#endif
#endif
