// Reads back the channel-module stand-ins' journal (QEL_JOURNAL): one entry
// per call a module received, with the record for Cmd.
#ifndef TS_JOURNAL_H
#define TS_JOURNAL_H

#include "qel.h"
#include <stdint.h>
#include <string>
#include <vector>

struct JournalEntry {
    std::string module;          // file name, lower case: "qelint.dll"
    uint32_t pid = 0;
    std::string entry;           // Init Start Quit Open Configure Cmd Close
    std::vector<int64_t> args;
    bool hasRecord = false;
    Orvex record{};              // as received (Cmd only)

    int64_t arg(size_t i) const { return i < args.size() ? args[i] : INT64_MIN; }
    bool is(const char *mod, const char *ent) const { return module == mod && entry == ent; }
};

// Path this test executable uses for the journal (in its config folder).
std::string tsJournalPath();
// Points QEL_JOURNAL at tsJournalPath() and empties it.
void tsJournalStart();
// Empties the journal.
void tsJournalClear();
// Every entry in order.
std::vector<JournalEntry> tsJournalRead(const std::string &path = tsJournalPath());
// Entries filtered by module (empty: any) and entry (empty: any).
std::vector<JournalEntry> tsJournalFind(const std::string &module, const std::string &entry);
// "module entry arg" per entry, compact, for order checks.
std::vector<std::string> tsJournalCalls(const std::vector<JournalEntry> &entries);

#endif
