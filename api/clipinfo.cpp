// A clip's information: in and out points, track masks and its file.
#include "api.h"
#include <string.h>

extern "C" int32_t qelGetClipInfo(int32_t channel, char *clip, uint32_t *start, uint32_t *end,
                                  uint32_t *videoMask, uint32_t *audioMask, uint32_t *infoMask,
                                  char *fileName)
{
    if (!apiResolves(channel))
        return 0;
    if (!clip)
        return -2;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsClipInfo, cfClipID);
    CopyClipName(r.arbID, clip);
    r.szFileName[0] = 0;
    if (DispatchChannelCmd((uint32_t)channel, &r) == -1)
        return -1;
    CopyClipName(clip, r.arbID);
    if (start)
        *start = (uint32_t)r.dwStart;
    if (end)
        *end = (uint32_t)r.dwEnd;
    if (videoMask)
        *videoMask = r.dwVideoChannels;
    if (audioMask)
        *audioMask = r.dwAudioChannels;
    if (infoMask)
        *infoMask = r.dwInfoChannels;
    if (fileName) {
        // the file name is copied as a block; the buffer holds 260 bytes,
        // the last of which is kept as a terminator
        size_t n = qelFileNameSize;
        if (r.dwSize >= 86 && r.dwSize <= 345)
            n = r.dwSize - 86;
        memcpy(fileName, r.szFileName, n);
        if (n == qelFileNameSize)
            fileName[qelFileNameSize - 1] = 0;
    }
    return 0;
}
