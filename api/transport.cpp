// Transport requests: play, pause, stop, seek, clips, record, record-stop
// set-up, presets, eject, drive wipe, transfer and the raw record.
#include "api.h"
#include <stdlib.h>
#include <string.h>
#include <stdio.h>

// Starts a request for a channel that resolves; false when it does not.
static bool openRequest(int32_t channel, uint32_t command, Orvex *r)
{
    if (!apiResolves(channel))
        return false;
    InitRequestRecord(r, command);
    return true;
}

// Starts a request naming a clip: 0, or -1 when the channel does not
// resolve, -2 without a clip.
static int32_t openClipRequest(int32_t channel, uint32_t command, const char *clip, Orvex *r)
{
    if (!apiResolves(channel))
        return -1;
    if (!clip)
        return -2;
    InitRequestRecord(r, command);
    CopyClipName(r->arbID, clip);
    r->cfFlags = cfClipID;
    return 0;
}

// Shared by the requests that need no more than a command and flags. An unresolved channel gives
// -1 and nothing is sent.
static int32_t sendSimple(int32_t channel, uint32_t command, uint32_t flags)
{
    Orvex r;
    if (!openRequest(channel, command, &r))
        return -1;
    r.cfFlags = flags;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// Play requests return once the channel reports that it plays.
static int32_t sendPlay(int32_t channel, Orvex *r)
{
    int32_t rc = DispatchChannelCmd((uint32_t)channel, r);
    // The outcome of the wait is dropped: the caller gets the dispatch result even when ctPlay
    // does not show up within 100 polls of 2 ms.
    qelWaitForState(channel, ctPlay, -1);
    return rc;
}

extern "C" int32_t qelPlay(int32_t channel)
{
    Orvex r;
    if (!openRequest(channel, ctPlay, &r))
        return -1;
    return sendPlay(channel, &r);
}

extern "C" int32_t qelPlayFromTo(int32_t channel, int32_t lFrom, int32_t lTo, int32_t fDeferred,
                                 int32_t fLoop)
{
    Orvex r;
    if (!openRequest(channel, ctPlay, &r))
        return -1;
    if (lFrom != -1)
        r.dwPosition = lFrom;
    // The flags below are ORed in, so whatever cfFlags holds by then is kept.
    apiPutRange(&r, lFrom, lTo);
    if (fDeferred)
        r.cfFlags |= cfDeferred;
    if (fLoop)
        r.cfFlags |= cfLoop;
    return sendPlay(channel, &r);
}

extern "C" int32_t qelPlayAtSpeed(int32_t channel, int32_t lQELSpeed, int32_t lEnd)
{
    Orvex r;
    if (!openRequest(channel, ctPlay, &r))
        return -1;
    r.lSpeed = lQELSpeed;
    // Plain assignment, so it has to come before apiPutRange and not wipe what that call may add.
    // The -1 passed there means no start.
    r.cfFlags = cfPlayAtSpeed | cfSpeed;
    apiPutRange(&r, -1, lEnd);
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// Speed is signed, and a negative one plays backwards. Unlike sendPlay, this returns without
// waiting for the channel to report ctPlay.
static int32_t playAt(int32_t channel, int32_t speed)
{
    Orvex r;
    if (!openRequest(channel, ctPlay, &r))
        return -1;
    r.cfFlags = cfSpeed;
    r.lSpeed = speed;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelFastForward(int32_t channel)
{
    return playAt(channel, qelSpeedFast);
}

extern "C" int32_t qelFastRewind(int32_t channel)
{
    return playAt(channel, -qelSpeedFast);
}

extern "C" int32_t qelPause(int32_t channel)
{
    return sendSimple(channel, ctPause, 0);
}

extern "C" int32_t qelStop(int32_t channel)
{
    return sendSimple(channel, ctStop, 0);
}

// A seek is a ctPause that carries a position; qelPause sends the same command without one. Once
// it is sent, qelWaitForState with ctPause and the same frame can poll for arrival.
extern "C" int32_t qelSeek(int32_t channel, int32_t lFrame)
{
    Orvex r;
    if (!openRequest(channel, ctPause, &r))
        return -1;
    r.dwPosition = lFrame;
    r.cfFlags = cfPosition | (g_useAbsoluteTC ? cfAbsoluteTC : 0);
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelSeekRelative(int32_t channel, int32_t lFrameOffset)
{
    Orvex r;
    if (!openRequest(channel, ctPause, &r))
        return -1;
    // With cfPositionRel the field is a signed distance, so -30 asks for 30 frames back.
    // cfAbsoluteTC is set here whatever g_useAbsoluteTC says.
    r.dwPosition = lFrameOffset;
    r.cfFlags = cfAbsoluteTC | cfPositionRel | cfPosition;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelLoadClip(int32_t channel, const char *clip, int32_t lStartFrame)
{
    Orvex r;
    // Any nonzero code ends the call and goes to the caller as it is: -1 for the channel, -2 for a
    // null clip.
    if (int32_t rc = openClipRequest(channel, ctPause, clip, &r))
        return rc;
    r.cfFlags |= cfPosition;
    if (lStartFrame != -1) {
        r.dwPosition = lStartFrame;
        if (g_useAbsoluteTC)
            r.cfFlags |= cfAbsoluteTC;
    } else {
        // Without a start frame the clip is still positioned, at 0, and cfAbsoluteTC stays off
        // even when g_useAbsoluteTC is set.
        r.dwPosition = 0;
    }
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelSwitchClip(int32_t channel, const char *clip, int32_t position,
                                 int32_t absolute)
{
    Orvex r;
    if (int32_t rc = openClipRequest(channel, ctSwitchClip, clip, &r))
        return rc;
    // A position of -1 sends no position at all, where qelLoadClip would send 0. Either the
    // argument or the global setting is enough to make the position absolute.
    if (position != -1) {
        r.dwPosition = position;
        r.cfFlags |= cfPosition;
        if (absolute == 1 || g_useAbsoluteTC == 1)
            r.cfFlags |= cfAbsoluteTC;
    }
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// Returns as soon as the request is answered; unlike qelPlay it does not wait for ctPlay, which
// also suits a deferred clip.
extern "C" int32_t qelPlayClip(int32_t channel, const char *clip, int32_t fDeferred)
{
    Orvex r;
    if (int32_t rc = openClipRequest(channel, ctPlay, clip, &r))
        return rc;
    if (fDeferred)
        r.cfFlags |= cfDeferred;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelPlayClipFromTo(int32_t channel, const char *clip, int32_t lFrom,
                                     int32_t lTo, int32_t fDeferred)
{
    Orvex r;
    if (int32_t rc = openClipRequest(channel, ctPlay, clip, &r))
        return rc;
    // The start goes out as the position too, flagged only when given, since -1 stands for no
    // start.
    if (lFrom != -1) {
        r.dwPosition = lFrom;
        r.cfFlags |= cfPosition;
        if (g_useAbsoluteTC)
            r.cfFlags |= cfAbsoluteTC;
    }
    apiPutRange(&r, lFrom, lTo);
    if (fDeferred)
        r.cfFlags |= cfDeferred;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// Returns the record's dwPosition after the dispatch, not the dispatch code. A channel that does
// not resolve gives 0, where most requests here give -1.
extern "C" int32_t qelPlayAtMs(int32_t channel, uint32_t lMs)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    // The time travels in dwCmdAlt, and InitValueRequest adds the cfCmdAlt flag that marks it as
    // filled.
    InitValueRequest(&r, ctPlay, lMs, cfAtMsAux | cfAtMs);
    DispatchChannelCmd((uint32_t)channel, &r);
    return r.dwPosition;
}

extern "C" int32_t qelPlayFromToAtMs(int32_t channel, uint32_t lMs, int32_t lStart, int32_t lEnd)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctPlay, lMs, cfAtMsAux | cfAtMs);
    // Both ends are stored as given and the flags tell which one counts: lStart -1 with lEnd 500
    // sets cfEnd alone.
    r.dwStart = lStart;
    r.dwEnd = lEnd;
    if (lStart != -1)
        r.cfFlags |= cfStart;
    if (lEnd != -1)
        r.cfFlags |= cfEnd;
    DispatchChannelCmd((uint32_t)channel, &r);
    return r.dwPosition;
}

extern "C" int32_t qelRecordAtMs(int32_t channel, uint32_t lMs, int32_t lStart, int32_t lEnd)
{
    if (!apiResolves(channel))
        return 0;
    Orvex r;
    // cfStart and cfEnd are set from the outset, so -1 is not left out here as it is in
    // qelPlayFromToAtMs; it is sent as a value.
    InitValueRequest(&r, ctRecord, lMs, cfEnd | cfStart | cfAtMsAux | cfAtMs);
    r.dwStart = lStart;
    r.dwEnd = lEnd;
    DispatchChannelCmd((uint32_t)channel, &r);
    return r.dwPosition;
}

extern "C" int32_t qelRecord(int32_t channel)
{
    return sendSimple(channel, ctRecord, 0);
}

extern "C" int32_t qelRecordFromTo(int32_t channel, int32_t lFrom, int32_t lTo)
{
    Orvex r;
    if (!openRequest(channel, ctRecord, &r))
        return -1;
    apiPutRange(&r, lFrom, lTo);
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelRecordStop(int32_t channel, const char *clip, int32_t lDuration)
{
    Orvex r;
    if (!openRequest(channel, ctRecordStop, &r))
        return -1;
    // The clip is optional here, so openRequest is used; openClipRequest would refuse a null clip
    // with -2.
    if (clip) {
        CopyClipName(r.arbID, clip);
        r.cfFlags |= cfClipID;
    }
    // The duration takes the place of the range's end, with -1 for no start.
    apiPutRange(&r, -1, lDuration);
    return DispatchChannelCmd((uint32_t)channel, &r);
}

// A UNC path or a drive path ("C:\...") names the file completely.
static bool completeFileName(const char *name)
{
    if (name[0] == '\\' && name[1] == '\\')
        return true;
    // The tests run left to right and stop at the first mismatch, so a name of one or two
    // characters is not read past its zero.
    return name[0] != 0 && name[1] == ':' && name[2] == '\\';
}

// The drive and folder of a path: all up to and including its last
// separator, or the drive alone when it has none. Split by hand: the
// reply may be longer than the C library's path-splitting limits.
static size_t folderLength(const char *path)
{
    // For "C:\clips\a.avi" the last separator is at index 8, so n is 9 and the folder is
    // "C:\clips\". A plain "a.avi" gives 0.
    size_t n = 0;
    for (size_t i = 0; path[i]; i++)
        if (path[i] == '\\' || path[i] == '/')
            n = i + 1;
    // Only reached without a separator: "C:a.avi" gives 2, which keeps "C:".
    if (n == 0 && path[0] && path[1] == ':')
        n = 2;
    return n;
}

// The extension of a path's last component, with its dot; "" without.
static const char *extensionOf(const char *path)
{
    // The search starts after the folder, so a dot in a folder name does not count: "D:\v1.2\clip"
    // has no extension.
    const char *dot = strrchr(path + folderLength(path), '.');
    return dot ? dot : "";
}

// Places a bare name in the channel's record folder with the extension of
// its record file path.
static void completeRecordName(int32_t channel, const char *name, char *out, size_t outSize)
{
    // Asks the channel twice with one record, first for the folder and then for the file path
    // whose extension is borrowed.
    Orvex q;
    InitValueRequest(&q, ctGetValue, gsRecordDir, 0);
    DispatchChannelCmd((uint32_t)channel, &q);
    char folder[ORVEX_TEXT_LEN];
    GetRecordText(&q, ORVEX_TEXT_OFFSET, folder, sizeof(folder));
    // Cuts the text after its last separator, which stays in place so that the name can be
    // appended directly.
    folder[folderLength(folder)] = 0;

    // The reply to the first request came back in this same record, so the command, flags and code
    // are all set again before it is reused.
    q.ctCmd = ctGetValue;
    q.cfFlags = cfCmdAlt;
    q.dwCmdAlt = gsRecordFilePath;
    DispatchChannelCmd((uint32_t)channel, &q);
    char pathText[ORVEX_TEXT_LEN];
    GetRecordText(&q, ORVEX_TEXT_OFFSET, pathText, sizeof(pathText));

    // Folder "D:\rec\", name "take1" and path "D:\rec\last.avi" give "D:\rec\take1.avi". A result
    // too long for outSize is cut, zero included.
    snprintf(out, outSize, "%s%s%s", folder, name, extensionOf(pathText));
}

extern "C" int32_t qelRecordStopFileName(int32_t channel, const char *clip, const char *fileName,
                                         int32_t lDuration)
{
    Orvex r;
    if (int32_t rc = openClipRequest(channel, ctRecordStop, clip, &r))
        return rc;
    apiPutRange(&r, -1, lDuration);
    // an empty name is no name: completed, it would become the folder and ".avi"
    if (fileName && fileName[0]) {
        // A complete name goes out unchanged and saves the two queries that completeRecordName
        // sends.
        if (completeFileName(fileName)) {
            PutRecordText(&r, offsetof(Orvex, szFileName), fileName);
        } else {
            char path[261];
            completeRecordName(channel, fileName, path, sizeof(path));
            PutRecordText(&r, offsetof(Orvex, szFileName), path);
        }
    }
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelSetRecordPresets(int32_t channel, int32_t lVidEdit, int32_t lAudEdit,
                                       int32_t lInfEdit)
{
    Orvex r;
    if (!openRequest(channel, ctChanSelect, &r))
        return -1;
    // One flag covers all three masks, so they are sent together and none can be left out.
    r.cfFlags = cfChannels;
    r.dwVideoChannels = (uint32_t)lVidEdit;
    r.dwAudioChannels = (uint32_t)lAudEdit;
    r.dwInfoChannels = (uint32_t)lInfEdit;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelEject(int32_t channel)
{
    return sendSimple(channel, ctEject, 0);
}

extern "C" int32_t qelCleanRecordWipeDrive(int32_t channel, int32_t wipe)
{
    if (!apiResolves(channel))
        return -1;
    Orvex r;
    // The start and end fields carry the two guard constants instead of a range, and need cfStart
    // and cfEnd to count as filled.
    InitValueRequest(&r, ctSetValue, gsSysWipeDrive, cfEnd | cfStart | cfPosition);
    // Any nonzero argument is sent as 1.
    r.dwPosition = wipe ? 1 : 0;
    r.dwStart = (int32_t)kWipeGuard1;
    r.dwEnd = (int32_t)kWipeGuard2;
    return DispatchChannelCmd((uint32_t)channel, &r);
}

extern "C" int32_t qelTransfer(int32_t channel, int32_t lTargetChannel, int32_t lPosition,
                               int32_t lStart, int32_t lEnd, int32_t lVidEdit, int32_t lAudEdit,
                               int32_t lInfEdit, const char *szClipName, int32_t fToTape)
{
    // A null clip name is accepted only for a transfer to tape.
    if (!szClipName && !fToTape)
        return -2;
    uint32_t a = (uint32_t)channel, b = (uint32_t)lTargetChannel;
    // OpenAllChannels gets copies by address, so a and b still hold the caller's numbers for the
    // comparison below. If the first call fails, the second is not made.
    uint32_t ra = a, rb = b;
    uint64_t ha = 0, hb = 0;
    if (OpenAllChannels(&ra, &ha) != 0 || OpenAllChannels(&rb, &hb) != 0)
        return -1;
    // The higher channel number receives the request and the other becomes its partner. Channels 3
    // and 1 give the same pair whichever is named first; equal numbers take ha.
    uint64_t receiver = (a >= b) ? ha : hb;
    uint64_t partner = (a >= b) ? hb : ha;

    Orvex r;
    InitRequestRecord(&r, ctTransfer);
    // All the fields are flagged as filled, so a -1 in a position, range or mask is sent as a
    // value.
    r.cfFlags = cfCmdAlt | cfClipID | cfEnd | cfStart | cfPosition | cfChannels;
    if (fToTape)
        r.cfFlags |= cfToTape;
    r.dwCmdAlt = (uint32_t)partner;
    r.dwPosition = lPosition;
    r.dwStart = lStart;
    r.dwEnd = lEnd;
    r.dwVideoChannels = (uint32_t)lVidEdit;
    r.dwAudioChannels = (uint32_t)lAudEdit;
    r.dwInfoChannels = (uint32_t)lInfEdit;
    if (szClipName) {
        CopyClipName(r.arbID, szClipName);
        // a name follows the id only after a full 8-character id and its zero
        if (strnlen(szClipName, 8) == 8 && szClipName[8] == 0 && szClipName[9] != 0)
            PutRecordText(&r, offsetof(Orvex, szFileName), szClipName + 9);
    }
    // The request goes to the handle chosen above, so it uses qelCmd and not DispatchChannelCmd,
    // which takes a channel number.
    return qelCmd((int64_t)receiver, &r);
}

extern "C" int32_t qelOrvex(int32_t channel, Orvex *record)
{
    if (!apiResolves(channel))
        return -1;
    // The null test comes first because the other two read the record. The caller's own record is
    // then dispatched, so the reply lands in it.
    if (!record || record->dwMagic != ORVEX_MAGIC || record->dwSize < 8)
        return -1;
    return DispatchChannelCmd((uint32_t)channel, record);
}

int32_t PlayWithOffset(int32_t channel, int32_t offset, int32_t position, int32_t ms)
{
    Orvex r;
    if (!openRequest(channel, ctPlay, &r))
        return -1;
    // An offset, 0 included, gives a plain position: position 100 and offset 25 send 125. Without
    // an offset, a position other than 0 is sent as a relative move, and 0 or -1 sends none.
    if (offset != -1) {
        r.dwPosition = position + offset;
        r.cfFlags |= cfPosition;
    } else if (position != -1 && position != 0) {
        r.dwPosition = position;
        r.cfFlags |= cfPosition | cfPositionRel;
    }
    // The time shares dwCmdAlt with the value codes; cfAtMs marks it as a time.
    if (ms != -1) {
        r.dwCmdAlt = (uint32_t)ms;
        r.cfFlags |= cfCmdAlt | cfAtMs;
    }
    return DispatchChannelCmd((uint32_t)channel, &r);
}
