// The replay record file of the simulated channels (see recording.h). The
// frame rate written into the header is QEL_SIM_RECORD_RATE ("rate/scale",
// for example "60000/1001"), else the simulated timebase.
#include "recording.h"
#include "simrec.h"
#include "recordfile.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Ties each channel's recording state to its record file. The path comes from simRecordFileSet or
// the Record command and outlives the recording. simRecordingBegin opens the file and resets the
// position, simRecordingAdvance appends frames up to that position, and simRecordingEnd completes
// the file. Advance and End do nothing unless Begin succeeded.
static char s_recordFile[SIM_MAX_CHANNELS][MAX_PATH];
static SimRecordFile s_files[SIM_MAX_CHANNELS];
static bool s_recording[SIM_MAX_CHANNELS];

static void headerRate(uint32_t *rate, uint32_t *scale)
{
    *rate = SIM_FPS;
    *scale = 1;
    char text[64];
    DWORD n = GetEnvironmentVariableA("QEL_SIM_RECORD_RATE", text, sizeof(text));
    // 0 means unset or empty; a value too long for the buffer returns the size it needs. Both keep
    // the default rate.
    if (n == 0 || n >= sizeof(text))
        return;
    // Stops at the slash: "60000/1001" gives 60000 and 1001, a plain "25" gives scale 1.
    unsigned long r = strtoul(text, nullptr, 10);
    const char *slash = strchr(text, '/');
    unsigned long s = slash ? strtoul(slash + 1, nullptr, 10) : 1;
    if (r > 0 && s > 0) {
        *rate = (uint32_t)r;
        *scale = (uint32_t)s;
    }
}

static bool valid(const SimChannel *c)
{
    return c && c->index >= 0 && c->index < SIM_MAX_CHANNELS;
}

void simRecordingBegin(SimChannel *c, const Orvex *r)
{
    if (!valid(c) || s_recording[c->index])
        return;
    // Without a file name in the command, the path set earlier is used.
    if ((r->cfFlags & cfClipID) && r->szFileName[0])
        snprintf(s_recordFile[c->index], MAX_PATH, "%.*s", MAX_PATH - 1, r->szFileName);
    const char *path = s_recordFile[c->index];
    if (!path[0])
        return;
    uint32_t rate, scale;
    headerRate(&rate, &scale);
    if (!simRecordFileBegin(&s_files[c->index], path, rate, scale))
        return;
    s_recording[c->index] = true;
    c->basePos = 0;
    // Frame 0 is written at once, matching the position just reset.
    simRecordFileWriteTo(&s_files[c->index], 0);
}

void simRecordingAdvance(SimChannel *c)
{
    if (!valid(c) || !s_recording[c->index])
        return;
    int64_t last = c->basePos;
    if (last >= SIM_RECORD_MAX_FRAMES)
        last = SIM_RECORD_MAX_FRAMES - 1;
    // frames is a count, so frame last is lacking exactly when last has reached it. A position
    // that stood still or went back writes nothing.
    if (last >= s_files[c->index].frames)
        simRecordFileWriteTo(&s_files[c->index], (int32_t)last);
}

void simRecordingEnd(SimChannel *c)
{
    if (!valid(c) || !s_recording[c->index])
        return;
    // Catches up to the final position before the header gets its count.
    simRecordingAdvance(c);
    simRecordFileEnd(&s_files[c->index]);
    s_recording[c->index] = false;
}

int32_t simRecordFileGet(SimChannel *c, Orvex *r)
{
    if (!valid(c))
        return -1;
    simReplyText(r, s_recordFile[c->index]);
    r->dwPosition = 0;
    return 0;
}

int32_t simRecordFileSet(SimChannel *c, Orvex *r)
{
    if (!valid(c))
        return -1;
    // the path is the second text (the first names the clip), or the
    // only text of a request without a clip
    const char *path = r->szFileName;
    if (!path[0] && !(r->cfFlags & cfClipID))
        path = (const char *)r + ORVEX_TEXT_OFFSET;
    // A running recording keeps its own copy of the path, so a change takes effect with the next
    // one.
    snprintf(s_recordFile[c->index], MAX_PATH, "%.*s", MAX_PATH - 1, path);
    return 0;
}
