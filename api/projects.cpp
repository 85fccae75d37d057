// Picon names, XML projects and backups.
#include "api.h"
#include <string.h>

// Channel 0's handle for a request that needs a buffer or path: 0, or -1
// when the channel does not resolve, qelFileNameSize without the buffer.
static int32_t firstHandle(const void *buffer, uint64_t *handle)
{
    uint32_t ch = 0;
    *handle = 0;
    if (OpenAllChannels(&ch, handle) != 0)
        return -1;
    if (!buffer)
        return qelFileNameSize;
    return 0;
}

extern "C" int32_t qelGetPiconName(char *buffer)
{
    if (!apiTableExists())
        return 0;
    uint64_t handle;
    if (int32_t rc = firstHandle(buffer, &handle))
        return rc;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsPiconName, cfClipID | cfPosition);
    r.dwPosition = 0;
    // the buffer holds a clip id in its first 9 bytes and a second text
    // from its tenth byte, all within its 260 bytes
    size_t n = strnlen(buffer, 8);
    memcpy(r.arbID, buffer, n);
    r.arbID[n] = 0;
    size_t m = strnlen(buffer + 9, qelFileNameSize - 9 - 1);
    memcpy(r.szFileName, buffer + 9, m);
    r.szFileName[m] = 0;
    qelCmd((int64_t)handle, &r);
    GetRecordText(&r, offsetof(Orvex, arbID), buffer, qelFileNameSize);
    return r.dwStart;
}

static void projectRecord(Orvex *r, int32_t step, const char *path)
{
    r->ctCmd = ctSetValue;
    r->cfFlags = cfCmdAlt | cfClipID | cfPosition;
    r->dwCmdAlt = gsXMLProject;
    r->dwPosition = step;
    PutRecordText(r, offsetof(Orvex, arbID), path);
}

extern "C" int32_t qelXMLProjectSave(const char *path)
{
    if (!apiTableExists())
        return 0;
    uint64_t handle;
    if (int32_t rc = firstHandle(path, &handle))
        return rc;
    // one record carries the two preparation steps and the save; each
    // request starts from what the previous reply left in it
    Orvex r;
    InitValueRequest(&r, ctSetValue, gsProjectSaveStep1, 0);
    qelCmd((int64_t)handle, &r);
    r.ctCmd = ctSetValue;
    r.cfFlags = cfCmdAlt;
    r.dwCmdAlt = gsProjectSaveStep2;
    qelCmd((int64_t)handle, &r);
    projectRecord(&r, 6, path);
    return qelCmd((int64_t)handle, &r);
}

static int32_t projectStep(const char *path, int32_t step)
{
    uint64_t handle;
    if (int32_t rc = firstHandle(path, &handle))
        return rc;
    Orvex r;
    InitRequestRecord(&r, ctSetValue);
    projectRecord(&r, step, path);
    return qelCmd((int64_t)handle, &r);
}

extern "C" int32_t qelXMLProjectCheckOpen(const char *path) { return projectStep(path, 7); }

extern "C" int32_t qelXMLProjectOpen(const char *path, int32_t option)
{
    return projectStep(path, option == 8 ? 8 : 9);
}

extern "C" int32_t qelGetNumberOfBackUps(int32_t channel, int32_t *number, int32_t start)
{
    if (!apiUsable(channel))
        return 0;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsBackUps, cfStart | cfPosition);
    r.dwPosition = 0;
    r.dwStart = start;
    DispatchChannelCmd((uint32_t)channel, &r);
    if (number)
        *number = r.dwPosition;
    return 0;
}

extern "C" int32_t qelSetBackUpNumber(int32_t channel, int32_t number, int32_t start)
{
    if (!apiUsable(channel))
        return -1;
    Orvex r;
    InitValueRequest(&r, ctSetValue, gsBackUps, cfStart | cfPosition);
    r.dwPosition = number;
    r.dwStart = start;
    return DispatchChannelCmd((uint32_t)channel, &r);
}
