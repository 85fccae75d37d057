// The request template and the text helpers every request builder uses.
#include "api.h"
#include <string.h>

// Fills request records and moves text in and out of them by byte offset. Both initialisers build
// on InitCmdRecord, and the text helpers stop at the record's end, not at a field's.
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
    // The record's end bounds the scan, so a text without a zero is not read past it. With size 4,
    // "abcdef" gives "abc".
    size_t n = strnlen(src, sizeof(Orvex) - offset);
    if (n > size - 1)
        n = size - 1;
    memcpy(buffer, src, n);
    buffer[n] = 0;
}
