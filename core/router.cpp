// The in-process command router: every record for a core channel passes
// here, from qelCmd and from the pipe server's connection threads. No lock:
// each call stands alone, and the few process-wide values below are plain
// words that any thread may write.
#include "core.h"
#include "router.h"
#include "syscalls.h"
#include "koutil.h"
#include "qelutil.h"
#include "clavis.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Takes a record through one path: the sync channels go straight to their module when it is
// loaded, while other records are logged, tidied, checked for system and metabase codes and then
// routed. Routing tries the edit-recorder pairing, then serial control, then the channel's slot
// through callCmd. A module's exception becomes -1 at the outer call. The outcome of a system
// command travels in dwPosition, because the return value comes from the routing that follows it.
uint32_t g_frontEndApp = 0;

// Set by CloseAppWindow before it enumerates and read by the callback, whose one parameter is
// already taken by the address of the result.
static char g_wantedTitle[520];

// vertical-blank timing logs
static int32_t g_lastStatusMs = -1;
// Samples since the last one logged as off. The count goes up before the test, so the printed
// "good" figure includes the off sample itself.
static int32_t g_vblankCount = 0;
static int32_t g_vcrossCount = 0;

static const struct {
    uint32_t id;
    const char *title;
} kFrontEnds[] = {
    {qelAppBrevant, "Brevant"},
    {qelAppBrevantVL, "BrevantVL"},
    {qelAppFrontPanel, "Korvane VTR Front Panel Interface"},
    {qelAppHalcyra, "Halcyra"},
    {qelAppMirelake, "MirelakeLIVE!"},
    {qelAppVossel, "Vossel"},
};

// Searched before the system's own message table, so these codes give the same English text
// whatever the system language is.
static const struct {
    uint32_t code;
    const char *text;
} kInstallErrors[] = {
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "Access to the specified file is denied."},
    {8, "There is not enough memory to perform the specified action."},
    {32, "A sharing violation occurred."},
    {1155, "There is no application associated with the given file name extension."},
    {1156, "The Dynamic Data Exchange (DDE) transaction failed."},
    {1157, "One of the library files necessary to run the application can't be found."},
    {1223, "The function prompted the user for additional information, but the user canceled the request."},
};

// Requests whose text runs from offset 76 as one text (a path that must
// not be split at the clip id's terminator).
static bool oneTextRequest(const Orvex *r)
{
    if (r->ctCmd < ctGetValue || r->ctCmd > ctValueSupport)
        return false;
    // gsXMLProject counts for get, set and support requests alike, gsSysInstall only when it is
    // set.
    return r->dwCmdAlt == gsXMLProject || (r->ctCmd == ctSetValue && r->dwCmdAlt == gsSysInstall);
}

static void tidyTexts(Orvex *record)
{
    char *base = (char *)record;
    // dwSize comes with the record, so it is capped here to keep the trimming inside the
    // structure.
    uint32_t size = record->dwSize > ORVEX_SIZE ? ORVEX_SIZE : record->dwSize;
    const char *p = base + 85;
    // Looks for a path in the second text: a share (\\server), a slash in the first or second
    // place (/x, ./x), or a drive (C:\x).
    bool path = (p[0] == '\\' && p[1] == '\\') || p[0] == '/' || p[1] == '/' ||
                (p[0] != ':' && p[1] == ':' && p[2] == '\\');
    // A path at 85 means that the bytes before it are a separate clip id, so its terminator is put
    // back. In a one-text request byte 84 is a character of the path and must stay.
    if (path && !oneTextRequest(record))
        base[84] = 0;
    if (base[84] != 0) {
        // The subtraction is unsigned: without this test a size of 70 would wrap instead of giving
        // a negative length.
        if (size > 76)
            strStripEnd(base + 76, (int)(size - 76));
    } else if (record->dwCmdAlt != gsUntrimmedText) {
        if (size > 85)
            strStripEnd(base + 85, (int)(size - 85));
    }
    // A clip id of one space is widened to the full eight, so that the modules see a single form
    // of the blank id.
    if (record->arbID[0] == ' ' && record->arbID[1] == 0) {
        memcpy(record->arbID, "        ", 8);
        record->arbID[8] = 0;
    }
}

