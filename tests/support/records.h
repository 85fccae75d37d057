// Request records as the tests build and read them: the template the
// exported request builders start from, written out field by field here so
// that it checks the library's own, and texts at any offset.
#ifndef TS_RECORDS_H
#define TS_RECORDS_H

#include "qel.h"
#include <stdint.h>
#include <string>

// A request as the exported builders make it: zero bytes, magic, size,
// channel -1, the command and flags, speed not set, every mask, the value
// code in dwCmdAlt, positions -1. A text, when given, goes from offset 76
// and a second one from 85 (the second over the first's tail; each
// zero-terminated and cut to fit).
Orvex tsRecord(uint32_t command, uint32_t flags = 0, uint32_t code = 0, const std::string &text = "",
               const std::string &second = "");

// The record addressed to a channel (dwChannel set), as a client of the
// pipe sends it.
Orvex tsOnChannel(int32_t channel, Orvex r);

// A SetValue that makes the simulated recorder's next reply to value code
// `code` on the channel it goes to take the fields of rule (see
// modules/simrec/simlib.h).
Orvex tsNextReply(uint32_t code, const std::string &rule);

// Writes bytes into the record from offset on (no terminator added).
void tsPut(Orvex &r, size_t offset, const std::string &bytes);

// The zero-terminated text at offset, read at most to the record's end.
std::string tsText(const Orvex &r, size_t offset = ORVEX_TEXT_OFFSET);

#endif
