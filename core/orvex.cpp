// The two record functions every request builder starts from.
#include "qel.h"
#include <string.h>

extern "C" void InitCmdRecord(Orvex *record, uint32_t command)
{
    if (!record)
        return;
    memset(record, 0, sizeof(*record));
    record->dwMagic = ORVEX_MAGIC;
    record->dwSize = ORVEX_SIZE;
    record->dwChannel = -1;
    record->ctCmd = command;
    record->lSpeed = qelSpeedNotSet;
    record->dwVideoChannels = qelMaskAll;
    record->dwAudioChannels = qelMaskAll;
    record->dwInfoChannels = qelMaskAll;
    record->dwCmdAlt = 0xFFFFFFFFu;
    record->dwPosition = -1;
    record->dwStart = -1;
    record->dwEnd = -1;
}

extern "C" int32_t CopyClipName(char *destination, const char *source)
{
    if (!destination)
        return -1;
    if (!source)
        return -2;
    int i = 0;
    for (; i < 8; i++) {
        unsigned char c = (unsigned char)source[i];
        if (c == 0)
            break;
        destination[i] = (c < 32) ? ' ' : (char)c;
    }
    for (; i < 8; i++)
        destination[i] = ' ';
    destination[8] = 0;
    return 0;
}
