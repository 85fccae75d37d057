// The simulated recorder's channels. Cmd runs on many threads at once, so
// every channel change happens under one lock.
#include "simrec.h"
#include "recording.h"
#include "simapi.h"
#include "simlib.h"
#include "scoped.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

// Simulates recorder channels whose position is worked out from elapsed clock time when asked for,
// with no timer or thread. simCmd is the centre: under the lock it settles the position, closes a
// recording the request would end, then carries the request out. Edits and value requests go on to
// other modules, and a value's reply passes through simShapeReply last. simSetup must run before
// simOpen, since until then the channel count is 0 and no channel can be opened.
typedef uint32_t (*ClockFn)(void);

static CRITICAL_SECTION s_lock;
static SimChannel s_channels[SIM_MAX_CHANNELS];
static int s_count = 0;
static ClockFn s_clock = nullptr;

namespace {
// The constructor runs during static initialization, so the lock exists before a caller can enter
// it.
struct LockInit {
    LockInit() { InitializeCriticalSection(&s_lock); }
} s_lockInit;
} // namespace

// ksync.dll beside this module gives the family's clock.
static ClockFn findClock(void)
{
    // A copy already loaded in the process is preferred, so that callers share one clock.
    HMODULE k = GetModuleHandleA("ksync.dll");
    if (!k) {
        HMODULE self = NULL;
        char path[MAX_PATH];
        // Finds the module that contains this function, which may be a DLL and not the executable.
        // The unchanged reference count means there is nothing to free afterwards.
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               (LPCSTR)(void *)&findClock, &self) &&
            GetModuleFileNameA(self, path, MAX_PATH) < MAX_PATH) {
            char *slash = strrchr(path, '\\');
            // "ksync.dll" and its zero take 10 bytes after the slash, so the last one lands at
            // slash + 10, which must still be inside the buffer.
            if (slash && (size_t)(slash - path) + 10 < sizeof(path)) {
                strcpy(slash + 1, "ksync.dll");
                // With a full path, this flag makes the loader look for the DLL's own dependencies
                // in the DLL's folder.
                k = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
            }
        }
    }
    return k ? (ClockFn)(void *)GetProcAddress(k, "vsyncGetCurMs") : nullptr;
}

uint32_t simNowMs(void)
{
    // Only a found clock is kept; without one the search is repeated on the next call.
    if (!s_clock)
        s_clock = findClock();
    // The cast keeps the low 32 bits, so the tick count wraps after about 49.7 days, which
    // currentPos allows for.
    return s_clock ? s_clock() : (uint32_t)GetTickCount64();
}

// Puts a channel back to stopped, closed and without a clip. The index must be set before
// simClipsReset, which receives the channel.
static void resetChannel(SimChannel *c, int index)
{
    memset(c, 0, sizeof(*c));
    c->index = index;
    c->state = ctStop;
    c->speed = 0;
    c->inPoint = -1;
    c->outPoint = -1;
    // Eight spaces stand for no clip; endRecording compares against them.
    memset(c->clip, ' ', 8);
    c->clip[8] = 0;
    c->tcType = tctNDF;
    snprintf(c->recordDir, sizeof(c->recordDir), "C:\\Media\\Channel%d\\", index);
    c->baseMs = simNowMs();
    simSettingsReset(index);
    simClipsReset(c);
}

void simSetup(int count)
{
    CritSecLock lock(&s_lock);
    if (count < 0)
        count = 0;
    if (count > SIM_MAX_CHANNELS)
        count = SIM_MAX_CHANNELS;
    s_count = count;
    // Channels beyond the count are reset as well, so a smaller setup leaves none of them open.
    for (int i = 0; i < SIM_MAX_CHANNELS; i++)
        resetChannel(&s_channels[i], i);
}

int simChannelCount(void)
{
    return s_count;
}

// Frames moved since baseMs at the channel's speed.
static int64_t currentPos(const SimChannel *c, uint32_t now)
{
    if (c->state != ctPlay && c->state != ctRecord)
        return c->basePos;
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    uint32_t elapsed = now - c->baseMs;   // wraps with the clock
    // At qelSpeedPlay 1000 ms give 30 frames, at twice that speed 60, and a negative speed moves
    // backwards. The 64-bit factors keep the product from overflowing.
    int64_t frames = (int64_t)elapsed * SIM_FPS * c->speed / ((int64_t)qelSpeedPlay * 1000);
    int64_t pos = c->basePos + frames;
    if (pos < 0)
        pos = 0;
    return pos;
}

