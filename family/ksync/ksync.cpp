// The sync library: the family's millisecond clock and the sync channel
// module. The module takes the core channel number in place of a handle.
#include "ksync.h"
#include "scripted/modscript.h"
#include <windows.h>
#include <stdlib.h>
#include <string.h>

// Gives the process a millisecond clock that can be shifted or frozen, and a small simulated sync
// module with two channels. Readings come from GetTickCount64, or from a held value while frozen,
// with the offset added last. Each module entry records its call with modJournal and then asks
// modScriptAnswer; the built-in behaviour runs only when there is no scripted answer. slotOf turns
// a channel number into an array index, and ksyncCmd stamps its state answer from the same clock.
static volatile LONG64 s_offsetMs = 0;
static volatile LONG s_frozen = 0;
static volatile LONG64 s_frozenAt = 0;

namespace {
struct ClockInit {
    ClockInit()
    {
        char buf[32];
        DWORD n = GetEnvironmentVariableA("KSYNC_CLOCK_OFFSET_MS", buf, sizeof(buf));
        // The call returns the needed size when the buffer is too small and 0 when the variable is
        // unset, so this test skips both cases and the offset stays 0.
        if (n > 0 && n < sizeof(buf))
            s_offsetMs = _strtoi64(buf, NULL, 10);
    }
} s_clockInit;
} // namespace

extern "C" uint32_t vsyncGetCurMs(void)
{
    int64_t base = s_frozen ? s_frozenAt : (int64_t)GetTickCount64();
    // The sum is cut to 32 bits, so it wraps: 4294967295 plus 2 reads as 1.
    return (uint32_t)(uint64_t)(base + s_offsetMs);
}

extern "C" void vsyncSetClockOffset(int64_t offsetMs)
{
    InterlockedExchange64(&s_offsetMs, offsetMs);
}

extern "C" int64_t vsyncGetClockOffset(void)
{
    return s_offsetMs;
}

extern "C" void vsyncFreezeClock(int32_t frozen)
{
    // Freezing a clock that is already frozen keeps the first held time.
    if (frozen && !s_frozen) {
        // The time is stored before the flag, so a reader that sees the flag set finds the new
        // held time.
        InterlockedExchange64(&s_frozenAt, (LONG64)GetTickCount64());
        InterlockedExchange(&s_frozen, 1);
    } else if (!frozen) {
        InterlockedExchange(&s_frozen, 0);
    }
}

// ---- the sync channel module --------------------------------------------

static bool s_open[2];
static int32_t s_tcType[2] = {tctNDF, tctNDF};

static int slotOf(int64_t channel)
{
    if (channel == qelChannelSync)
        return 0;
    if (channel == qelChannelSync2)
        return 1;
    return -1;
}

extern "C" int32_t ksyncInit(void)
{
    modJournal("Init", 0, nullptr, nullptr);
    int64_t v;
    return modScriptAnswer("Init", 0, &v) ? (int32_t)v : 0;
}

extern "C" int32_t ksyncStart(void)
{
    modJournal("Start", 0, nullptr, nullptr);
    int64_t v;
    return modScriptAnswer("Start", 0, &v) ? (int32_t)v : 0;
}

extern "C" int32_t ksyncQuit(void)
{
    modJournal("Quit", 0, nullptr, nullptr);
    int64_t v;
    return modScriptAnswer("Quit", 0, &v) ? (int32_t)v : 0;
}

extern "C" int64_t ksyncOpen(int32_t channel)
{
    int64_t a = channel;
    modJournal("Open", 1, &a, nullptr);
    int64_t v;
    // A scripted answer returns before slotOf is asked, so it can also answer for an unknown
    // channel.
    if (modScriptAnswer("Open", channel, &v))
        return v;
    int s = slotOf(channel);
    if (s < 0)
        return -1;
    s_open[s] = true;
    return channel;
}

extern "C" int32_t ksyncConfigure(int32_t channel, intptr_t window)
{
    int64_t a[2] = {channel, (int64_t)window};
    modJournal("Configure", 2, a, nullptr);
    int64_t v;
    if (modScriptAnswer("Configure", channel, &v))
        return (int32_t)v;
    return slotOf(channel) < 0 ? -1 : 0;
}

extern "C" int32_t ksyncCmd(int64_t channel, Orvex *record)
{
    modJournal("Cmd", 1, &channel, record);
    int64_t v;
    if (modScriptAnswer("Cmd", channel, &v))
        return (int32_t)v;
    int s = slotOf(channel);
    if (s < 0 || !record)
        return -1;
    switch (record->ctCmd) {
    case ctGetState:
        record->ctCmd = ctStop;
        record->cfFlags = 0;
        record->dwCmdAlt = vsyncGetCurMs();
        return 0;
    case ctGetValue:
        if (record->dwCmdAlt == gsTcType) {
            record->dwPosition = s_tcType[s];
            return 0;
        }
        record->dwPosition = 0;   // general-purpose inputs: none active
        return 0;
    case ctSetValue:
        // Kept per channel for ctGetValue to read back; other selectors return 0 and change
        // nothing.
        if (record->dwCmdAlt == gsTcType)
            s_tcType[s] = record->dwPosition;
        return 0;
    default:
        return 0;
    }
}

extern "C" int32_t ksyncClose(int64_t channel)
{
    modJournal("Close", 1, &channel, nullptr);
    int64_t v;
    if (modScriptAnswer("Close", channel, &v))
        return (int32_t)v;
    int s = slotOf(channel);
    if (s < 0)
        return -1;
    s_open[s] = false;
    return 0;
}
