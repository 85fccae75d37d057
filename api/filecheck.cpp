// Whether a media file plays on a channel as the channel stands.
#include "api.h"
#include "fourcc.h"
#include "fileward.h"
#include "clavis.h"
#include "koutil.h"
#include <string.h>
#include <stdlib.h>

// Reads a media file's video format and compares it with a channel's current settings: 1 means the
// file plays as things stand, 0 that it does not, -1 that this could not be decided. The file is
// read first, into the caller's outputs or local spares, and closed before the channel is asked
// for its values. The size and rate comparisons log a caution and note a mismatch without
// stopping, so one call can report several differences. With apply set, a mismatch passes the
// file's format on to qelChannel2Video and returns its answer.
static void caution(const char *text)
{
    ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, "CAUTION(qelIF): %s\n", text);
}

namespace {
// Closes the media file on every way out once it is open.
struct OpenMedia {
    MFHANDLE handle = 0;
    ~OpenMedia()
    {
        if (handle)
            mfClose(&handle);
    }
};
}

// Bitmap heights are signed, negative meaning top-down rows, so -1080 and 1080 must count as the
// same number of lines.
static int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

extern "C" int32_t qelChannel2File(int32_t channel, const char *fileName, uint32_t *type, uint32_t *fourcc,
                                   uint32_t *bits, uint32_t *width, uint32_t *height, uint32_t *rate,
                                   uint32_t *scale, int32_t apply)
{
    if (!apiResolves(channel) || !fileName)
        return -1;
    if (IsSpecialClip(fileName))
        return 1;
    // a missing output is skipped: the file's value is kept here instead, so
    // the set-up of the channel still gets the whole format
    uint32_t spare[7];
    // These are the addresses of the parameters themselves, so redirecting *outs[i] changes type,
    // fourcc and the rest, and later writes need no null checks.
    uint32_t **outs[7] = {&type, &fourcc, &bits, &width, &height, &rate, &scale};
    for (int i = 0; i < 7; i++) {
        if (!*outs[i]) {
            spare[i] = 0;
            *outs[i] = &spare[i];
        }
    }

    uint32_t videoCount = 0, audioCount = 0, otherCount = 0;
    MFVIDEOINFO video;
    memset(&video, 0, sizeof(video));
    {
        // The inner block ends the handle's life, closing the file before the channel is queried
        // or set up.
        OpenMedia media;
        media.handle = mfOpen(fileName, 0x80000000u, 0, nullptr, 3, 0, nullptr);
        if (!media.handle)
            return -1;
        if (mfChannels(&media.handle, &videoCount, &audioCount, &otherCount) != 0 ||
            (videoCount == 0 && audioCount == 0))
            return -1;
        MFFILEINFO file;
        if (mfGetFileInfo(&media.handle, 1, &file, nullptr, nullptr, nullptr) != 0)
            return -1;
        if (videoCount != 0) {
            if (mfGetFileInfo(&media.handle, 1, nullptr, &video, nullptr, nullptr) != 0)
                return -1;
            bool write = true;
            uint32_t t = FileTypeByFormat(video.dwFormat, video.bmiHeader.biCompression, &write);
            if (write)
                *type = t;
            *fourcc = video.bmiHeader.biCompression;
            *bits = video.bmiHeader.biBitCount;
            *width = (uint32_t)video.bmiHeader.biWidth;
            *height = (uint32_t)video.bmiHeader.biHeight;
            *rate = video.dwRate;
            *scale = video.dwScale;
        }
        // The audio details are not used; the read only makes a file with an unreadable audio
        // track fail with -1.
        if (audioCount != 0) {
            MFAUDIOINFO audio;
            if (mfGetFileInfo(&media.handle, 1, nullptr, nullptr, &audio, nullptr) != 0)
                return -1;
        }
    }
    // The seven outputs were not written from the file in this case.
    if (videoCount == 0)
        return 1;   // audio plays on any channel

    int32_t mn = 0, mx = 0;
    int32_t chType = qelValueGet(channel, gsVideoFileType, &mn, &mx);
    int32_t chCodec = qelValueGet(channel, gsVideoCompression, &mn, &mx);
    int32_t chBits = qelValueGet(channel, gsVideoBits, &mn, &mx);
    int32_t chWidth = qelValueGet(channel, gsVideoWidth, &mn, &mx);
    int32_t chHeight = qelValueGet(channel, gsVideoHeight, &mn, &mx);
    uint32_t chRate = (uint32_t)qelValueGet(channel, gsFrameRate, &mn, &mx);
    uint32_t chScale = (uint32_t)qelValueGet(channel, gsFrameScale, &mn, &mx);
    // Rate and scale are not part of this test; a channel scale of 0 is caught before the division
    // further down.
    if (chType == -1 || chCodec == -1 || chBits == -1 || chWidth == -1 || chHeight == -1)
        return -1;

    bool mismatch = false;
    int32_t fileWidth = video.bmiHeader.biWidth;
    int32_t fileHeight = video.bmiHeader.biHeight;
    // a different width alone (1440 for 1920, the same height) plays
    if (fileWidth != chWidth && fileHeight != chHeight) {
        caution("CheckPlayFile: Different widths");
        mismatch = true;
    }
    int32_t fileLines = absolute(fileHeight), chLines = absolute(chHeight);
    if (fileLines != chLines) {
        // At width 720 the line counts fall into classes: a 486-line channel takes a 480-line file
        // but not a 576-line one, and a 576-line channel refuses 480. At other widths up to 32
        // lines may differ, so 1080 takes 1088 but not 720.
        if (chWidth == 720) {
            if (chLines < 525) {
                if (fileLines >= 525) {
                    caution("CheckPlayFile: NTSC to !NTSC check");
                    mismatch = true;
                }
            } else if (fileLines < 576) {
                caution("CheckPlayFile: PAL to !PAL check");
                mismatch = true;
            }
        } else if (absolute(fileLines - chLines) > 32) {
            caution("CheckPlayFile: Height difference too large");
            mismatch = true;
        }
    }
    uint32_t fileRate = video.dwRate, fileScale = video.dwScale;
    // A file scale of 0 gives no rate to compare, and skipping it also keeps the division below
    // from dividing by zero.
    if (fileScale != 0 && (chRate != fileRate || chScale != fileScale)) {
        size_t len = fileName ? strlen(fileName) : 0;
        bool still = len >= 4 && mfIsStillExtension(fileName + len - 4);
        // Whole-number division compares full frames per second: 30000/1001 and 2997/100 both give
        // 29 and match, while 30/1 gives 30 and does not. Still images are exempt.
        if (!still && chScale != 0 && chRate / chScale != fileRate / fileScale) {
            caution("CheckPlayFile: Frame rate difference too large");
            mismatch = true;
        }
    }
    bool hasRow = false;
    if (!CodecMatchAccepts((uint32_t)chCodec, (uint32_t)chBits, video.bmiHeader.biCompression,
                           video.bmiHeader.biBitCount, &hasRow))
        mismatch = true;
    // Without a list for the channel's codec the answer is -1, even if a mismatch was already
    // noted, and no set-up is tried.
    if (!hasRow)
        return -1;

    if (!mismatch)
        return 1;
    if (apply == 0)
        return 0;
    // Passing the pointers straight on relies on the redirection above: they hold the file's
    // values even where the caller gave null.
    return qelChannel2Video(channel, type, fourcc, bits, width, height, rate, scale, 0);
}