// Takes the moving position as the new base (before any change of state).
static void settle(SimChannel *c, uint32_t now)
{
    // The position has to be computed before baseMs changes, because currentPos measures from the
    // old base.
    c->basePos = currentPos(c, now);
    c->baseMs = now;
    // A play that ran past its out point rests there, paused.
    if (c->state == ctPlay && c->outPoint >= 0 && c->speed > 0 && c->basePos >= c->outPoint) {
        c->basePos = c->outPoint;
        c->state = ctPause;
        c->speed = 0;
    }
}

// Turns a handle into its channel, or null when it is out of range or not open. The handle is
// simply the sub-channel number that simOpen returned.
static SimChannel *channelOf(int64_t handle)
{
    if (handle < 0 || handle >= s_count)
        return nullptr;
    SimChannel *c = &s_channels[handle];
    return c->open ? c : nullptr;
}

int64_t simOpen(int32_t sub)
{
    CritSecLock lock(&s_lock);
    if (sub < 0 || sub >= s_count)
        return -1;
    s_channels[sub].open = true;
    return sub;
}

int32_t simConfigure(int32_t sub)
{
    return (sub >= 0 && sub < s_count) ? 0 : -1;
}

int32_t simClose(int64_t handle)
{
    CritSecLock lock(&s_lock);
    SimChannel *c = channelOf(handle);
    if (!c)
        return -1;
    // State, position and clip are left alone, so a channel opened again carries on from where it
    // was.
    c->open = false;
    return 0;
}

static void fillState(SimChannel *c, Orvex *r, uint32_t now)
{
    settle(c, now);
    // The reply overwrites the request code with the channel's state.
    r->ctCmd = c->state;
    // the speed is reported only while the channel moves
    r->cfFlags = cfPosition | cfStart | cfEnd | cfClipID;
    if (c->state == ctPlay || c->state == ctRecord)
        r->cfFlags |= cfSpeed;
    r->lSpeed = c->speed;
    // The same clock reading the position was settled at, so the caller gets a matching pair of
    // time and position.
    r->dwCmdAlt = now;
    r->dwPosition = (int32_t)c->basePos;
    r->dwStart = c->inPoint;
    r->dwEnd = c->outPoint;
    memcpy(r->arbID, c->clip, sizeof(r->arbID));
    memcpy(r->szFileName, c->file, sizeof(r->szFileName));
    r->szFileName[sizeof(r->szFileName) - 1] = 0;
}

// Loads a clip from the library (in and out points); its file is left for
// the clip information to tell.
static void loadClip(SimChannel *c, const char *id)
{
    memcpy(c->clip, id, 8);
    c->clip[8] = 0;
    c->file[0] = 0;
    const SimClip *clip = simClipFind(c, c->clip);
    c->inPoint = clip ? clip->in : -1;
    c->outPoint = clip ? clip->out : -1;
    c->basePos = clip ? clip->in : 0;
}

// A recording that ends becomes a clip of the library under the id its
// record-stop set up.
static void endRecording(SimChannel *c)
{
    if (c->state != ctRecord)
        return;
    int64_t frames = c->basePos - c->recordStart;
    if (frames <= 0)
        return;
    // Counted before the id is checked: a recording without an id uses up storage but makes no
    // clip.
    simSettingsRecorded(c, frames);
    if (memcmp(c->clip, "        ", 8) == 0)
        return;
    char file[260];
    if (c->file[0])
        snprintf(file, sizeof(file), "%s", c->file);
    else
        snprintf(file, sizeof(file), "%s%.8s.avi", c->recordDir, c->clip);
    // The out point is the last recorded frame: a start of 100 and a position of 160 give in 100,
    // out 159, which is 60 frames.
    simClipAdd(c, c->clip, (int32_t)c->recordStart, (int32_t)(c->basePos - 1), file);
}

static int32_t positionArg(const SimChannel *c, const Orvex *r)
{
    if (r->cfFlags & cfPositionRel)
        return (int32_t)(c->basePos + r->dwPosition);
    return r->dwPosition;
}

// A position the request gives becomes the base position, never below 0.
static void takePosition(SimChannel *c, const Orvex *r)
{
    if (!(r->cfFlags & cfPosition))
        return;
    int32_t p = positionArg(c, r);
    c->basePos = p < 0 ? 0 : p;
}

