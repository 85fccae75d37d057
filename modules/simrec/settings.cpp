// Settings of the simulated recorder's channels: the timecode, audio,
// video, time-base corrector and drive values with their ranges, the
// record presets and the audio meters.
#include "simrec.h"
#include "simapi.h"
#include "qelapi.h"
#include <string.h>

// Keeps a table of adjustable settings with their ranges, and for each channel a copy of the
// current values, the record preset masks and a count of recorded frames. A request is first
// looked up in the table by its code; a Get that misses there is computed from the frame count,
// the presets or the clock. Setup clears a channel's ready flag, and the next access through
// settingsOf refills the defaults. The functions take no lock themselves, and simCmd calls them
// with the channel lock held.
struct SimSetting {
    uint32_t code;
    int32_t value;    // default
    int32_t minimum;
    int32_t maximum;
};

// The defaults every channel starts with.
static const SimSetting kSettings[] = {
    {gsTcSource, 1, 1, 7},                          // LTC
    {gsAutoMode, 0, 0, 1},                          // off
    {gsAudioInput, 1024, 512, 1024},                // embedded
    {gsAudioOutput, 1024, 512, 1024},               // embedded
    {gsAudioInputLevel, 0x60006000, 0, 0x7FFF7FFF}, // two 16-bit halves
    {gsAudioOutputLevel, 0x60006000, 0, 0x7FFF7FFF},
    {gsVideoInput, 256, 1, 256},                    // SDI
    {gsVideoInputSetup, 0, -100, 100},
    {gsVideoInputVideo, 0, -100, 100},
    {gsVideoInputHue, 0, -180, 180},
    {gsVideoInputChroma, 0, -100, 100},
    {gsTBCSetup, 0, -100, 100},
    {gsTBCVideo, 0, -100, 100},
    {gsTBCHue, 0, -180, 180},
    {gsTBCChroma, 0, -100, 100},
    {gsVideoOutput, 256, 1, 256},                   // SDI
    {gsGenlock, 1, 0, 2},                           // locked to reference
    {gsCompressionRate, 50000, 10000, 200000},      // kb/s
    {gsClipMode, 0, 0, 2},                          // VTR
    {gsChannelCaps, 0x3F, 0, 0x7FFFFFFF},
};
#define SETTING_COUNT (sizeof(kSettings) / sizeof(kSettings[0]))

// In units of 1024 * 1024 bytes: 1,000,000,000,000 / 1,048,576 gives 953,674.
#define TOTAL_STORAGE_MB 953674   // a 1 TB record drive

struct SimChannelSettings {
    // False in zeroed static storage, so a channel that was never touched still gets its defaults
    // on first use.
    bool ready;
    // Parallel to kSettings: the same index gives a value here and its code and range there.
    int32_t values[SETTING_COUNT];
    uint32_t presets[3];          // video, audio, info record tracks
    int64_t recordedFrames;       // frames written to the drive
};

static SimChannelSettings s_settings[SIM_MAX_CHANNELS];

// Gives the channel's settings, filling them in first if they were reset. The index is used
// unchecked, so it must lie below SIM_MAX_CHANNELS.
static SimChannelSettings *settingsOf(const SimChannel *c)
{
    SimChannelSettings *s = &s_settings[c->index];
    if (!s->ready) {
        for (size_t i = 0; i < SETTING_COUNT; i++)
            s->values[i] = kSettings[i].value;
        s->presets[0] = 0x1;
        s->presets[1] = 0xF;
        s->presets[2] = 0x1;
        s->recordedFrames = 0;
        s->ready = true;
    }
    return s;
}

static int settingIndex(uint32_t code)
{
    for (size_t i = 0; i < SETTING_COUNT; i++)
        if (kSettings[i].code == code)
            return (int)i;
    return -1;
}

// Only drops the flag; the old values stay in memory until settingsOf overwrites them.
void simSettingsReset(int index)
{
    if (index >= 0 && index < SIM_MAX_CHANNELS)
        s_settings[index].ready = false;
}

void simSettingsRecorded(const SimChannel *c, int64_t frames)
{
    if (frames > 0)
        settingsOf(c)->recordedFrames += frames;
}

// Megabytes a number of frames takes at the channel's compression rate.
static int64_t framesToMB(const SimChannelSettings *s, int64_t frames)
{
    // The index is not tested for -1 here, so gsCompressionRate must stay in kSettings.
    int64_t kbPerSecond = s->values[settingIndex(gsCompressionRate)];
    // Kilobits to megabytes, rounded down: 300 frames at 50000 kb/s are 10 seconds, and 300 *
    // 50000 / 245760 gives 61.
    return frames * kbPerSecond / (8 * 1024 * SIM_FPS);
}

static int64_t mbToFrames(const SimChannelSettings *s, int64_t mb)
{
    int64_t kbPerSecond = s->values[settingIndex(gsCompressionRate)];
    // The inverse of framesToMB. The full drive at 50000 kb/s gives 953674 * 245760 / 50000 =
    // 4687498 frames, about 43 hours. The product needs 64 bits.
    return kbPerSecond > 0 ? mb * 8 * 1024 * SIM_FPS / kbPerSecond : 0;
}

