// The status cache: each row keeps the channel's last GetState reply; the
// getters refresh it once it is a status interval old and report the
// channel lost (Error, position -1) after five intervals without a reply.
#include "api.h"
#include "ksync.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

// Age of a status time on the sync library's clock.
static uint32_t statusAge(uint32_t stamp)
{
    uint32_t now = vsyncGetCurMs();
    if ((int32_t)(now - stamp) >= 0)
        return now - stamp;
    return stamp - vsyncGetCurMs();
}

// An id of nothing but spaces is what an empty name becomes: no clip.
static bool blankClipId(const char *id)
{
    for (int i = 0; i < 8 && id[i]; i++)
        if (id[i] != ' ')
            return false;
    return true;
}

extern "C" int32_t qelUpdateStatus(int32_t channel)
{
    if (!apiTableExists())
        return -1;
    int32_t row = apiResolveRow((uint32_t)channel);
    if (row < 0)
        return -1;
    Orvex r;
    InitRequestRecord(&r, ctGetState);
    int32_t rc = DispatchChannelCmd((uint32_t)channel, &r);
    if (rc == 0 && r.ctCmd != ctGetState) {
        if (!blankClipId(r.arbID) && r.szFileName[0] == 0) {
            // learn the clip's file too; the reply's id and file land in
            // the cached record
            qelGetClipInfo(channel, r.arbID, nullptr, nullptr, nullptr, nullptr, nullptr,
                           r.szFileName);
            r.szFileName[sizeof(r.szFileName) - 1] = 0;
        }
        apiStoreStatus((uint32_t)row, &r);
        return 0;
    }
    Orvex cached;
    uint32_t interval = 0;
    if (apiCopyStatus((uint32_t)row, &cached, &interval) &&
        statusAge(cached.dwCmdAlt) >= 5u * interval)
        apiMarkLost((uint32_t)row);
    return rc;
}

// The last accepted status of a channel that names a row, as it stands.
static bool lastStatus(int32_t channel, Orvex *status)
{
    int32_t row = apiResolveRow((uint32_t)channel);
    return row >= 0 && apiCopyStatus((uint32_t)row, status, nullptr);
}

// The freshness check the getters share: false when there is no row (the
// caller then answers its default).
static bool freshStatus(int32_t channel, Orvex *status)
{
    int32_t row = apiResolveRow((uint32_t)channel);
    if (row < 0)
        return false;
    uint32_t interval = 0;
    if (!apiCopyStatus((uint32_t)row, status, &interval))
        return false;
    if (statusAge(status->dwCmdAlt) >= interval) {
        qelUpdateStatus(channel);
        if (!apiCopyStatus((uint32_t)row, status, nullptr))
            return false;
    }
    return true;
}

// A position field of the fresh status: 0 without a table, -1 without a row.
static int32_t statusPoint(int32_t channel, int32_t Orvex::*field)
{
    if (!apiTableExists())
        return 0;
    Orvex s;
    if (!freshStatus(channel, &s))
        return -1;
    return s.*field;
}

extern "C" int32_t qelGetState(int32_t channel)
{
    if (!apiTableExists())
        return ctError;
    Orvex s;
    if (!freshStatus(channel, &s))
        return ctEject;
    return (int32_t)s.ctCmd;
}

extern "C" uint32_t qelGetFlags(int32_t channel)
{
    if (!apiTableExists())
        return 0;
    Orvex s;
    if (!freshStatus(channel, &s))
        return 0;
    return s.cfFlags;
}

extern "C" int32_t qelGetSpeed(int32_t channel)
{
    if (!apiTableExists())
        return 0;
    Orvex s;
    if (!freshStatus(channel, &s))
        return qelSpeedNotSet;
    return (s.cfFlags & cfSpeed) ? s.lSpeed : qelSpeedPlay;
}

extern "C" int32_t qelGetPosition(int32_t channel)
{
    return statusPoint(channel, &Orvex::dwPosition);
}

extern "C" int32_t qelGetStart(int32_t channel)
{
    return statusPoint(channel, &Orvex::dwStart);
}

extern "C" int32_t qelGetEnd(int32_t channel)
{
    return statusPoint(channel, &Orvex::dwEnd);
}

