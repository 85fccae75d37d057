// Values of the simulated recorder: GetValue and SetValue by value code.
#include "simrec.h"
#include <stdio.h>
#include <string.h>

static void putText(Orvex *r, const char *text)
{
    char *area = (char *)r + ORVEX_TEXT_OFFSET;
    snprintf(area, ORVEX_TEXT_LEN, "%s", text);
    r->cfFlags |= cfClipID;
}

int32_t simValueGet(SimChannel *c, Orvex *r)
{
    switch (r->dwCmdAlt) {
    case gsTcType:
        r->dwPosition = c->tcType;
        r->dwStart = 0;
        r->dwEnd = 127;
        r->cfFlags |= cfPosition;
        return 0;
    case gsRecordDir:
        putText(r, c->recordDir);
        r->dwPosition = 0;
        return 0;
    default:
        r->dwPosition = -1;
        return -1;
    }
}

int32_t simValueSet(SimChannel *c, Orvex *r)
{
    switch (r->dwCmdAlt) {
    case gsTcType:
        c->tcType = r->dwPosition;
        return 0;
    case gsRecordDir: {
        const char *area = (const char *)r + ORVEX_TEXT_OFFSET;
        snprintf(c->recordDir, sizeof(c->recordDir), "%.*s", (int)sizeof(c->recordDir) - 1, area);
        return 0;
    }
    default:
        return -1;
    }
}

int32_t simValueSupported(SimChannel *, uint32_t code)
{
    switch (code) {
    case gsTcType:
    case gsRecordDir:
        return 1;
    default:
        return 0;
    }
}
