// The library in this test process: initialised and started once with the
// simulated recorder, a media folder of this run for internal channel 1,
// quit at the end; and what the tests of the metabase beside the recorder
// share.
#ifndef RECORDERENV_H
#define RECORDERENV_H

#include "mbtest.h"   // the media folder, SQLite read-back
#include "records.h"
#include <string>

// Header path of the replay record file in the media folder.
std::string recordHeader();
// Moves the family's clock (and so the simulated positions) on by ms.
void advanceClock(int ms);
// Waits until channel index 1 reads as recording (its status cache
// refreshes after its interval); the caller checks that it does.
void waitRecording();
// Starts a new game file (value code 158, which also starts the threads)
// with its GameInfo table; plays are added by number.
void newGame(const std::string &game);
void addPlay(const std::string &game, int n);
// The open metabase file's path.
std::string metabasePath();

#endif
