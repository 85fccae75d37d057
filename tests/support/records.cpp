// Request records as the tests build and read them.
#include "records.h"
#include "simlib.h"
#include <algorithm>
#include <string.h>

// Builds request records in memory and reads or patches their bytes by offset. tsRecord fills the
// common template, tsNextReply packs its rule into the text of such a record, and tsOnChannel
// readdresses the copy it is given, leaving the caller's record alone.
Orvex tsRecord(uint32_t command, uint32_t flags, uint32_t code, const std::string &text, const std::string &second)
{
    Orvex r;
    memset(&r, 0, sizeof(r));
    r.dwMagic = ORVEX_MAGIC;
    r.dwSize = ORVEX_SIZE;
    r.dwChannel = -1;
    r.ctCmd = command;
    r.cfFlags = flags;
    r.lSpeed = qelSpeedNotSet;
    r.dwVideoChannels = r.dwAudioChannels = r.dwInfoChannels = qelMaskAll;
    r.dwCmdAlt = code;
    r.dwPosition = r.dwStart = r.dwEnd = -1;
    // the record is zero, so a text cut one byte short stays terminated
    memcpy((char *)&r + ORVEX_TEXT_OFFSET, text.data(), std::min(text.size(), (size_t)ORVEX_TEXT_LEN - 1));
    // Has to follow the first copy, as the two areas overlap; an empty second text copies nothing
    // and leaves the first whole.
    memcpy(r.szFileName, second.data(), std::min(second.size(), (size_t)ORVEX_FILENAME_LEN - 1));
    return r;
}

Orvex tsOnChannel(int32_t channel, Orvex r)
{
    r.dwChannel = channel;
    return r;
}

Orvex tsNextReply(uint32_t code, const std::string &rule)
{
    return tsRecord(ctSetValue, cfCmdAlt, gsSimNextReply, "for=" + std::to_string(code) + " " + rule);
}

void tsPut(Orvex &r, size_t offset, const std::string &bytes)
{
    // The caller keeps offset plus the byte count within sizeof(Orvex).
    memcpy((char *)&r + offset, bytes.data(), bytes.size());
}

std::string tsText(const Orvex &r, size_t offset)
{
    const char *p = (const char *)&r + offset;
    // The bound ends a text without a terminator at the record's end; offset may not exceed
    // sizeof(Orvex), since the subtraction is unsigned.
    return std::string(p, strnlen(p, sizeof(Orvex) - offset));
}