static void debugDump(int64_t ch, const Orvex *record)
{
    // -1 means off, although as a mask it would have every bit set.
    uint32_t mask = (uint32_t)DebugChannels;
    if (DebugChannels == -1 || (mask >> ((uint64_t)ch & 31)) == 0)
        return;
    // Commands up to ctChanSelect and those from ctError to ctAbort need no further bit. State
    // requests also need bit 28 and value requests bit 29.
    uint32_t cmd = record->ctCmd;
    if (cmd <= ctChanSelect) {
        __dbgout_orvex(record);
    } else if (cmd == ctGetState) {
        if (mask & 0x10000000u)
            ErrOut("QEL::GetState (%d)", record->dwChannel);
    } else if (cmd == ctSetState) {
        if (mask & 0x10000000u)
            ErrOut("QEL::SetState (%d)", record->dwChannel);
    } else if (cmd >= ctGetValue && cmd <= ctValueSupport) {
        if (mask & 0x20000000u)
            __dbgout_orvex(record);
    } else if (cmd >= ctError && cmd <= ctAbort) {
        __dbgout_orvex(record);
    }
}

static void restartMachine(Orvex *record)
{
    // "Recieved" as it stands: log readers match this text
    ErrOut("Recieved valid system restart command.");
    // serveAndRoute has already matched dwEnd against both words, so whatever is not the reboot
    // word here asks for a shutdown. If a site sets both words alike, reboot wins.
    int reboot = (uint32_t)record->dwEnd == qelGuardWord("RestartRebootWord", QEL_RESTART_SEL_REBOOT);
    if (sysRestartMachine(reboot) == SYS_RESTART_FAILED)
        record->dwPosition = -3;
}

static void installErrorText(uint32_t code, char *out, size_t size)
{
    // Leaves an empty text for a code that neither the table nor the system knows.
    out[0] = 0;
    for (const auto &e : kInstallErrors) {
        if (e.code == code) {
            snprintf(out, size, "%s", e.text);
            return;
        }
    }
    char *message = nullptr;
    // With ALLOCATE_BUFFER the system stores a buffer of its own in message, hence the cast of its
    // address and the LocalFree below. IGNORE_INSERTS is needed because no arguments are passed
    // for placeholders such as %1.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             NULL, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&message, 0, NULL);
    if (n && message)
        snprintf(out, size, "%s", message);
    if (message)
        LocalFree(message);
}

static void runInstaller(Orvex *record)
{
    char file[ORVEX_TEXT_LEN];
    GetRecordText(record, ORVEX_TEXT_OFFSET, file, sizeof(file));
    ErrOut("Install %s", file);
    uint32_t error = 0;
    const char *parameters = (record->cfFlags & cfSilent) ? "/VERYSILENT /SP-" : nullptr;
    if (sysRunProgram(file, parameters, &error)) {
        record->dwPosition = 1;
        ErrOut("ShellExecuteEx called");
        return;
    }
    record->cfFlags |= cfClipID | cfEnd;
    record->dwEnd = (int32_t)error;
    ErrOut("ShellExecuteEx failed");
    char text[ORVEX_TEXT_LEN];
    installErrorText(error, text, sizeof(text));
    PutRecordText(record, ORVEX_TEXT_OFFSET, text);
    ErrOut("%s", text);
    record->dwPosition = 0;
}

// Empties every channel's replay record and re-arms its record file on the
// replay application's header file.
static void resetReplayRecord()
{
    Orvex r;
    InitRequestRecord(&r, 0);
    for (int32_t i = 0; i < 64; i++) {
        r.dwChannel = i;
        r.ctCmd = ctDelete;
        r.cfFlags = cfClipID;
        strcpyClip(r.arbID, "::Edit");
        r.szFileName[0] = 0;
        callCmd((uint32_t)i, &r);
    }
    if (g_frontEndApp != qelAppMirelake)
        return;

    r.dwChannel = 0;
    r.ctCmd = ctGetValue;
    r.cfFlags |= cfCmdAlt | cfClipID | cfPosition;
    r.dwCmdAlt = gsRecordDir;
    callCmd(0, &r);
    char dir[ORVEX_TEXT_LEN];
    GetRecordText(&r, ORVEX_TEXT_OFFSET, dir, sizeof(dir));
    char drive[_MAX_DRIVE] = "", folder[MAX_PATH] = "";
    if (strlen(dir) < MAX_PATH)
        _splitpath(dir, drive, folder, nullptr, nullptr);

    strcpyClip(r.arbID, "::Edit");
    char yuv[MAX_PATH], header[MAX_PATH];
    snprintf(yuv, sizeof(yuv), "%s%sMirelake.yuv", drive, folder);
    snprintf(header, sizeof(header), "%s%sMirelake.dhdr", drive, folder);
    koOSDeleteFile(yuv);
    koOSDeleteFile(header);

    for (int32_t i = 0; i < 64; i++) {
        r.dwChannel = i;
        r.ctCmd = ctSetValue;
        r.dwCmdAlt = gsRecordFile;
        r.cfFlags = cfCmdAlt | cfClipID;
        strcpyClip(r.arbID, "::Edit");
        PutRecordText(&r, offsetof(Orvex, szFileName), header);
        callCmd((uint32_t)i, &r);
    }
}

