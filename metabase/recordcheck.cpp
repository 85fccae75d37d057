// The record-file check (value code 172): a recording already in the
// replay record file is wiped before a new one starts on channel index 1.
#include "workers.h"
#include "metabase.h"
#include "qelapi.h"
#include "koutil.h"
#include "clavis.h"
#include <stdio.h>
#include <string.h>

// Starts a recording on channel index 1 after clearing what an earlier one left behind.
// CheckRecordFile first stops a running recording, then measures the .yuv file. Only when that
// holds data does it send the delete commands, remove the media file and its header, and name the
// header as the record file again. Last, it fills in the caller's record and issues it.
void MetaBaseStatus(const char *text)
{
    ErrFmtOut(KO_LEVEL_STATUS, 0, 0, "STATUS(qeliFsql): %s\n", text);
}

static void sendDeleteEdit(void)
{
    Orvex r;
    InitCmdRecord(&r, ctDelete);
    r.cfFlags = cfClipID;
    strcpyClip(r.arbID, "::Edit");
    r.szFileName[0] = 0;
    mbChannel([&] { return qelOrvex(1, &r); });
}

static void sendRecordFile(const char *header)
{
    Orvex r;
    InitCmdRecord(&r, ctSetValue);
    r.cfFlags = cfCmdAlt | cfClipID;
    r.dwCmdAlt = gsRecordFile;
    strcpyClip(r.arbID, "::Edit");
    snprintf(r.szFileName, sizeof(r.szFileName), "%s", header);
    mbChannel([&] { return qelOrvex(1, &r); });
}

// Uses no metabase: every channel request goes without the connection.
void CheckRecordFile(Orvex *record)
{
    if (mbChannel([] { return qelGetState(1); }) == ctRecord) {
        MetaBaseStatus("Record in progress");
        mbChannel([] { return qelStop(1); });
    }
    MetaBaseStatus("Checking Record File");
    char dir[260] = "";
    GetInternalMediaDir(dir, 1);
    char yuv[300], header[300];
    // No separator is added here, so the folder text must already end in a backslash.
    snprintf(yuv, sizeof(yuv), "%sMirelake.yuv", dir);
    snprintf(header, sizeof(header), "%sMirelake.dhdr", dir);

    LARGE_INTEGER size;
    size.QuadPart = 0;
    {
        // closed before the file is deleted below
        UniqueFile f(CreateFileA(yuv, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
        // A missing file and an unreadable size both count as 0 bytes, which skips the reset
        // below.
        if (f && !GetFileSizeEx(f.get(), &size))
            size.QuadPart = 0;
    }
    if (size.QuadPart > 0) {
        MetaBaseStatus("Reset Record");
        sendDeleteEdit();
        sendDeleteEdit();
        koOSDeleteFile(yuv);
        koOSDeleteFile(header);
        // Waits once, and only if the header is still there after its delete.
        if (koOSFileExists(header))
            Sleep(250);
        sendRecordFile(header);
        sendRecordFile(header);
    }
    MetaBaseStatus("****> Start Recording");
    // Just these fields are set; the rest of the record goes out as the caller filled it.
    record->ctCmd = ctRecord;
    record->cfFlags = cfClipID | cfPosition;
    strcpyClip(record->arbID, "::Edit");
    snprintf(record->szFileName, sizeof(record->szFileName), "%s", header);
    if (mbChannel([&] { return qelOrvex(1, record); }) != 0)
        MetaBaseStatus("Record Command failed");
}
