// simapi.h - the simulated recorder's clip library and settings, what the
// channel requests ask the channels about.
#ifndef SIMAPI_H
#define SIMAPI_H

#include "simrec.h"

// ---- settings (settings.cpp) ---------------------------------------------
// Answers a GetValue or SetValue of a setting code; false when the code is
// not a setting (the caller answers it). *result is the Cmd result.
bool simSettingGet(SimChannel *channel, Orvex *record, int32_t *result);
bool simSettingSet(SimChannel *channel, Orvex *record, int32_t *result);
bool simSettingSupported(uint32_t code);
void simSettingsReset(int index);
// Frames a recording wrote to the channel's drive.
void simSettingsRecorded(const SimChannel *channel, int64_t frames);
void simSettingsWiped(const SimChannel *channel);
// Wipes the record drive: no clips, nothing recorded.
void simDriveWipe(SimChannel *channel);
// The record tracks of a ChanSelect.
void simSetPresets(SimChannel *channel, const Orvex *record);

// ---- clip library (clips.cpp) --------------------------------------------
#define SIM_MAX_CLIPS 32

struct SimClip {
    char id[ORVEX_ID_LEN];       // 8 characters and a zero
    int32_t in;
    int32_t out;
    char file[260];
};

// Every channel starts with a few clips of its own.
void simClipsReset(const SimChannel *channel);
// The clip with this 8-character id, else null.
const SimClip *simClipFind(const SimChannel *channel, const char *id);
// Adds (or replaces) a clip; false when the library is full.
bool simClipAdd(const SimChannel *channel, const char *id, int32_t in, int32_t out,
                const char *file);
// GetValue gsNextClip (90) and gsClipInfo (95).
int32_t simClipNext(const SimChannel *channel, Orvex *record);
int32_t simClipInfo(const SimChannel *channel, Orvex *record);

#endif
