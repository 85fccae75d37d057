/* fileward.h - the family's media-file library. */
#ifndef FILEWARD_H
#define FILEWARD_H

#include <windows.h>
#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FILEWARD_BUILDING_DLL)
#define FILEWARDAPI __declspec(dllexport)
#else
#define FILEWARDAPI __declspec(dllimport)
#endif

typedef uintptr_t MFHANDLE;

/* Format codes of the file record (dwFormat) this library reads. */
#define MF_FORMAT_UNKNOWN    0
#define MF_FORMAT_AVI        1      /* RIFF AVI */
#define MF_FORMAT_DESCRIPTOR 2      /* our own text descriptor, see below */

/* File record. */
typedef struct MFFILEINFO {
    uint32_t dwFormat;          /* format code */
    uint32_t dwVideoStreams;
    uint32_t dwAudioStreams;
    uint32_t dwOtherStreams;
    uint32_t dwFrames;          /* video length in frames, 0 when unknown */
    uint32_t dwReserved;
    uint64_t qwFileSize;
    char     szName[MAX_PATH];
} MFFILEINFO;

/* Video information record. Its layout is fixed to the byte: callers read
 * the fields at the offsets the static assertions below give. */
#pragma pack(push, 1)
typedef struct MFVIDEOINFO {
    BITMAPINFOHEADER bmiHeader; /*    0: biWidth 4, biHeight 8, biBitCount 14,
                                          biCompression (FourCC) 16 */
    uint8_t  bmiExtra[1044];    /*   40: palette or codec data, zero here */
    uint32_t dwScale;           /* 1084: frame-rate denominator */
    uint32_t dwRate;            /* 1088: frame-rate numerator */
    uint32_t dwLength;          /* 1092: frames */
    uint32_t dwStart;           /* 1096 */
    uint32_t dwHandler;         /* 1100: stream handler FourCC */
    uint8_t  reserved[300];     /* 1104 */
    uint32_t dwFormat;          /* 1404: the file's format code */
} MFVIDEOINFO;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(offsetof(MFVIDEOINFO, bmiHeader) + offsetof(BITMAPINFOHEADER, biWidth) == 4, "biWidth");
static_assert(offsetof(MFVIDEOINFO, bmiHeader) + offsetof(BITMAPINFOHEADER, biHeight) == 8, "biHeight");
static_assert(offsetof(MFVIDEOINFO, bmiHeader) + offsetof(BITMAPINFOHEADER, biBitCount) == 14, "biBitCount");
static_assert(offsetof(MFVIDEOINFO, bmiHeader) + offsetof(BITMAPINFOHEADER, biCompression) == 16, "biCompression");
static_assert(offsetof(MFVIDEOINFO, dwScale) == 1084, "dwScale");
static_assert(offsetof(MFVIDEOINFO, dwRate) == 1088, "dwRate");
static_assert(offsetof(MFVIDEOINFO, dwFormat) == 1404, "dwFormat");
static_assert(sizeof(MFVIDEOINFO) == 1408, "MFVIDEOINFO");
#endif

/* Audio information record. */
typedef struct MFAUDIOINFO {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint32_t dwScale;
    uint32_t dwRate;
    uint32_t dwLength;
} MFAUDIOINFO;

/*
 * Files read: uncompressed or compressed RIFF AVI (its hdrl headers; the
 * first video and first audio stream), and the descriptor, a text file
 * whose first line is "FWDESC 1" followed by "key value" lines:
 *   format N      the format code (default MF_FORMAT_DESCRIPTOR)
 *   video N       number of video streams (default 0)
 *   audio N       number of audio streams (default 0)
 *   other N       number of other streams
 *   width N, height N (negative for top-down), bits N, frames N
 *   fourcc X      X as four characters stored low-byte-first (the AVI
 *                 order) or as a number (0x64737664, 24)
 *   fourcc-be X   four characters stored high-byte-first (QuickTime order)
 *   rate N, scale N          video frame-rate numerator, denominator
 *   samplerate N, channels N, samplebits N   the audio stream
 * Numbers are decimal or 0x hexadecimal. Unknown keys are ignored.
 */

/* Opens a media file with the arguments of the Windows file-open call
 * (access, share mode, security, creation, flags, template). 0 on failure. */
FILEWARDAPI MFHANDLE mfOpen(const char *file, uint32_t access, uint32_t share, void *security,
                            uint32_t creation, uint32_t flags, void *templ);

/* Closes the file and clears the caller's handle. 0 on success. */
FILEWARDAPI int32_t mfClose(MFHANDLE *handle);

/* Counts the file's streams: video, audio and others (each pointer
 * optional). 0 done; -1 for a handle that names no open file or a file
 * whose headers this library cannot read. */
FILEWARDAPI int32_t mfChannels(MFHANDLE *handle, uint32_t *video, uint32_t *audio, uint32_t *other);

/* Fills the records that are given (each optional) for the file's stream
 * number (1 is the first). handle is the address of the handle variable;
 * the handle value itself (cast) is accepted as well. 0 done; -1 for a bad handle or unreadable file;
 * 1 when a video or audio record is asked of a file without that stream. */
FILEWARDAPI int32_t mfGetFileInfo(MFHANDLE *handle, int32_t stream, MFFILEINFO *file,
                                  MFVIDEOINFO *video, MFAUDIOINFO *audio, void *reserved);

/* Non-zero when the four characters (the end of a file name, such as
 * ".jpg" or "tiff") name a still-image format. Case does not matter. */
FILEWARDAPI int32_t mfIsStillExtension(const char *lastFour);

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
