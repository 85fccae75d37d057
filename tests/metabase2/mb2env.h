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

#include <vector>

// A metabase request record (GetValue or SetValue with the value code and
// the request text; the second text for the two-text form).
Orvex mbRecord(uint32_t command, uint32_t code, const std::string &text, const std::string &second = "");
// Starts a new game file (value code 158, which also starts the threads)
// with its GameInfo table; plays are added by number.
void newGame(const std::string &game);
void addPlay(const std::string &game, int n);
// Rows of a query on the open metabase file, read with a connection of
// the test's own; each row's columns as texts ("<null>" for NULL).
std::vector<std::vector<std::string>> sqlRows(const std::string &sql, const std::string &file = "");
// The open metabase file's path.
std::string metabasePath();
// Waits up to ms for the condition, polling.
bool waitFor(int ms, bool (*condition)(void *), void *context);
