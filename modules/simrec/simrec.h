// simrec.h - the simulated recorder behind the channel-module stand-ins:
// channels that stop, pause and seek, play at a speed with the position
// advancing with the sync clock, record, eject, and answer GetState and a
// few values.
#ifndef SIMREC_H
#define SIMREC_H

#include "qel.h"
#include <stdint.h>

#define SIM_MAX_CHANNELS 64
#define SIM_FPS          30     // frames per second of the simulated timebase

struct SimChannel {
    int index;           // sub-channel
    bool open;
    uint32_t state;      // a ctCmd state
    int32_t speed;       // current speed, qelSpeedPlay = normal
    int64_t basePos;     // position at baseMs
    uint32_t baseMs;
    int32_t inPoint;
    int32_t outPoint;
    char clip[ORVEX_ID_LEN];
    char file[ORVEX_FILENAME_LEN];
    int32_t tcType;
    int64_t recordStart; // position where the running recording began
    char recordDir[260];
};

// Millisecond clock of the family's sync library (tick count without it).
uint32_t simNowMs(void);

// Set up count channels (count is clamped to 0..64).
void simSetup(int count);
int simChannelCount(void);

int64_t simOpen(int32_t subChannel);
int32_t simCmd(int64_t handle, Orvex *record);
int32_t simClose(int64_t handle);
int32_t simConfigure(int32_t subChannel);

// Value requests (values.cpp), called with the module's lock held.
// A reply text from offset 76 (cut to the text area), with cfClipID.
void simReplyText(Orvex *record, const char *text);

int32_t simValueGet(SimChannel *channel, Orvex *record);
int32_t simValueSet(SimChannel *channel, Orvex *record);
// 1 when the value code is known, else 0.
int32_t simValueSupported(SimChannel *channel, uint32_t code);

#endif
