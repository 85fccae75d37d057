// Reads the channel-module stand-ins' journal back (see journal.h).
#include "journal.h"
#include "testsupport.h"
#include <stdlib.h>
#include <string.h>
#include <sstream>

// Turns the journal text file into JournalEntry values that tests can filter and compare. The file
// is parsed afresh on each query and nothing is cached, so a later call also sees what was added
// since. tsJournalStart belongs before the calls to be recorded, because it sets the variable that
// names the file.
std::string tsJournalPath()
{
    return tsConfigDir() + "journal.txt";
}

void tsJournalClear()
{
    tsWriteFile(tsJournalPath(), "");
}

void tsJournalStart()
{
    SetEnvironmentVariableA("QEL_JOURNAL", tsJournalPath().c_str());
    tsJournalClear();
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::vector<JournalEntry> tsJournalRead(const std::string &path)
{
    std::vector<JournalEntry> out;
    std::istringstream in(tsReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        JournalEntry e;
        int count = 0;
        // A blank line, or one cut off before its argument count, is skipped whole.
        if (!(f >> e.module >> e.pid >> e.entry >> count))
            continue;
        for (int i = 0; i < count; i++) {
            long long v = 0;
            // A missing number leaves v at 0 and the stream failed, so the hex read below fails
            // too and the entry gets no record.
            f >> v;
            e.args.push_back(v);
        }
        std::string hex;
        if (f >> hex && hex.size() == 2 * sizeof(Orvex)) {
            unsigned char *p = (unsigned char *)&e.record;
            bool ok = true;
            for (size_t i = 0; i < sizeof(Orvex) && ok; i++) {
                int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
                ok = hi >= 0 && lo >= 0;
                p[i] = (unsigned char)(hi * 16 + lo);
            }
            // A bad digit stops the decoding midway with record partly filled, so hasRecord must
            // be checked before record is used.
            e.hasRecord = ok;
        }
        out.push_back(e);
    }
    return out;
}

std::vector<JournalEntry> tsJournalFind(const std::string &module, const std::string &entry)
{
    std::vector<JournalEntry> out;
    for (const auto &e : tsJournalRead())
        if ((module.empty() || e.module == module) && (entry.empty() || e.entry == entry))
            out.push_back(e);
    return out;
}

std::vector<std::string> tsJournalCalls(const std::vector<JournalEntry> &entries)
{
    std::vector<std::string> out;
    for (const auto &e : entries) {
        std::string s = e.module + " " + e.entry;
        // Further arguments are dropped: Open with 2 and 5 ends in "Open 2".
        if (!e.args.empty())
            s += " " + std::to_string(e.args[0]);
        out.push_back(s);
    }
    return out;
}
