// Values and settings: the generic value requests, one export per setting
// code, the preset queries and the audio level. None of them opens the
// channels: without a table they answer their default and send nothing.
#include "api.h"

// Turns each setting into a value request: a code in dwCmdAlt, sent with DispatchChannelCmd, whose
// reply comes back in the same record. The generic get and set carry the common path, and the
// macro-made exports only fix the code. An answer is normally read from dwPosition, with -1 as
// refusal, while dwStart and dwEnd bring the limits. The preset queries instead reuse one record
// for up to three requests and have to reset it before each.
extern "C" int32_t qelValueSupported(int32_t channel, uint32_t code)
{
    if (!apiTableExists())
        return -1;
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctValueSupport, code, 0);
    int32_t rc = DispatchChannelCmd((uint32_t)channel, &r);
    // Support needs a successful dispatch and an answer other than 0 and -1, since both of those
    // mean no.
    return (rc == 0 && r.dwPosition != 0 && r.dwPosition != -1) ? 1 : 0;
}

extern "C" int32_t qelValueGet(int32_t channel, uint32_t code, int32_t *minimum, int32_t *maximum)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, code, 0);
    // The dispatch code is not kept; success is judged by dwPosition alone.
    DispatchChannelCmd((uint32_t)channel, &r);
    // On a refusal the limits are left unwritten, so callers should not read them after -1. A
    // setting whose real value is -1 looks the same as a refusal.
    if (r.dwPosition == -1)
        return -1;
    if (minimum)
        *minimum = r.dwStart;
    if (maximum)
        *maximum = r.dwEnd;
    return r.dwPosition;
}

extern "C" int32_t qelValueSet(int32_t channel, uint32_t code, int32_t setting)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    // cfPosition marks the new setting in dwPosition as filled.
    InitValueRequest(&r, ctSetValue, code, cfPosition);
    r.dwPosition = setting;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelValueSet2(int32_t channel, uint32_t code, int32_t setting, int32_t start,
                                int32_t end, int32_t videoMask, int32_t audioMask,
                                int32_t infoMask)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctSetValue, code, 0);
    // The fields are filled without regard to -1; the flags below decide which of them count.
    // Setting 5, start -1 and end 100 give cfPosition and cfEnd.
    r.dwPosition = setting;
    r.dwStart = start;
    r.dwEnd = end;
    r.dwVideoChannels = (uint32_t)videoMask;
    r.dwAudioChannels = (uint32_t)audioMask;
    r.dwInfoChannels = (uint32_t)infoMask;
    if (setting != -1)
        r.cfFlags |= cfPosition;
    if (start != -1)
        r.cfFlags |= cfStart;
    if (end != -1)
        r.cfFlags |= cfEnd;
    // The masks share one flag, so giving one sends all three. A mask left at -1 then goes out
    // with all its bits set.
    if (videoMask != -1 || audioMask != -1 || infoMask != -1)
        r.cfFlags |= cfChannels;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// Defines a whole exported function, so a new setting needs just one line in the list below. The
// limits are not asked for.
#define VALUE_GET(name, code)                                                                \
    extern "C" int32_t name(int32_t channel) { return qelValueGet(channel, code, nullptr, nullptr); }
// The setter hands back qelValueSet's result, which is the dispatch code and not the new setting.
#define VALUE_SET(name, code)                                                                \
    extern "C" int32_t name(int32_t channel, int32_t setting) { return qelValueSet(channel, code, setting); }

