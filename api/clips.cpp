// Clip list walk, clip metadata and the virtual clip copy.
#include "api.h"
#include <string.h>

// Each request is built in a local Orvex record, sent through DispatchChannelCmd, and any answer
// is read back from that same record. Resolving the channel comes first and may open the channel
// table. Metadata text goes out in szFileName but is read back starting at arbID, hence the two
// offsets.
static const size_t kIdOffset = offsetof(Orvex, arbID);
static const size_t kNameOffset = offsetof(Orvex, szFileName);
static const char kEmptyId[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

extern "C" char *qelGetNextClip(int32_t channel, char *clip)
{
    if (!clip || !apiResolves(channel))
        return nullptr;
    // the 9-byte buffer as the caller passed it, for the end-of-list test
    char before[8];
    // Eight bytes are read whatever the length of the name, so even an empty starting name needs
    // the full buffer.
    memcpy(before, clip, sizeof(before));
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsNextClip, cfClipID);
    CopyClipName(r.arbID, clip);
    // The walk ends on a failed send, the same id coming back, a blank id, or start and end both
    // -1. The end shows as an empty name, not as null, which means a bad argument or channel.
    if (DispatchChannelCmd((uint32_t)channel, &r) == -1 || memcmp(r.arbID, before, 8) == 0 ||
        memcmp(r.arbID, kEmptyId, 8) == 0 || (r.dwStart == -1 && r.dwEnd == -1)) {
        clip[0] = 0;
        return clip;
    }
    // The id is compared and copied as eight raw bytes, so a terminator is added here.
    char id[9];
    memcpy(id, r.arbID, 8);
    id[8] = 0;
    CopyClipName(clip, id);
    return clip;
}

extern "C" int32_t qelGetNextClipEx(int32_t channel)
{
    return apiResolves(channel) ? -1 : 0;
}

extern "C" int32_t qelSetMetaData(int32_t channel, const char *clip, int32_t index, int32_t unused,
                                  char *text)
{
    (void)unused;
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctSetValue, gsMetaData, cfClipID | cfStart | cfPosition);
    r.dwPosition = index;
    if (clip) {
        // unpadded, but kept inside the 9-byte clip id field
        size_t n = strnlen(clip, 8);
        memcpy(r.arbID, clip, n);
        r.arbID[n] = 0;
    }
    // The text parameter works both ways: the reply overwrites it below, so it must be a writable
    // buffer, not a literal.
    PutRecordText(&r, kNameOffset, text);
    DispatchChannelCmd((uint32_t)channel, &r);
    if (text)
        GetRecordText(&r, kIdOffset, text, ORVEX_TEXT_LEN);
    return r.dwPosition;
}

extern "C" int32_t qelGetMetaData(int32_t channel, const char *clip8, const char *text, int32_t index,
                                  char *output)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsMetaData, cfClipID | cfStart | cfPosition);
    // The index goes into both fields, and the returned value is read from dwStart, where
    // qelSetMetaData uses dwPosition.
    r.dwPosition = index;
    r.dwStart = index;
    // Exactly eight bytes are taken, so a shorter id must be padded by the caller.
    if (clip8)
        memcpy(r.arbID, clip8, 8);
    r.arbID[8] = 0;
    if (text) {
        size_t n = strnlen(text, 1028);
        memcpy(r.szFileName, text, n);
        r.szFileName[n] = 0;
    }
    DispatchChannelCmd((uint32_t)channel, &r);
    if (output)
        GetRecordText(&r, kIdOffset, output, ORVEX_TEXT_LEN);
    return r.dwStart;
}

extern "C" int32_t qelCopyClip(int32_t channel, const char *source, const char *destination,
                               int32_t start, int32_t end)
{
    if (!apiResolves(channel))
        return 0;
    if (!source || !destination)
        return -2;
    Orvex r;
    InitRequestRecord(&r, ctSetValue);
    r.cfFlags = cfClipID;
    r.dwCmdAlt = gsCopyClip;
    CopyClipName(r.arbID, source);
    // arbID already holds the source, so the new clip's id travels in the file name field.
    CopyClipName(r.szFileName, destination);
    apiPutRange(&r, start, end);
    return DispatchChannelCmd((uint32_t)channel, &r);
}
