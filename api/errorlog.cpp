// The channel server's error log, read through table index 0.
#include "firstchannel.h"
#include <string.h>


// Asks for the error log entry at position (-1: the count) into *r; false
// when nothing could be sent.
static bool askErrors(Orvex *r, int32_t position)
{
    InitRequestRecord(r, ctGetValue);
    r->cfFlags = cfCmdAlt;
    r->dwCmdAlt = gsErrors;
    r->dwPosition = position;
    // The server's own answer is dropped; callers read the reply from the fields of *r, which the
    // send fills in place.
    int32_t result = 0;
    return apiSendToFirst(r, &result) == 0;
}

extern "C" int32_t qelSetErrorLog(int32_t value)
{
    Orvex r;
    InitValueRequest(&r, ctSetValue, gsErrorLog, 0);
    // The setting travels in the position field, and the server's answer is returned, or 0 if
    // nothing could be sent.
    r.dwPosition = value;
    int32_t result = 0;
    return apiSendToFirst(&r, &result) == 0 ? result : 0;
}

extern "C" int32_t qelGetErrorLogMs(void)
{
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsErrorLogMs, 0);
    int32_t result = 0;
    return apiSendToFirst(&r, &result) == 0 ? r.dwPosition : 0;
}

extern "C" int32_t qelGetNumberOfErrors(int32_t *count)
{
    Orvex r;
    // When the request cannot be sent, *count keeps its old value.
    if (!askErrors(&r, -1))
        return 0;
    if (count)
        *count = r.dwPosition;
    return r.dwPosition;
}

extern "C" int32_t qelGetErrorLength(const int32_t *index, int32_t *length)
{
    if (!index)
        return -1;
    Orvex r;
    if (!askErrors(&r, *index))
        return 0;
    // Measured inside the record and capped one below the field size, so a text with no terminator
    // cannot run the scan past it. The terminator is not counted: a 10-character text gives 10 and
    // needs 11 bytes.
    int32_t n = (int32_t)strnlen((const char *)&r + offsetof(Orvex, arbID), ORVEX_TEXT_LEN - 1);
    if (length)
        *length = n;
    return n;
}

// index goes both ways: it names the entry wanted and receives the position from the reply. A
// reply position of -1 leaves text alone, but value and the parts are still written.
extern "C" int32_t qelGetError(int32_t *index, int32_t *value, char *text, uint16_t *part1,
                               uint16_t *part2, uint16_t *part3, uint16_t *part4, uint16_t *part5,
                               uint16_t *part6, uint16_t *part7)
{
    if (!index)
        return -1;
    Orvex r;
    if (!askErrors(&r, *index))
        return 0;
    if (value)
        *value = r.dwStart;
    *index = r.dwPosition;
    // seven 16-bit parts packed into four words; the audio word's upper
    // half carries nothing
    uint16_t parts[7] = {(uint16_t)(r.dwCmdAlt >> 16),        (uint16_t)r.dwCmdAlt,
                         (uint16_t)r.dwAudioChannels,         (uint16_t)(r.dwVideoChannels >> 16),
                         (uint16_t)r.dwVideoChannels,         (uint16_t)(r.dwInfoChannels >> 16),
                         (uint16_t)r.dwInfoChannels};
    // The order must match parts[] above. A dwCmdAlt of 0x00050007 in the reply gives part1 = 5
    // and part2 = 7; a null pointer skips that part.
    uint16_t *out[7] = {part1, part2, part3, part4, part5, part6, part7};
    for (int i = 0; i < 7; i++)
        if (out[i])
            *out[i] = parts[i];
    if (r.dwPosition != -1 && text)
        GetRecordText(&r, offsetof(Orvex, arbID), text, ORVEX_TEXT_LEN);
    return r.dwPosition;
}