// Fills the record's position and range. The value arrives as 64 bits so that a long time is
// capped at the largest positive number instead of turning negative in the cast.
static void answer(Orvex *r, int64_t value, int32_t minimum, int32_t maximum)
{
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    r->dwPosition = (int32_t)value;
    r->dwStart = minimum;
    r->dwEnd = maximum;
}

bool simSettingGet(SimChannel *c, Orvex *r, int32_t *result)
{
    SimChannelSettings *s = settingsOf(c);
    *result = 0;
    // Codes in the table are answered here, so the switch below sees just the computed ones.
    int i = settingIndex(r->dwCmdAlt);
    if (i >= 0) {
        answer(r, s->values[i], kSettings[i].minimum, kSettings[i].maximum);
        return true;
    }
    int64_t usedMB = framesToMB(s, s->recordedFrames);
    switch (r->dwCmdAlt) {
    case gsTotalStorage:
        answer(r, TOTAL_STORAGE_MB, 0, TOTAL_STORAGE_MB);
        return true;
    case gsFreeStorage:
        answer(r, TOTAL_STORAGE_MB - usedMB, 0, TOTAL_STORAGE_MB);
        return true;
    case gsTotalTime:
        answer(r, mbToFrames(s, TOTAL_STORAGE_MB), 0, 0x7FFFFFFF);
        return true;
    case gsFreeTime:
        answer(r, mbToFrames(s, TOTAL_STORAGE_MB - usedMB), 0, 0x7FFFFFFF);
        return true;
    case gsCurMs:
        // The cast comes before answer, so a clock above 0x7FFFFFFF goes out as a negative number
        // with its 32 bits intact instead of being capped. The end of -1 has all 32 bits set, the
        // highest unsigned clock value.
        answer(r, (int32_t)simNowMs(), 0, -1);
        return true;
    case gsAvailAudioPresets:   // available tracks, in the matching mask
        r->dwAudioChannels = 0xFF;
        r->dwPosition = 0xFF;
        return true;
    case gsAvailVideoPresets:
        r->dwVideoChannels = 0x1;
        r->dwPosition = 0x1;
        return true;
    case gsAvailInfoPresets:
        r->dwInfoChannels = 0x3;
        r->dwPosition = 0x3;
        return true;
    case gsCurAudioPresets:   // current presets, as the result
        *result = (int32_t)s->presets[1];
        return true;
    case gsCurVideoPresets:
        *result = (int32_t)s->presets[0];
        return true;
    case gsCurInfoPresets:
        *result = (int32_t)s->presets[2];
        return true;
    case gsAudioPeakRMS: {
        // meters that move with the clock while the channel runs
        bool running = c->state == ctPlay || c->state == ctRecord;
        // Steps once per 40 ms through 0 to 63, so the meters repeat every 2560 ms. The position
        // climbs from 0x4000 to 0x4FC0 and the end from 0x5800 to 0x6FA0.
        int32_t wobble = (int32_t)(simNowMs() / 40 % 64);
        r->dwPosition = running ? 0x4000 + wobble * 64 : 0;
        r->dwEnd = running ? 0x5800 + wobble * 96 : 0;
        r->dwStart = 0;
        return true;
    }
    default:
        return false;
    }
}

// Returns whether the code was dealt with, while *result tells whether the value was accepted. A
// refused value therefore still returns true, and simValueSet does not pass it on to the library.
bool simSettingSet(SimChannel *c, Orvex *r, int32_t *result)
{
    SimChannelSettings *s = settingsOf(c);
    int i = settingIndex(r->dwCmdAlt);
    // The capabilities can be read but not set, although they have a table entry.
    if (i < 0 || r->dwCmdAlt == gsChannelCaps)
        return false;
    if (r->dwPosition < kSettings[i].minimum || r->dwPosition > kSettings[i].maximum) {
        *result = -1;   // out of range: refused, nothing changed
        return true;
    }
    s->values[i] = r->dwPosition;
    *result = 0;
    return true;
}

// The cases repeat those of simSettingGet, so a computed code added there must be added here too.
// True means readable: the codes in this switch are not accepted by simSettingSet.
bool simSettingSupported(uint32_t code)
{
    if (settingIndex(code) >= 0)
        return true;
    switch (code) {
    case gsTotalStorage: case gsFreeStorage: case gsTotalTime: case gsFreeTime: case gsCurMs:
    case gsAvailAudioPresets: case gsAvailVideoPresets: case gsAvailInfoPresets:
    case gsCurAudioPresets: case gsCurVideoPresets: case gsCurInfoPresets: case gsAudioPeakRMS:
        return true;
    default:
        return false;
    }
}

void simSetPresets(SimChannel *c, const Orvex *r)
{
    SimChannelSettings *s = settingsOf(c);
    s->presets[0] = r->dwVideoChannels;
    s->presets[1] = r->dwAudioChannels;
    s->presets[2] = r->dwInfoChannels;
}

// Free storage and free time follow from this count, so zeroing it gives the whole drive back.
void simSettingsWiped(const SimChannel *c)
{
    settingsOf(c)->recordedFrames = 0;
}
