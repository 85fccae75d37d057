// The EDL cursor walk, extended EDL information and last-change times.
#include "api.h"
#include <string.h>

// Keeps one cursor record per channel row for walking the channel's edit list, and answers related
// requests with one-off records. Resetting stores a fresh cursor; reading an edit sends one copy
// of it to fetch the edit, then another copy to step forward, and stores that second reply as the
// new cursor. A walk therefore starts with a reset, and callers reading the same channel move the
// same cursor. The remaining functions fill a record, dispatch it and take the answer out of its
// fields, keeping nothing between calls.
static const size_t kIdOffset = offsetof(Orvex, arbID);
static const size_t kNameOffset = offsetof(Orvex, szFileName);

extern "C" int32_t qelEDLResetToStart(int32_t channel)
{
    int32_t row = apiResolveRow((uint32_t)channel);
    // An unresolved channel gives 0, the same as success, so the return value does not show
    // whether a cursor was stored.
    if (row < 0)
        return 0;
    Orvex cursor;
    InitCmdRecord(&cursor, ctGetValue);
    cursor.cfFlags = cfClipID | cfEnd | cfStart | cfPosition | cfChannels;
    cursor.dwVideoChannels = 0;
    cursor.dwAudioChannels = 0;
    cursor.dwInfoChannels = 0;
    cursor.dwCmdAlt = gsEDLNext;
    cursor.dwPosition = 0;
    cursor.dwStart = 0;
    cursor.dwEnd = -1;
    // Nothing is sent to the channel here; the stored record first goes out when an edit is read.
    apiStoreEdlCursor((uint32_t)row, &cursor);
    return 0;
}

extern "C" int32_t qelEDLGetEdit(int32_t channel, uint32_t *recordIn, uint32_t *playIn, uint32_t *playOut,
                                 uint32_t *videoMask, uint32_t *audioMask, uint32_t *infoMask, char *clip,
                                 char *text, int32_t unused)
{
    (void)clip;
    (void)unused;
    int32_t row = apiResolveRow((uint32_t)channel);
    Orvex r;
    if (row < 0 || !apiCopyEdlCursor((uint32_t)row, &r))
        return 0;
    r.ctCmd = ctGetValue;
    r.dwCmdAlt = gsEDLEdit;
    r.cfFlags = cfCmdAlt | cfEnd | cfStart | cfPosition | cfChannels;
    DispatchChannelCmd((uint32_t)channel, &r);
    // A -1 in position, start or end means there is no edit to report: the caller's outputs stay
    // untouched and the cursor does not move.
    if (r.dwPosition == -1 || r.dwStart == -1 || r.dwEnd == -1)
        return -1;
    if (recordIn)
        *recordIn = (uint32_t)r.dwPosition;
    if (playIn)
        *playIn = (uint32_t)r.dwStart;
    if (playOut)
        *playOut = (uint32_t)r.dwEnd;
    if (videoMask)
        *videoMask = r.dwVideoChannels;
    if (audioMask)
        *audioMask = r.dwAudioChannels;
    if (infoMask)
        *infoMask = r.dwInfoChannels;
    // the text buffer is the caller's 260-byte file name buffer
    if (text)
        GetRecordText(&r, kIdOffset, text, qelFileNameSize);

    // advance the stored cursor: the channel's reply lands in the row
    Orvex cursor;
    // r now holds the edit's reply, so the step needs a new copy of the cursor from the row.
    if (!apiCopyEdlCursor((uint32_t)row, &cursor))
        return -1;
    cursor.ctCmd = ctGetValue;
    cursor.dwCmdAlt = gsEDLNext;
    DispatchChannelCmd((uint32_t)channel, &cursor);
    apiStoreEdlCursor((uint32_t)row, &cursor);
    // The outputs are already filled by now, so -1 can also come back with a valid edit when the
    // step after it found nothing.
    if (cursor.dwPosition == -1 || cursor.dwStart == -1)
        return -1;
    return r.dwPosition;
}

extern "C" int32_t qelEDLSetExtendedInfo(int32_t channel, int32_t speed, int32_t position, int32_t start,
                                         char *text, int32_t end)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctSetValue, gsEDLExtInfo, cfClipID | cfEnd | cfStart | cfPosition | cfSpeed);
    r.lSpeed = speed;
    r.dwPosition = position;
    r.dwStart = start;
    r.dwEnd = end;
    // text works both ways: it goes out as the file name and is overwritten below from the reply,
    // so it must be writable with room for ORVEX_TEXT_LEN bytes.
    PutRecordText(&r, kNameOffset, text);
    int32_t result = DispatchChannelCmd((uint32_t)channel, &r);
    if (text)
        GetRecordText(&r, kIdOffset, text, ORVEX_TEXT_LEN);
    return result;
}

extern "C" int32_t qelEDLGetExtendedInfo(int32_t channel, int32_t speed, int32_t position, char *text,
                                         uint32_t *end)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsEDLExtInfo, cfClipID | cfPosition | cfSpeed);
    r.lSpeed = speed;
    r.dwPosition = position;
    DispatchChannelCmd((uint32_t)channel, &r);
    if (text)
        GetRecordText(&r, kIdOffset, text, ORVEX_TEXT_LEN);
    if (end)
        *end = (uint32_t)r.dwEnd;
    return r.dwStart;
}

extern "C" int32_t qelGetLastChangeXferMs(int32_t channel)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsLastChangeXferMs, 0);
    DispatchChannelCmd((uint32_t)channel, &r);
    // The time comes back in the record's speed field; the dispatch result is not looked at.
    return r.lSpeed;
}

extern "C" int32_t qelGetLastChangeMs(int32_t channel, int32_t position, uint32_t *numClips)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsLastChangeMs, cfPosition);
    r.dwPosition = position;
    int32_t result = DispatchChannelCmd((uint32_t)channel, &r);
    // The clip count arrives in the end field, while the time itself is the dispatch result.
    if (numClips)
        *numClips = (uint32_t)r.dwEnd;
    return result;
}
