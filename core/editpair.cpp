// Edit-recorder pairing: a play channel P and a record channel R act as one
// edit recorder. Each command goes to P, to R or to both; while the pair is
// idle R is kept armed in record-stop mode, and status queries merge the
// two channels' states.
//
// Only the pair's edit state and the set-up time are shared between
// threads; every status query uses a record of its own call, so one
// thread's reply never lands in another thread's query.
#include "core.h"
#include "router.h"
#include "koutil.h"
#include "qelutil.h"
#include "ksync.h"
#include <string.h>

// The record setting of the channel modules: only the pairing looks at it.
#define gsRecordSetting 903

static volatile uint32_t g_editState = ctPause;
static volatile uint32_t g_editSetupMs = 0;

static int32_t sendTo(int32_t channel, Orvex *record)
{
    record->dwChannel = channel;
    return callCmd((uint32_t)channel, record);
}

// GetState of one channel into status; the channel's result.
static int32_t statusQuery(int32_t channel, Orvex *status)
{
    InitRequestRecord(status, ctGetState);
    return sendTo(channel, status);
}

// Values by code range: the player answers for the clips and the outputs,
// the recorder for the inputs and the record presets. 204-213 and 215-222
// are the modules' own codes.
static int32_t valueCmd(int32_t P, int32_t R, Orvex *record)
{
    uint32_t code = record->dwCmdAlt;
    bool set = record->ctCmd == ctSetValue;
    Orvex copy;

    // 1-20, timecode and mode (source 7, type 8, auto mode 19): set on both,
    // answered by P into dwPosition
    if (code >= 1 && code <= 20) {
        if (set) {
            copyOrvex(&copy, record);
            sendTo(R, &copy);
        }
        record->dwPosition = sendTo(P, record);
        return -1;
    }
    // 90-96 clip list and EDL (next clip 90 to copy clip 96), 201 audio output,
    // 203 its level, 204-213, the last change: P answers, a set reaches both
    if ((code >= 90 && code <= 96) || code == 201 || (code >= 203 && code <= 213) || code == gsLastChangeMs) {
        if (!set)
            return sendTo(P, record);
        copyOrvex(&copy, record);
        copy.dwChannel = R;
        int32_t result = callCmd((uint32_t)P, &copy);
        sendTo(R, record);
        return result;
    }
    // 100-108 record presets (available 100-102, current 103-105), 200 audio
    // input, 202 its level, 215-222: R alone
    if ((code >= 100 && code <= 108) || code == 200 || code == 202 || (code >= 215 && code <= 222))
        return sendTo(R, record);
    // the meters: R's while the pair stops or records, else P's
    if (code == gsAudioPeakRMS) {
        uint32_t state = g_editState;
        return sendTo((state == ctStop || state == ctRecord || state == ctRecordStop) ? R : P, record);
    }
    if (code == gsClipMode) {
        if (set) {
            copyOrvex(&copy, record);
            copy.dwChannel = R;
            copy.dwPosition = ClipMode;
            callCmd((uint32_t)P, &copy);
        }
        record->dwPosition = ClipMode;
        return sendTo(R, record);
    }
    if (code == gsRecordSetting) {
        sendTo(R, record);
        return -1;
    }
    // any other code: both, P first
    copyOrvex(&copy, record);
    sendTo(P, &copy);
    sendTo(R, record);
    return -1;
}

static int32_t statusMerge(int32_t P, int32_t R, Orvex *record)
{
    Orvex rs;
    statusQuery(R, &rs);
    if (rs.ctCmd == ctRecord) {
        int32_t result = sendTo(P, record);
        record->ctCmd = ctRecord;
        return result;
    }
    if (rs.ctCmd != ctRecordStop) {
        KoCritSecLock lock(&g_editLock);
        try {
            statusQuery(R, &rs);
            uint32_t now = vsyncGetCurMs();
            if (rs.ctCmd != ctRecord && rs.ctCmd != ctRecordStop &&
                (g_editSetupMs == 0 || (uint32_t)(now - g_editSetupMs) >= 4000)) {
                ErrOut("\nSetting up edit record Record-Stop mode ");
                Orvex setup;
                InitCmdRecord(&setup, ctRecordStop);
                sendTo(R, &setup);
                g_editSetupMs = now - 2000;
            }
        } catch (...) {
        }
    }
    int32_t result = sendTo(P, record);
    uint32_t state = g_editState;
    if (record->ctCmd != ctPlay && (state == ctStop || state == ctRecordStop))
        record->ctCmd = state;
    return result;
}

// True when the command gives no position of its own (position, start, end).
static bool noPositionGiven(const Orvex *record)
{
    return (record->cfFlags & cfPositionMask) == 0;
}

// One function per command. Each answers the result of the channel whose
// reply stands for the pair.

// Stops a recording R (P pauses where R was) or the player.
static int32_t stopCmd(int32_t P, int32_t R, Orvex *record)
{
    int32_t result;
    Orvex rs, copy;
    statusQuery(R, &rs);
    if (rs.ctCmd == ctRecord) {
        g_editSetupMs = vsyncGetCurMs();
        if (noPositionGiven(record)) {
            copyOrvex(&copy, record);
            copy.ctCmd = ctPause;
            copy.cfFlags |= cfPosition;
            copy.dwPosition = rs.dwPosition;
            sendTo(P, &copy);
        }
        result = sendTo(R, record);
        g_editSetupMs = vsyncGetCurMs();
    } else {
        record->ctCmd = ctStop;
        result = sendTo(P, record);
        record->ctCmd = ctStop;
    }
    g_editState = ctStop;
    return result;
}