// Some settings have one side only. The clip mode setter is in api/status.cpp and writes only on a
// change, the time code type getter follows the list because it masks its answer, and the storage
// and time totals are only read.
VALUE_GET(qelGetClipMode, gsClipMode)
VALUE_SET(qelSetTCType, gsTcType)
VALUE_GET(qelGetTCSource, gsTcSource)
VALUE_SET(qelSetTCSource, gsTcSource)
VALUE_GET(qelGetAutoMode, gsAutoMode)
VALUE_SET(qelSetAutoMode, gsAutoMode)
VALUE_GET(qelGetAudioInput, gsAudioInput)
VALUE_SET(qelSetAudioInput, gsAudioInput)
VALUE_GET(qelGetAudioOutput, gsAudioOutput)
VALUE_SET(qelSetAudioOutput, gsAudioOutput)
VALUE_GET(qelGetAudioInputLevel, gsAudioInputLevel)
VALUE_SET(qelSetAudioInputLevel, gsAudioInputLevel)
VALUE_GET(qelGetAudioOutputLevel, gsAudioOutputLevel)
VALUE_SET(qelSetAudioOutputLevel, gsAudioOutputLevel)
VALUE_GET(qelGetVideoInput, gsVideoInput)
VALUE_SET(qelSetVideoInput, gsVideoInput)
VALUE_GET(qelGetVideoInputSetup, gsVideoInputSetup)
VALUE_SET(qelSetVideoInputSetup, gsVideoInputSetup)
VALUE_GET(qelGetVideoInputVideo, gsVideoInputVideo)
VALUE_SET(qelSetVideoInputVideo, gsVideoInputVideo)
VALUE_GET(qelGetVideoInputHue, gsVideoInputHue)
VALUE_SET(qelSetVideoInputHue, gsVideoInputHue)
VALUE_GET(qelGetVideoInputChroma, gsVideoInputChroma)
VALUE_SET(qelSetVideoInputChroma, gsVideoInputChroma)
VALUE_GET(qelGetVideoTBCSetup, gsTBCSetup)
VALUE_SET(qelSetVideoTBCSetup, gsTBCSetup)
VALUE_GET(qelGetVideoTBCVideo, gsTBCVideo)
VALUE_SET(qelSetVideoTBCVideo, gsTBCVideo)
VALUE_GET(qelGetVideoTBCHue, gsTBCHue)
VALUE_SET(qelSetVideoTBCHue, gsTBCHue)
VALUE_GET(qelGetVideoTBCChroma, gsTBCChroma)
VALUE_SET(qelSetVideoTBCChroma, gsTBCChroma)
VALUE_GET(qelGetVideoOutput, gsVideoOutput)
VALUE_SET(qelSetVideoOutput, gsVideoOutput)
VALUE_GET(qelGetVideoGenlock, gsGenlock)
VALUE_SET(qelSetVideoGenlock, gsGenlock)
VALUE_GET(qelGetCompressionRate, gsCompressionRate)
VALUE_SET(qelSetCompressionRate, gsCompressionRate)
VALUE_GET(qelGetTotalStorage, gsTotalStorage)
VALUE_GET(qelGetFreeStorage, gsFreeStorage)
VALUE_GET(qelGetTotalTime, gsTotalTime)
VALUE_GET(qelGetFreeTime, gsFreeTime)
VALUE_GET(qelGetChannelCapabilities, gsChannelCaps)
VALUE_GET(qelGetCurMs, gsCurMs)

extern "C" int32_t qelGetTCType(int32_t channel)
{
    // Only the low byte is the type: an answer of 0x0102 gives 2.
    return qelValueGet(channel, gsTcType, nullptr, nullptr) & 0xFF;
}

// One record serves every request of a preset query: a later request
// carries what the earlier reply left in it.
static void presetRequest(Orvex *r, uint32_t code)
{
    // The command is set again because the previous reply may have changed it. The flags are
    // assigned, not ORed, which drops those the reply brought.
    r->ctCmd = ctGetValue;
    r->cfFlags = cfCmdAlt;
    r->dwCmdAlt = code;
}

extern "C" int32_t qelGetCurrentPresets(int32_t channel, uint32_t *video, uint32_t *audio,
                                        uint32_t *info)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitRequestRecord(&r, ctGetValue);
    struct { uint32_t *out; uint32_t code; } asks[] = {
        {video, gsCurVideoPresets}, {audio, gsCurAudioPresets}, {info, gsCurInfoPresets}};
    // Stays 0 when all three outputs are null, as no request is sent then.
    int32_t rc = 0;
    for (auto &ask : asks) {
        if (!ask.out)
            continue;
        presetRequest(&r, ask.code);
        rc = DispatchChannelCmd((uint32_t)channel, &r);
        *ask.out = (uint32_t)rc;
        // The first refusal ends the query, so the outputs after it stay untouched.
        // qelGetAvailablePresets goes on to the next one instead.
        if (rc == -1)
            return -1;
    }
    return rc;
}

extern "C" int32_t qelGetAvailablePresets(int32_t channel, uint32_t *video, uint32_t *audio,
                                          uint32_t *info)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitRequestRecord(&r, ctGetValue);
    // each answer comes in its own mask field; a refusal skips only its output
    struct { uint32_t *out; uint32_t code; uint32_t Orvex::*mask; } asks[] = {
        {video, gsAvailVideoPresets, &Orvex::dwVideoChannels},
        {audio, gsAvailAudioPresets, &Orvex::dwAudioChannels},
        {info, gsAvailInfoPresets, &Orvex::dwInfoChannels}};
    int32_t rc = 0;
    for (auto &ask : asks) {
        if (!ask.out)
            continue;
        presetRequest(&r, ask.code);
        // Each request overwrites rc, so the caller gets the result of the last one sent and not a
        // summary of all three.
        rc = DispatchChannelCmd((uint32_t)channel, &r);
        if (rc != -1)
            *ask.out = r.*ask.mask;
    }
    return rc;
}

extern "C" int32_t qelGetAudioPeakRMS(int32_t channel, uint32_t audioPair, int32_t *peak)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    // cfChannels is needed because the audio pair to measure is chosen through the channel masks.
    InitValueRequest(&r, ctGetValue, gsAudioPeakRMS, cfChannels);
    r.dwVideoChannels = 1;
    r.dwAudioChannels = audioPair;
    r.dwInfoChannels = 0;
    DispatchChannelCmd((uint32_t)channel, &r);
    // One reply holds both levels: dwEnd goes to the optional output and dwPosition is returned.
    // An unusable channel leaves the output unwritten.
    if (peak)
        *peak = r.dwEnd;
    return r.dwPosition;
}