int32_t simCmd(int64_t handle, Orvex *r)
{
    if (!r)
        return -1;
    CritSecLock lock(&s_lock);
    SimChannel *c = channelOf(handle);
    if (!c)
        return -1;
    uint32_t now = simNowMs();
    // Fixes the position under the old state and speed; the cases below may then change either
    // without shifting frames already played.
    settle(c, now);
    simRecordingAdvance(c);
    // Has to come before the second switch, which overwrites the state, clip and position that
    // endRecording needs. An id carried by a record-stop is therefore stored after the running
    // recording is closed, and names the next one.
    switch (r->ctCmd) {
    case ctStop: case ctPause: case ctPlay: case ctRecordStop: case ctEject:
        simRecordingEnd(c);
        endRecording(c);
        break;
    default:
        break;
    }
    switch (r->ctCmd) {
    case ctStop:
        c->state = ctStop;
        c->speed = 0;
        return 0;
    case ctPause:
        if (r->cfFlags & cfClipID)
            loadClip(c, r->arbID);
        // Follows loadClip, so a relative position counts from the new clip's in point: in 100 and
        // an offset of 10 give 110.
        takePosition(c, r);
        c->state = ctPause;
        c->speed = 0;
        return 0;
    case ctPlay:
        if (r->cfFlags & cfClipID)
            loadClip(c, r->arbID);
        takePosition(c, r);
        // A start point also moves the position and so wins over one set by takePosition.
        if (r->cfFlags & cfStart) {
            c->inPoint = r->dwStart;
            c->basePos = r->dwStart;
        }
        if (r->cfFlags & cfEnd)
            c->outPoint = r->dwEnd;
        // Without a usable speed in the request the channel plays at normal speed.
        c->speed = (r->cfFlags & cfSpeed) && r->lSpeed != qelSpeedNotSet ? r->lSpeed : qelSpeedPlay;
        c->state = ctPlay;
        if (r->cfFlags & cfAtMs)
            r->dwPosition = (int32_t)c->basePos;   // where the timed play starts
        return 0;
    case ctRecord:
        // A repeated record request must not begin the recording a second time.
        if (c->state != ctRecord)
            simRecordingBegin(c, r);
        c->recordStart = c->basePos;
        c->state = ctRecord;
        c->speed = qelSpeedPlay;
        if (r->cfFlags & cfAtMs)
            r->dwPosition = (int32_t)c->basePos;
        return 0;
    case ctRecordStop:
        if (r->cfFlags & cfClipID) {
            memcpy(c->clip, r->arbID, 8);
            c->clip[8] = 0;
            memcpy(c->file, r->szFileName, sizeof(c->file));
            c->file[sizeof(c->file) - 1] = 0;
        }
        if (r->cfFlags & cfEnd)
            c->outPoint = r->dwEnd;
        // Readies the channel for a recording that counts from 0.
        c->inPoint = 0;
        c->basePos = 0;
        c->state = ctRecordStop;
        c->speed = 0;
        return 0;
    case ctEject:
        c->state = ctEject;
        c->speed = 0;
        c->basePos = 0;
        c->inPoint = -1;
        c->outPoint = -1;
        memset(c->clip, ' ', 8);
        c->clip[8] = 0;
        c->file[0] = 0;
        return 0;
    case ctSwitchClip:
        // State and speed are kept, so a playing channel goes on from the new position; settle has
        // already set baseMs to now.
        loadClip(c, r->arbID);
        takePosition(c, r);
        return 0;
    case ctChanSelect:
        if (r->cfFlags & cfChannels)
            simSetPresets(c, r);
        return 0;
    case ctGetState:
        fillState(c, r, now);
        return 0;
    case ctInsert:
    case ctBlank:
    case ctDelete:
    case ctTrim:
        return simEditCmd(c, r);
    case ctGetValue:
        return simShapeReply(c, r, simValueGet(c, r));
    case ctSetValue:
        return simShapeReply(c, r, simValueSet(c, r));
    case ctValueSupport:
        // The answer is in dwPosition; the result is 0 for an unknown code too.
        r->dwPosition = simValueSupported(c, r->dwCmdAlt);
        return 0;
    default:
        return 0;   // accepted, nothing simulated
    }
}

void simReplyText(Orvex *r, const char *text)
{
    snprintf((char *)r + ORVEX_TEXT_OFFSET, ORVEX_TEXT_LEN, "%s", text);
    r->cfFlags |= cfClipID;
}