BOOL CALLBACK FindWindowByTitleProc(HWND window, LPARAM found)
{
    char title[520];
    memset(title, 0, sizeof(title));
    GetWindowTextA(window, title, sizeof(title));
    // Compares only the length of the wanted title, so a window whose title goes on after it still
    // matches; an empty wanted title would match the first window. Both buffers have 520 bytes and
    // the wanted text at most 519, so the comparison stays inside title.
    if (memcmp(title, g_wantedTitle, strlen(g_wantedTitle)) == 0) {
        *(HWND *)found = window;
        // FALSE ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

void CloseAppWindow(const char *title)
{
    memset(g_wantedTitle, 0, sizeof(g_wantedTitle));
    strncpy(g_wantedTitle, title, sizeof(g_wantedTitle) - 1);
    HWND window = NULL;
    EnumWindows(FindWindowByTitleProc, (LPARAM)&window);
    if (!window)
        return;
    if (strncmp(g_wantedTitle, "Mirelake", 8) == 0) {
        // the replay application: end a running recording first
        if (qelGetState(1) == ctRecord)
            qelStop(1);
    }
    sysCloseWindow(window);
}

static void closeFrontEnd()
{
    // An id without an entry closes nothing, and dwPosition then keeps the guard word it came
    // with.
    for (const auto &f : kFrontEnds) {
        if (f.id == g_frontEndApp) {
            CloseAppWindow(f.title);
            return;
        }
    }
}

// Tidy, system commands, metabase codes and routing: the part of a call
// that runs under the exception guard.
static int32_t serveAndRoute(int64_t ch, Orvex *record, uint32_t n)
{
    if (record->cfFlags & cfClipID)
        tidyTexts(record);
    record->dwChannel = (int32_t)ch;

    uint32_t code = record->dwCmdAlt;
    if (record->ctCmd == ctSetValue) {
        switch (code) {
        case gsFrontEndApp:
            g_frontEndApp = (uint32_t)record->dwPosition;
            break;
        case gsSysCloseApp:
            if ((uint32_t)record->dwPosition == qelGuardWord("CloseAppGuard1", QEL_CLOSEAPP_GUARD1) &&
                (uint32_t)record->dwStart == qelGuardWord("CloseAppGuard2", QEL_CLOSEAPP_GUARD2) &&
                (uint32_t)record->dwEnd == qelGuardWord("CloseAppGuard3", QEL_CLOSEAPP_GUARD3))
                closeFrontEnd();
            else
                record->dwPosition = -2;
            break;
        case gsSysRestart: {
            uint32_t end = (uint32_t)record->dwEnd;
            if ((uint32_t)record->dwPosition == qelGuardWord("RestartGuard1", QEL_RESTART_GUARD1) &&
                (uint32_t)record->dwStart == qelGuardWord("RestartGuard2", QEL_RESTART_GUARD2) &&
                (end == qelGuardWord("RestartShutdownWord", QEL_RESTART_SEL_SHUTDOWN) ||
                 end == qelGuardWord("RestartRebootWord", QEL_RESTART_SEL_REBOOT)))
                restartMachine(record);
            else
                record->dwPosition = -2;
            break;
        }
        case gsSysInstall:
            if ((uint32_t)record->dwPosition == qelGuardWord("InstallGuard1", QEL_INSTALL_GUARD1) &&
                (uint32_t)record->dwStart == qelGuardWord("InstallGuard2", QEL_INSTALL_GUARD2) &&
                (uint32_t)record->dwEnd == qelGuardWord("InstallGuard3", QEL_INSTALL_GUARD3))
                runInstaller(record);
            else
                record->dwPosition = -2;
            break;
        case gsEditReset:
            if (g_frontEndApp == qelAppMirelake)
                resetReplayRecord();
            break;
        case gsTcType:
            if (ch == 0) {
                ModuleCall call(&g_ksyncModule);
                if (call.loaded())
                    g_ksyncModule.Cmd(qelChannelSync, record);
            }
            break;
        case gsMBOpen:
        case gsMBCreate:
        case gsMBClose:
        case gsMBFileRemove:
        case gsMBFileAdd:
        case gsMBSetTag:
        case gsMBDefaultTags:
        case gsMBFileRename:
        case gsMBReplayMark:
        case gsMBCheckRecord:
            return MetaBaseCmd(record);
        default:
            break;
        }
    } else if (record->ctCmd == ctGetValue || record->ctCmd == ctValueSupport) {
        switch (code) {
        case gsMBFileCount:
        case gsMBFileName:
        case gsMBTag:
        case gsMBReplayMark:
        case gsMBName:
        case gsMBDump:
            return MetaBaseCmd(record);
        case gsFrontEndApp:
            record->cfFlags |= cfPosition;
            record->dwPosition = (int32_t)g_frontEndApp;
            break;
        default:
            break;
        }
    }

    if (EditRecorder != 0 && (ch == EditRecordChannel || ch == EditPlayChannel))
        return qelEditRecordCmd(ch, record);
    if (ch >= 0 && ch < 64 && (record->cfFlags & cfCmdAlt) && code == gsSerialControl) {
        ModuleCall call(&g_ctlModule);
        if (call.loaded() && g_ctlModule.Cmd)
            return g_ctlModule.Cmd(ch, record);
        record->dwPosition = -1;
        return -1;
    }
    return callCmd(n, record);
}

static int32_t modulo33(int32_t statusMs)
{
    // The unsigned subtraction lets a wrapped millisecond count still give the short distance, and
    // the 64-bit result keeps llabs defined for the lowest 32-bit value. From 1000 to 1040 the
    // distance is 40, which gives 7.
    int64_t d = (int32_t)((uint32_t)statusMs - (uint32_t)g_lastStatusMs);
    return (int32_t)(llabs(d) % 33);
}

static void timingLogs(int64_t ch, const Orvex *reply)
{
    int32_t statusMs = (int32_t)reply->dwCmdAlt;
    // -1 is "off", never the metabase's own channel -1
    if (DebugVBlank != -1 && ch == DebugVBlank) {
        int32_t m = modulo33(statusMs);
        g_vblankCount++;
        // Remainders near 0 or 33 count as good, and so does 16, which lies between the bands. 7
        // is logged as 7; a distance of 61 leaves 28 and is logged as 28 - 33 = -5.
        if (m >= 3 && m <= 15) {
            _DbgOut("\nioffE(good=%ld)=%ld ", (long)g_vblankCount, (long)m);
            g_vblankCount = 0;
        } else if (m >= 17 && m <= 30) {
            _DbgOut("\nioffL(good=%ld)=%ld ", (long)g_vblankCount, (long)(m - 33));
            g_vblankCount = 0;
        }
        g_lastStatusMs = statusMs;
    }
    // Measures against the time noted by the branch above and never moves it, so with DebugVBlank
    // off the reference stays at -1.
    if (DebugVCross != -1 && ch == DebugVCross && (reply->ctCmd == ctPlay || reply->ctCmd == ctRecord) &&
        reply->lSpeed == qelSpeedPlay) {
        int32_t m = modulo33(statusMs);
        g_vcrossCount++;
        if (m >= 3 && m <= 15) {
            _DbgOut("\nvBlkOffE(good=%ld,gioff=%ld)=%ld int(%d)", (long)g_vcrossCount, (long)g_vblankCount,
                    (long)m, (int)g_lastStatusMs);
            g_vcrossCount = 0;
        } else if (m >= 17 && m <= 30) {
            _DbgOut("\nvBlkOffL(good=%ld,gioff=%ld)=%ld ", (long)g_vcrossCount, (long)g_vblankCount,
                    (long)(m - 33));
            g_vcrossCount = 0;
        }
    }
}

// A module's exception stops here. dwPosition -1 carries the failure to a
// pipe client too, whose reply is the record alone.
static int32_t commandException(Orvex *record)
{
    qelLogCaution("CmdExp\n");
    __dbgout_orvex(record);
    _DbgOut("\n");
    record->dwPosition = -1;
    return -1;
}

// A record for a sync channel goes to the sync module alone.
static int32_t syncCmd(int64_t ch, Orvex *record)
{
    if (record->ctCmd == ctGetValue && record->dwCmdAlt == gsGpiIn && record->dwStart == 1)
        ErrOut("\ngetGPIIn called %s() %s(%d)", "qelCmdSubSystem", "router.cpp", __LINE__);
    record->dwChannel = (int32_t)ch;
    try {
        return g_ksyncModule.Cmd(ch, record);
    } catch (...) {
        return commandException(record);
    }
}

int32_t qelCmdSubSystem(int64_t ch, Orvex *record)
{
    if (!record)
        return -1;
    if (ch == qelChannelSync || ch == qelChannelSync2) {
        ModuleCall call(&g_ksyncModule);
        if (call.loaded())
            return syncCmd(ch, record);
    }

    bool timing = (DebugVBlank != -1 || DebugVCross != -1) && record->ctCmd == ctGetState;
    debugDump(ch, record);

    uint32_t n = qelChannelNumber(ch);
    int32_t result;
    try {
        result = serveAndRoute(ch, record, n);
    } catch (...) {
        result = commandException(record);
    }
    if (result == -1)
        return -1;
    if (timing)
        timingLogs(ch, record);
    return result;
}
