// The record functions every request builder starts from: the two public
// ones, the request template and the text helpers.
#include "core.h"
#include <string.h>

// Fills command records in layers: the base zeroes everything and sets defaults, the request form
// changes one of them, the value form adds a code and flags. Each layer wipes the record first, so
// other fields and texts must go in afterwards. The text helpers stay within the record's end.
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

// The destination needs nine bytes, as the name is padded to eight.
extern "C" int32_t CopyClipName(char *destination, const char *source)
{
    if (!destination)
        return -1;
    if (!source)
        return -2;
    int i = 0;
    for (; i < 8; i++) {
        // Unsigned, so bytes above 127 are not taken for control characters; "A\tB" becomes "A B"
        // plus five spaces.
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

void InitRequestRecord(Orvex *record, uint32_t command)
{
    InitCmdRecord(record, command);
    record->dwCmdAlt = 0;
}

void InitValueRequest(Orvex *record, uint32_t command, uint32_t code, uint32_t flags)
{
    InitRequestRecord(record, command);
    record->cfFlags = cfCmdAlt | flags;
    record->dwCmdAlt = code;
}

void apiPutText(Orvex *record, size_t offset, const char *text)
{
    if (!text || offset >= sizeof(Orvex))
        return;
    char *dst = (char *)record + offset;
    size_t room = sizeof(Orvex) - offset - 1;   // keep the last byte for the zero
    // Longer text is cut silently; at the record's last byte room is 0 and only the zero is
    // written.
    size_t n = strnlen(text, room);
    memcpy(dst, text, n);
    dst[n] = 0;
}

void apiGetText(const Orvex *record, size_t offset, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = 0;
    if (offset >= sizeof(Orvex))
        return;
    const char *src = (const char *)record + offset;
    // Stops at the record's end, since the text may lack a zero.
    size_t n = strnlen(src, sizeof(Orvex) - offset);
    if (n > size - 1)
        n = size - 1;
    memcpy(buffer, src, n);
    buffer[n] = 0;
}
