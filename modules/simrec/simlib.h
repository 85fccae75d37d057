// simlib.h - the simulated recorder's clips, EDL, error log and kept
// values, and its test face for shaping the next reply.
//
// Reply shaping: a SetValue with dwCmdAlt gsSimNextReply and a text from
// offset 76 such as
//     for=90 id='        ' start=-1 end=-1 result=0
// makes the next GetValue or SetValue of that value code on the channel
// answer as usual and then overwrite the named fields: result, flags,
// speed, video, audio, info, cmdalt, pos, start, end, size (numbers,
// decimal or 0x), id='8 chars' (the clip id bytes, no zero added) and
// text='...' (from offset 76, with its zero). Several can wait at once;
// each applies once, in order.
#ifndef SIMLIB_H
#define SIMLIB_H

#include "simrec.h"

#define gsSimNextReply 0x7E510001u

// Insert, Blank, Delete and Trim.
int32_t simEditCmd(SimChannel *channel, Orvex *record);

// GetValue and SetValue of the codes the library keeps. Sets *handled.
int32_t simLibraryGet(SimChannel *channel, Orvex *record, bool *handled);
int32_t simLibrarySet(SimChannel *channel, Orvex *record, bool *handled);
int32_t simLibrarySupported(uint32_t code);

// Applies any waiting reply shape for this record's value code.
int32_t simShapeReply(SimChannel *channel, Orvex *record, int32_t result);

#endif
