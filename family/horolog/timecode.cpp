// Frame counts and timecode texts. Drop-frame types skip the first frame
// labels of every minute except each tenth (2 labels at 29.97, 4 at 59.94).
#include "horolog.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

// Converts both ways between frame counts and timecode labels, with the flags reduced to a TcType
// by typeOf. Writing adds the labels skipped so far to the count and then splits it like a plain
// clock; reading builds the label number and subtracts them. A count wraps at a day when written,
// whereas fields that are read are not range-checked, so 99 seconds simply add up. No state is
// kept between calls.
struct TcType {
    int fps;      // labels per second
    int drop;     // labels skipped per minute, 0 for non-drop
    char sep;     // separator before the frame field
};

static TcType typeOf(int32_t flags)
{
    int t = flags & 0xFF;
    // Must come before the bit tests: 68 is 64 + 4 and would otherwise be taken as drop-frame.
    if (t == 68)
        return {100, 0, '.'};
    if (t & 1)
        return {24, 0, ':'};
    if (t & 2)
        return {30, 0, ':'};
    if (t & 4)
        return {30, 2, ';'};
    if (t & 8)
        return {25, 0, ':'};
    if (t & 16)
        return {50, 0, ':'};
    if (t & 32)
        return {60, 4, ';'};
    if (t & 64)
        return {60, 0, ':'};
    return {30, 0, ':'};
}

// For 29.97 drop-frame a ten-minute block is 18000 - 18 = 17982 frames, and 144 of them make
// 2589408.
static int64_t framesPerDay(const TcType &t)
{
    int64_t perMinute = (int64_t)t.fps * 60;
    // ten-minute blocks: one full minute and nine that drop labels
    int64_t perTen = perMinute * 10 - 9 * t.drop;
    return perTen * 6 * 24;
}

extern "C" int32_t hlMaxFrame(int32_t flags)
{
    return (int32_t)(framesPerDay(typeOf(flags)) - 1);
}

extern "C" char *hlFramesToText(int32_t frames, int32_t flags, char *text)
{
    if (!text)
        return nullptr;
    TcType t = typeOf(flags);
    bool negative = frames < 0;
    int64_t n = negative ? -(int64_t)frames : frames;
    n %= framesPerDay(t);
    if (t.drop) {
        int64_t perMinute = (int64_t)t.fps * 60 - t.drop;
        int64_t perTen = (int64_t)t.fps * 600 - 9 * t.drop;
        int64_t tens = n / perTen, rest = n % perTen;
        n += 9 * t.drop * tens;
        // The first minute of a block skips nothing. Frame 1800 at 29.97 gives (1800 - 2) / 1798 =
        // 1, so n becomes 1802 and reads 00:01:00;02.
        if (rest >= t.drop)
            n += t.drop * ((rest - t.drop) / perMinute);
    }
    int ff = (int)(n % t.fps);
    int64_t seconds = n / t.fps;
    int ss = (int)(seconds % 60), mm = (int)(seconds / 60 % 60), hh = (int)(seconds / 3600 % 24);
    snprintf(text, 15, "%s%02d:%02d:%02d%c%02d", negative ? "-" : "", hh, mm, ss, t.sep, ff);
    return text;
}

extern "C" int32_t hlTextToFrames(const char *text, int32_t flags, int32_t *frames)
{
    if (!text)
        return -1;
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        p++;
    }
    long fields[4];
    int count = 0;
    for (;;) {
        if (!isdigit((unsigned char)*p) || count == 4)
            return -1;
        long v = 0;
        int digits = 0;
        while (isdigit((unsigned char)*p)) {
            // Six digits at most keep v far from overflowing a long.
            if (++digits > 6)
                return -1;
            v = v * 10 + (*p++ - '0');
        }
        fields[count++] = v;
        if (*p == ':' || *p == ';' || *p == '.' || *p == ',') {
            p++;
            continue;
        }
        break;
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    if (*p)
        return -1;
    long hh = 0, mm = 0, ss = 0, ff = 0;
    ff = fields[count - 1];
    if (count > 1)
        ss = fields[count - 2];
    if (count > 2)
        mm = fields[count - 3];
    if (count > 3)
        hh = fields[count - 4];
    TcType t = typeOf(flags);
    int64_t minutes = (int64_t)hh * 60 + mm;
    int64_t n = ((int64_t)minutes * 60 + ss) * t.fps + ff;
    // Undoes the skipping: 00:01:00;02 is label 1802, less 2 for one minute, so frame 1800.
    if (t.drop)
        n -= (int64_t)t.drop * (minutes - minutes / 10);
    if (n > 0x7FFFFFFF)
        return -1;
    int32_t result = (int32_t)(negative ? -n : n);
    if (frames)
        *frames = result;
    return result;
}