extern "C" int32_t qelGetClipName(int32_t channel, char *clip)
{
    if (!apiTableExists())
        return 0;
    Orvex s;
    if (!clip) {
        // the buffer is checked once the channel resolves, before any refresh
        return apiResolveRow((uint32_t)channel) < 0 ? -1 : qelClipNameSize;
    }
    if (!freshStatus(channel, &s))
        return -1;
    CopyClipName(clip, s.arbID);
    return 0;
}

extern "C" int32_t qelGetFileName(int32_t channel, char *fileName)
{
    if (!apiTableExists())
        return 0;
    Orvex s;
    if (!lastStatus(channel, &s))
        return -1;
    if (!fileName)
        return qelFileNameSize;
    GetRecordText(&s, offsetof(Orvex, szFileName), fileName, qelFileNameSize);
    return 0;
}

extern "C" uint32_t qelGetLastMs(int32_t channel)
{
    if (!apiTableExists())
        return 0;
    Orvex s;
    if (!lastStatus(channel, &s))
        return 0xFFFFFFFFu;
    return s.dwCmdAlt;
}

static const char *const kStateText[] = {
    "Stop", "Pause", "Play", "Record", "RecordStop", "Eject", "Transfer", "Insert",
    "Blank", "Delete", "Trim", "ChanSelect", "GetState", "SetState", "GetValue",
    "SetValue", "ValueSupport", "Error", "Terminate", "Abort",
};

// The text of a cached state; a shuttle text that does not fit is cut.
static void stateText(const Orvex *s, char *text)
{
    if (s->ctCmd == ctPlay && (s->cfFlags & cfSpeed)) {
        switch (s->lSpeed) {
        case qelSpeedPlay:
            snprintf(text, qelStateTextSize, "Play");
            return;
        case -qelSpeedPlay:
            snprintf(text, qelStateTextSize, "Rev Play");
            return;
        case qelSpeedMax:
            snprintf(text, qelStateTextSize, "FastForward");
            return;
        case -qelSpeedMax:
            snprintf(text, qelStateTextSize, "FastRewind");
            return;
        default: {
            int percent = (int)((double)s->lSpeed * 100.0 / 65520.0);
            snprintf(text, qelStateTextSize, "Shuttle %d%%", percent);
            return;
        }
        }
    }
    if (s->ctCmd < sizeof(kStateText) / sizeof(kStateText[0]))
        snprintf(text, qelStateTextSize, "%s", kStateText[s->ctCmd]);
    else
        snprintf(text, qelStateTextSize, "Unknown");
}

extern "C" int32_t qelGetCurState(int32_t channel, char *text)
{
    Orvex s;
    if (!lastStatus(channel, &s))
        return -1;
    if (!text)
        return qelStateTextSize;
    stateText(&s, text);
    return 0;
}

extern "C" int32_t qelGetCurTC(int32_t channel, char *text)
{
    if (!text)
        return qelStateTextSize;
    if (!apiTableExists()) {
        snprintf(text, qelStateTextSize, "Off-Line");
        return 0;
    }
    if (apiResolveRow((uint32_t)channel) < 0) {
        snprintf(text, qelStateTextSize, "Off-Line");
        return -1;
    }
    int32_t pos = qelGetPosition(channel);
    if (pos == -1)
        snprintf(text, qelStateTextSize, "Off-Line");
    else
        snprintf(text, qelStateTextSize, "%d", pos);
    return 0;
}

extern "C" int32_t qelWaitForState(int32_t channel, int32_t state, int32_t position)
{
    int polls = 0;
    while (qelGetState(channel) != state && polls < 100) {
        Sleep(2);
        polls++;
    }
    if (qelGetState(channel) != state)
        return -1;
    if (position == -1 || state != ctPause)
        return 0;
    while (qelGetPosition(channel) != position && polls < 100) {
        Sleep(2);
        polls++;
    }
    return qelGetPosition(channel) == position ? 0 : -1;
}

extern "C" int32_t qelSetClipMode(int32_t channel, int32_t mode)
{
    if (qelValueGet(channel, gsClipMode, nullptr, nullptr) == mode)
        return 0;
    return qelValueSet(channel, gsClipMode, mode);
}
