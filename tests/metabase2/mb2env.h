// The library in this test process: initialised and started once with the
// simulated recorder, a media folder of this run for internal channel 1,
// quit at the end.
#ifndef MB2ENV_H
#define MB2ENV_H

#include "qel.h"
#include <string>

// The media folder of internal channel 1 (with a trailing backslash).
std::string mediaDir();
// Header path of the replay record file in the media folder.
std::string recordHeader();
// Moves the family's clock (and so the simulated positions) on by ms.
void advanceClock(int ms);
// A record for channel index requests.
Orvex makeRecord(uint32_t command, uint32_t flags, uint32_t code);
// Text area of a record from offset 76.
std::string recordText(const Orvex &r);

#endif
