// modscript.h - what every channel-module stand-in shares: the journal of
// the calls it received and the scripted answers a test asks for.
//
// Journal: when QEL_JOURNAL names a file, every entry call appends one line
//   <module file> <process id> <entry> <argument count> <arguments...> [<record>]
// arguments in decimal, the record (Cmd only, as received) as 2232 hex
// digits. Lines are appended whole under a named mutex, so several threads
// and processes can share one journal.
//
// Script: when QEL_MODULE_SCRIPT names a control file, its lines change
// the answers (the file is read again whenever it changes):
//   <module file or *> <Entry>[:<argument>] return <number>
//   <module file or *> <Entry>[:<argument>] throw
//   <module file or *> <Entry>[:<argument>] sleep <ms>
//   <module file or *> channels <count>
// Entry is the verb without the prefix (Init Start Quit Open Configure Cmd
// Close); the optional argument matches the first argument of the call
// (sub-channel, handle or channel number). The first matching line wins.
// "throw" raises a C++ exception out of the entry point; "sleep" waits,
// journals <Entry>Woke with the argument, then answers as without the
// rule (a call still inside the module); "channels" sets how
// many channels the module serves. Lines starting with # are comments.
#ifndef MODSCRIPT_H
#define MODSCRIPT_H

#include "qel.h"
#include <stdint.h>

// File name of the DLL this code is linked into, lower case ("qelint.dll").
const char *modFileName(void);

// Appends one journal line (no-op without QEL_JOURNAL).
void modJournal(const char *entry, int argCount, const int64_t *args, const Orvex *record);

// Looks up a rule for entry called with first argument arg. True when one
// applies, with its value in *result; throws when the rule says so.
bool modScriptAnswer(const char *entry, int64_t arg, int64_t *result);

// Channel count set by the script for this module, else fallback.
int modScriptChannels(int fallback);

#endif
