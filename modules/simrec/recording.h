// Recording into the replay record file: a channel with a record file
// (value gsRecordFile, or the file name of its Record command) writes the
// frames it records into it, indexed by its position, which starts at 0
// with each new recording.
#ifndef SIMREC_RECORDING_H
#define SIMREC_RECORDING_H

#include "simrec.h"

// Frames a recording writes at most (about 92 MB of the small frames);
// later frames are not in the file.
#define SIM_RECORD_MAX_FRAMES 20000

// A Record command on a channel that is not recording yet.
void simRecordingBegin(SimChannel *channel, const Orvex *record);
// Writes the frames up to the channel's position (after each settle).
void simRecordingAdvance(SimChannel *channel);
// The recording ends (any command that ends a recording).
void simRecordingEnd(SimChannel *channel);
// GetValue and SetValue gsRecordFile: the record file's (header's) path.
int32_t simRecordFileGet(SimChannel *channel, Orvex *record);
int32_t simRecordFileSet(SimChannel *channel, Orvex *record);

#endif
