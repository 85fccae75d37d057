// Timeline edits: insert, blank, delete and trim. The channel module
// performs the edit; these only say what and where.
#include "api.h"
#include <string.h>

// Masks given (other than -1) go to their fields; any given mask marks
// the record with cfChannels.
static void putMasks(Orvex *r, uint32_t video, uint32_t audio, uint32_t info)
{
    if (video != 0xFFFFFFFFu) {
        r->dwVideoChannels = video;
        r->cfFlags |= cfChannels;
    }
    if (audio != 0xFFFFFFFFu) {
        r->dwAudioChannels = audio;
        r->cfFlags |= cfChannels;
    }
    if (info != 0xFFFFFFFFu) {
        r->dwInfoChannels = info;
        r->cfFlags |= cfChannels;
    }
}

// Every edit ends alike: the track masks, the ripple flag, then the send.
static int32_t sendEdit(int32_t channel, Orvex *r, uint32_t video, uint32_t audio, uint32_t info,
                        int32_t ripple)
{
    putMasks(r, video, audio, info);
    if (ripple)
        r->cfFlags |= cfRipple;
    return DispatchChannelCmd((uint32_t)channel, r);
}

extern "C" int32_t qelInsert(int32_t channel, const char *clip, const char *fileName, int32_t position,
                             int32_t start, int32_t end, uint32_t videoMask, uint32_t audioMask,
                             uint32_t infoMask, int32_t ripple)
{
    if (!apiResolves(channel))
        return 0;
    if (!clip)
        return -2;
    if (!fileName)
        return qelFileNameSize;
    Orvex r;
    InitRequestRecord(&r, ctInsert);
    r.cfFlags = cfClipID;
    CopyClipName(r.arbID, clip);
    PutRecordText(&r, offsetof(Orvex, szFileName), fileName);
    if (position != -1) {
        r.dwPosition = position;
        r.cfFlags |= cfPosition;
    }
    apiPutRange(&r, start, end);
    return sendEdit(channel, &r, videoMask, audioMask, infoMask, ripple);
}

extern "C" int32_t qelBlank(int32_t channel, const char *clip, int32_t start, int32_t end,
                            uint32_t videoMask, uint32_t audioMask, uint32_t infoMask, int32_t ripple)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitRequestRecord(&r, ctBlank);
    r.cfFlags = cfClipID | cfSpeed | cfChannels;
    // the speed tells the two forms apart: 0 names a clip, 1 none
    if (clip && clip[0]) {
        CopyClipName(r.arbID, clip);
        r.lSpeed = 0;
    } else {
        r.arbID[0] = 0;
        r.arbID[8] = 0;
        r.lSpeed = 1;
    }
    apiPutRange(&r, start, end);
    return sendEdit(channel, &r, videoMask, audioMask, infoMask, ripple);
}

extern "C" int32_t qelBlankAllClipIds(int32_t channel)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitRequestRecord(&r, ctBlank);
    r.cfFlags = cfClipID | cfClipAll | cfEnd | cfStart | cfSpeed;
    r.lSpeed = 0;
    r.dwStart = 0;
    r.dwEnd = -1;
    CopyClipName(r.arbID, "AllClips");
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelDelete(int32_t channel, const char *clip, int32_t start, int32_t end,
                             uint32_t videoMask, uint32_t audioMask, uint32_t infoMask, int32_t ripple)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitRequestRecord(&r, ctDelete);
    r.cfFlags = cfClipID;
    if (clip)
        CopyClipName(r.arbID, clip);    // an empty name gives 8 spaces
    apiPutRange(&r, start, end);
    return sendEdit(channel, &r, videoMask, audioMask, infoMask, ripple);
}

extern "C" int32_t qelTrim(int32_t channel, int32_t position, int32_t startOffset, int32_t endOffset,
                           uint32_t videoMask, uint32_t audioMask, uint32_t infoMask, int32_t ripple)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitRequestRecord(&r, ctTrim);
    r.cfFlags = 0;
    if (position != -1) {
        r.dwPosition = position;
        r.cfFlags |= cfPosition;
    }
    // trims move the in and out points relative to where they are
    if (startOffset != -1) {
        r.dwStart = startOffset;
        r.cfFlags |= cfStartRel;
    }
    if (endOffset != -1) {
        r.dwEnd = endOffset;
        r.cfFlags |= cfEndRel;
    }
    return sendEdit(channel, &r, videoMask, audioMask, infoMask, ripple);
}