// Pauses the player; a recording R stops where it was.
static int32_t pauseCmd(int32_t P, int32_t R, Orvex *record)
{
    Orvex rs, copy;
    statusQuery(R, &rs);
    if (rs.ctCmd == ctRecord) {
        KoCritSecLock lock(&g_editLock);
        try {
            copyOrvex(&copy, record);
            copy.ctCmd = ctStop;
            if (noPositionGiven(record)) {
                copy.cfFlags |= cfPosition;
                copy.dwPosition = rs.dwPosition;
            }
            sendTo(R, &copy);
        } catch (...) {
        }
        g_editSetupMs = vsyncGetCurMs();
    }
    int32_t result = sendTo(P, record);
    g_editState = ctPause;
    return result;
}

// Plays P; a recording R stops first, at P's position.
static int32_t playCmd(int32_t P, int32_t R, Orvex *record)
{
    int32_t result;
    Orvex rs, ps, copy;
    statusQuery(R, &rs);
    if (rs.ctCmd == ctRecord) {
        g_editSetupMs = vsyncGetCurMs();
        copyOrvex(&copy, record);
        if (noPositionGiven(record)) {
            statusQuery(P, &ps);
            copy.cfFlags |= cfPosition;
            copy.dwPosition = ps.dwPosition;
            if (record->lSpeed == 0) {
                copy.cfFlags |= cfStart;
                copy.dwStart = ps.dwPosition;
            }
        }
        copy.ctCmd = ctStop;
        sendTo(R, &copy);
        result = sendTo(P, record);
        g_editSetupMs = vsyncGetCurMs();
    } else {
        result = sendTo(P, record);
    }
    g_editState = ctPlay;
    return result;
}

// Records on R from P's position; P plays along when it does not yet.
static int32_t recordCmd(int32_t P, int32_t R, Orvex *record)
{
    Orvex ps, copy;
    statusQuery(P, &ps);
    if (noPositionGiven(record)) {
        record->cfFlags |= cfStart;
        record->dwStart = ps.dwPosition;
    }
    if (ps.ctCmd != ctPlay) {
        copyOrvex(&copy, record);
        copy.ctCmd = ctPlay;
        copy.lSpeed = qelSpeedPlay;
        copy.cfFlags |= cfPosition;
        copy.dwPosition = copy.dwStart;
        sendTo(P, &copy);
    }
    g_editSetupMs = vsyncGetCurMs();
    int32_t result = sendTo(R, record);
    g_editState = ctRecord;
    return result;
}

// Arms R in record-stop mode (unless it is already) and pauses P.
static int32_t recordStopCmd(int32_t P, int32_t R, Orvex *record)
{
    Orvex rs, copy;
    copyOrvex(&copy, record);
    int32_t result = statusQuery(R, &rs);
    if (rs.ctCmd != ctRecordStop)
        result = sendTo(R, record);
    copy.ctCmd = ctPause;
    sendTo(P, &copy);
    g_editState = ctRecordStop;
    return result;
}

// Both channels take the selection, P first; a recording ends the edit.
static int32_t chanSelectCmd(int32_t P, int32_t R, Orvex *record)
{
    Orvex copy;
    if (g_editState == ctRecord) {
        qelLogStatus("EditOff");
        g_editSetupMs = vsyncGetCurMs();
        copyOrvex(&copy, record);
        sendTo(R, &copy);
    }
    copyOrvex(&copy, record);
    int32_t result = sendTo(P, &copy);
    sendTo(R, record);
    return result;
}

// Error, terminate and abort: to P still addressed to R, then to R.
static int32_t errorOrAbortCmd(int32_t P, int32_t R, Orvex *record)
{
    record->dwPosition = callCmd((uint32_t)P, record);
    sendTo(R, record);
    return -1;
}

int32_t qelEditRecordCmd(int64_t, Orvex *record)
{
    const int32_t P = EditPlayChannel;
    const int32_t R = EditRecordChannel;
    record->dwChannel = R;

    switch (record->ctCmd) {
    case ctStop:
        return stopCmd(P, R, record);
    case ctPause:
        return pauseCmd(P, R, record);
    case ctPlay:
        return playCmd(P, R, record);
    case ctRecord:
        return recordCmd(P, R, record);
    case ctRecordStop:
        return recordStopCmd(P, R, record);
    case ctEject:
    case ctInsert:
    case ctBlank:
    case ctDelete:
    case ctTrim:
    case ctSetState:
        return sendTo(P, record);
    case ctTransfer:
        return sendTo((record->cfFlags & cfToTape) ? P : R, record);
    case ctChanSelect:
        return chanSelectCmd(P, R, record);
    case ctGetState:
        return statusMerge(P, R, record);
    case ctGetValue:
    case ctSetValue:
    case ctValueSupport:
        return valueCmd(P, R, record);
    case ctError:
    case ctTerminate:
    case ctAbort:
        return errorOrAbortCmd(P, R, record);
    default:
        return -1;
    }
}
