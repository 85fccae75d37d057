// Version and type texts, superimpose and the GPI mode.
#include "firstchannel.h"
#include <string.h>

// Answers version and type queries with new strings, reads and sets the superimpose value, and
// sends GPI mode requests. Each request is one Orvex on the stack; the reply lands in that same
// record, and text or dwPosition is read back from it. Versions go through table index 0, type and
// superimpose through the caller's channel, GPI straight to a handle.
static const size_t kIdOffset = offsetof(Orvex, arbID);

// Sends a record to table index 0 (the first channel opened). No table:
// 1, nothing sent; index 0 unresolved: 2; otherwise 0 and *result holds
// qelCmd's answer.
int32_t apiSendToFirst(Orvex *record, int32_t *result)
{
    // Must come before OpenAllChannels, which would otherwise open every channel just to answer a
    // version query.
    if (!apiTableExists())
        return 1;
    uint32_t ch = 0;
    uint64_t handle = 0;
    if (OpenAllChannels(&ch, &handle) != 0)
        return 2;
    *result = qelCmd((int64_t)handle, record);
    return 0;
}

static char *replyText(const Orvex *r)
{
    char text[ORVEX_TEXT_LEN];
    GetRecordText(r, kIdOffset, text, sizeof(text));
    // The local buffer dies on return, so the caller gets a copy to release with qelFreeString.
    return apiDupString(text);
}

static char *versionText(uint32_t code)
{
    Orvex r;
    InitValueRequest(&r, ctGetValue, code, 0);
    int32_t result = 0;
    if (apiSendToFirst(&r, &result) != 0 || result == -1)
        return nullptr;
    return replyText(&r);
}

extern "C" char *qelGetQELVersion(void) { return versionText(gsQELVersion); }

extern "C" char *qelGetQNVersion(void) { return versionText(gsQNVersion); }

extern "C" char *qelGetQELType(int32_t channel)
{
    uint32_t ch = (uint32_t)channel;
    // No apiTableExists check here, so unlike the version queries this one opens the channels on
    // first use.
    if (OpenAllChannels(&ch, nullptr) != 0)
        return nullptr;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsQELType, 0);
    if (DispatchChannelCmd((uint32_t)channel, &r) == -1)
        return nullptr;
    return replyText(&r);
}

extern "C" int32_t qelGetSuperImpose(int32_t channel)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsSuperImpose, 0);
    DispatchChannelCmd((uint32_t)channel, &r);
    return r.dwPosition;
}

extern "C" int32_t qelSetSuperImpose(int32_t channel, int32_t state)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctSetValue, gsSuperImpose, 0);
    r.dwPosition = state;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// The GPI mode goes straight to the handle: no table is needed or used.
extern "C" int32_t koGpiSetModeD(int64_t handle, uint32_t code, uint32_t video, int32_t position,
                                 int32_t set, int32_t start)
{
    // qelChannelToHandle gives -1 for an unresolved channel, so its result can be passed in
    // unchecked.
    if (handle == -1)
        return -1;
    Orvex r;
    InitRequestRecord(&r, set ? ctSetValue : ctGetValue);
    // Only cfCmdAlt is set: position and start travel as given, even -1, without their valid bits.
    r.cfFlags = cfCmdAlt;
    r.dwCmdAlt = code;
    r.dwVideoChannels = video;
    r.dwPosition = position;
    r.dwStart = start;
    qelCmd(handle, &r);
    return r.dwPosition;
}

extern "C" int32_t koGpiSetMode(int64_t handle, uint32_t code, uint32_t video, int32_t position,
                                int32_t set)
{
    return koGpiSetModeD(handle, code, video, position, set, 0);
}
