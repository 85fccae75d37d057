// Settings of the simulated recorder's channels: the timecode, audio,
// video, time-base corrector and drive values with their ranges, the
// record presets and the audio meters.
#include "simrec.h"
#include "simapi.h"
#include <string.h>

struct SimSetting {
    uint32_t code;
    int32_t value;    // default
    int32_t minimum;
    int32_t maximum;
};

// The defaults every channel starts with.
static const SimSetting kSettings[] = {
    {7, 1, 1, 7},                       // timecode source: LTC
    {19, 0, 0, 1},                      // auto mode off
    {200, 1024, 512, 1024},             // audio input: embedded
    {201, 1024, 512, 1024},             // audio output: embedded
    {202, 0x60006000, 0, 0x7FFF7FFF},   // audio input level, two 16-bit halves
    {203, 0x60006000, 0, 0x7FFF7FFF},   // audio output level
    {400, 256, 1, 256},                 // video input: SDI
    {402, 0, -100, 100},                // input setup
    {403, 0, -100, 100},                // input video level
    {404, 0, -180, 180},                // input hue
    {405, 0, -100, 100},                // input chroma
    {500, 0, -100, 100},                // TBC setup
    {501, 0, -100, 100},                // TBC video level
    {502, 0, -180, 180},                // TBC hue
    {503, 0, -100, 100},                // TBC chroma
    {600, 256, 1, 256},                 // video output: SDI
    {601, 1, 0, 2},                     // genlock: locked to reference
    {902, 50000, 10000, 200000},        // compression rate, kb/s
    {0x10001, 0, 0, 2},                 // clip mode: VTR
    {0x10003, 0x3F, 0, 0x7FFFFFFF},     // capabilities
};
#define SETTING_COUNT (sizeof(kSettings) / sizeof(kSettings[0]))

#define TOTAL_STORAGE_MB 953674   // a 1 TB record drive

struct SimChannelSettings {
    bool ready;
    int32_t values[SETTING_COUNT];
    uint32_t presets[3];          // video, audio, info record tracks
    int64_t recordedFrames;       // frames written to the drive
};

static SimChannelSettings s_settings[SIM_MAX_CHANNELS];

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
    int64_t kbPerSecond = s->values[settingIndex(902)];
    return frames * kbPerSecond / (8 * 1024 * SIM_FPS);
}

static int64_t mbToFrames(const SimChannelSettings *s, int64_t mb)
{
    int64_t kbPerSecond = s->values[settingIndex(902)];
    return kbPerSecond > 0 ? mb * 8 * 1024 * SIM_FPS / kbPerSecond : 0;
}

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
    int i = settingIndex(r->dwCmdAlt);
    if (i >= 0) {
        answer(r, s->values[i], kSettings[i].minimum, kSettings[i].maximum);
        return true;
    }
    int64_t usedMB = framesToMB(s, s->recordedFrames);
    switch (r->dwCmdAlt) {
    case 910:
        answer(r, TOTAL_STORAGE_MB, 0, TOTAL_STORAGE_MB);
        return true;
    case 911:
        answer(r, TOTAL_STORAGE_MB - usedMB, 0, TOTAL_STORAGE_MB);
        return true;
    case 912:
        answer(r, mbToFrames(s, TOTAL_STORAGE_MB), 0, 0x7FFFFFFF);
        return true;
    case 913:
        answer(r, mbToFrames(s, TOTAL_STORAGE_MB - usedMB), 0, 0x7FFFFFFF);
        return true;
    case 0x10007:
        answer(r, (int32_t)simNowMs(), 0, -1);
        return true;
    case 100:   // available tracks, in the matching mask
        r->dwAudioChannels = 0xFF;
        r->dwPosition = 0xFF;
        return true;
    case 101:
        r->dwVideoChannels = 0x1;
        r->dwPosition = 0x1;
        return true;
    case 102:
        r->dwInfoChannels = 0x3;
        r->dwPosition = 0x3;
        return true;
    case 103:   // current presets, as the result
        *result = (int32_t)s->presets[1];
        return true;
    case 104:
        *result = (int32_t)s->presets[0];
        return true;
    case 105:
        *result = (int32_t)s->presets[2];
        return true;
    case 214: {
        // meters that move with the clock while the channel runs
        bool running = c->state == ctPlay || c->state == ctRecord;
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

bool simSettingSet(SimChannel *c, Orvex *r, int32_t *result)
{
    SimChannelSettings *s = settingsOf(c);
    int i = settingIndex(r->dwCmdAlt);
    if (i < 0 || r->dwCmdAlt == 0x10003)
        return false;
    if (r->dwPosition < kSettings[i].minimum || r->dwPosition > kSettings[i].maximum) {
        *result = -1;   // out of range: refused, nothing changed
        return true;
    }
    s->values[i] = r->dwPosition;
    *result = 0;
    return true;
}

bool simSettingSupported(uint32_t code)
{
    if (settingIndex(code) >= 0)
        return true;
    switch (code) {
    case 910: case 911: case 912: case 913: case 0x10007:
    case 100: case 101: case 102: case 103: case 104: case 105: case 214:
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

void simSettingsWiped(const SimChannel *c)
{
    settingsOf(c)->recordedFrames = 0;
}
