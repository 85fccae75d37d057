// Values of the simulated recorder: GetValue and SetValue by value code.
#include "simrec.h"
#include "simapi.h"
#include "qelapi.h"
#include "recording.h"
#include "scripted/modscript.h"
#include "simlib.h"
#include <stdio.h>
#include <string.h>

// Answers value requests by their code, called from simCmd with the channel lock held. Codes tied
// to the channel itself, such as the timecode type and record folder, are handled here, while
// record file and clip requests go to their own functions. Any other code is offered first to the
// settings and then to the library, and the first to accept it decides the result. A code nobody
// accepts gives -1.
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
        simReplyText(r, c->recordDir);
        r->dwPosition = 0;
        return 0;
    case gsRecordFilePath: {
        // Large enough for the longest folder, 259 characters, plus the file name and its zero.
        char path[300];
        snprintf(path, sizeof(path), "%srecord.avi", c->recordDir);
        simReplyText(r, path);
        r->dwPosition = 0;
        return 0;
    }
    case gsChannelName: { // the internal module names its channels
        if (strcmp(modFileName(), "qelint.dll") != 0) {
            r->dwPosition = -1;
            return -1;
        }
        char name[32];
        // Letters repeat after 26 channels: index 1 and index 27 both give "Recorder B".
        snprintf(name, sizeof(name), "Recorder %c", 'A' + c->index % 26);
        simReplyText(r, name);
        r->dwPosition = 0;
        return 0;
    }
    case gsRecordFile:
        return simRecordFileGet(c, r);
    case gsNextClip:
        return simClipNext(c, r);
    case gsClipInfo:
        return simClipInfo(c, r);
    default: {
        int32_t result = 0;
        bool handled = false;
        // True means the code was a setting, and result then holds the reply, which for the
        // current presets is the mask itself.
        if (simSettingGet(c, r, &result))
            return result;
        result = simLibraryGet(c, r, &handled);
        if (handled)
            return result;
        r->dwPosition = -1;
        return -1;
    }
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
        // The precision limits the read to 259 bytes, leaving room for the zero in recordDir.
        snprintf(c->recordDir, sizeof(c->recordDir), "%.*s", (int)sizeof(c->recordDir) - 1, area);
        return 0;
    }
    case gsRecordFile:
        return simRecordFileSet(c, r);
    case gsSysWipeDrive:
        // both guard words, or the drive is left alone
        if ((uint32_t)r->dwStart != kWipeGuard1 || (uint32_t)r->dwEnd != kWipeGuard2)
            return -1;
        // With correct guard words but another position, the request succeeds and wipes nothing.
        if (r->dwPosition == 1)
            simDriveWipe(c);
        return 0;
    default: {
        int32_t result = -1;
        bool handled = false;
        if (simSettingSet(c, r, &result))
            return result;
        // Reached only when the code is not a settable setting; an out-of-range one has already
        // returned -1 above.
        result = simLibrarySet(c, r, &handled);
        return handled ? result : -1;
    }
    }
}

// Needs no channel, since support depends on the code alone.
int32_t simValueSupported(SimChannel *, uint32_t code)
{
    switch (code) {
    case gsTcType:
    case gsRecordDir:
    case gsRecordFilePath:
    case gsRecordFile:
    case gsNextClip:
    case gsClipInfo:
        return 1;
    default:
        return (simSettingSupported(code) || simLibrarySupported(code)) ? 1 : 0;
    }
}
