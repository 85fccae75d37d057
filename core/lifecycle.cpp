// The lifecycle exports: each decides between running the sub-system in
// this process and forwarding to another process's concentrator.
#include "core.h"
#include "router.h"
#include "heapwell.h"
#include "fileward.h"
#include <stdio.h>
#include <string.h>

volatile uint8_t g_inProcess = 1;
volatile uint8_t g_serviceMode = 0;

static const char kStartBanner[] = "QEL command concentrator sub-system starting\n";
static const char kExitBanner[] = "QEL command concentrator sub-system exited\n";

static void bannerLine(const char *text)
{
    ErrOut("%s", text);
    fputs(text, stdout);
    fflush(stdout);
}

// Steps shared by qelInit and qelInitInt after their own preamble.
static int32_t initCommon(uint8_t loadExternal)
{
    koOSSerialSetupSystem(0);
    // A process that already runs its modules stays in process: turning it
    // into a pipe client would strand its loaded modules and open channels.
    if (!(g_inProcess && g_subSystemInited))
        g_inProcess = qelPipeClientConnect() == 0 ? 1 : 0;
    g_loadExternalModules = loadExternal;
    if (!g_inProcess)
        return 0;
    ErrOut("Using local QEL sub system.");
    int32_t result = qelInitSubSystem();
    if (EnableAppPipeServer)
        __qelInitService();
    return result;
}

extern "C" int32_t qelInit(void)
{
    TraceScope trace("qel", "Init");
    if (g_serviceMode)
        return 0;
    return initCommon(1);
}

extern "C" int32_t qelInitInt(void)
{
    if (g_serviceMode)
        return 0;
    bannerLine(kStartBanner);
    ErrOut("Version:  %d.%d.%d\n", 4, 2, 377);
    printf("Version:  %d.%d.%d\n", 4, 2, 377);
    fflush(stdout);
    return initCommon(0);
}

extern "C" int32_t qelStart(void)
{
    TraceScope trace("qel", "Start");
    if (g_inProcess)
        return qelStartSubSystem();
    return 0;
}

extern "C" int64_t qelOpen(int32_t channel)
{
    KoCritSecLock lock(&g_openLock);
    TraceScope trace("qel", "Open");
    if (g_inProcess)
        return qelOpenSubSystem(channel);
    return qelPipeClientOpen(channel);
}

// Guard words of the terminate request: settings like the system commands'
// guard words (QEL\Config TerminateGuard1-3, TerminateGuardText), written
// back with the header's defaults when missing.
static bool isTerminateRequest(const Orvex *r)
{
    if (r->ctCmd != ctTerminate)
        return false;
    uint32_t g1 = qelGuardWord("TerminateGuard1", QEL_TERMINATE_GUARD1);
    uint32_t g2 = qelGuardWord("TerminateGuard2", QEL_TERMINATE_GUARD2);
    uint32_t g3 = qelGuardWord("TerminateGuard3", QEL_TERMINATE_GUARD3);
    char text[ORVEX_TEXT_LEN];
    qelGuardText("TerminateGuardText", QEL_TERMINATE_GUARD_TEXT, text, sizeof(text));
    if (r->dwCmdAlt != g1 || (uint32_t)r->dwPosition != g2 || (uint32_t)r->dwStart != g3)
        return false;
    const char *area = (const char *)r + ORVEX_TEXT_OFFSET;
    return strnlen(area, ORVEX_TEXT_LEN) < ORVEX_TEXT_LEN && strcmp(area, text) == 0;
}

extern "C" int32_t qelCmd(int64_t channel, Orvex *record)
{
    if (!record)
        return -1;
    if (isTerminateRequest(record)) {
        uint32_t exitWord = (uint32_t)record->dwEnd;
        ErrOut("\n\nGot Quit From VL\n\n");
        qelQuit();
        if (exitWord == QEL_TERMINATE_EXIT_WORD) {
            ErrOut("Exiting process");
            ErrLogClose();
            fflush(stdout);
            ExitProcess(0);
        }
        ErrOut("Exiting return");
        return qelQuitReturned;
    }
    if ((record->ctCmd == ctGetValue || record->ctCmd == ctSetValue || record->ctCmd == ctValueSupport) &&
        (record->dwCmdAlt == gsProcessText || record->dwCmdAlt == gsProcessValue) &&
        (record->dwInfoChannels == 0 || record->dwInfoChannels == 0xFFFFFFFFu)) {
        record->cfFlags |= cfChannels;
        record->dwInfoChannels = GetCurrentProcessId();
    }
    if (g_inProcess)
        return qelCmdSubSystem(channel, record);
    return qelPipeClientCmd(channel, record);
}

extern "C" int32_t qelConfigure(int32_t channel, intptr_t config)
{
    TraceScope trace("qel", "Configure");
    if (g_inProcess)
        return qelConfigureSubSystem(channel, config);
    return 0;
}

extern "C" int32_t qelClose(int64_t channel)
{
    TraceScope trace("qel", "Close");
    int64_t result;
    if (g_inProcess) {
        // Numbers that fit no core channel reach the range check as such.
        int32_t ch = (channel < INT32_MIN || channel > INT32_MAX) ? INT32_MAX : (int32_t)channel;
        result = qelCloseSubSystem(ch);
    } else {
        result = qelPipeClientClose(channel);
    }
    return (int32_t)result;
}

extern "C" int32_t qelQuit(void)
{
    TraceScope trace("qel", "Quit");
    // two dots as they stand: readers of the output match them
    fputs("Closing/Exiting..\n", stdout);
    fflush(stdout);
    int32_t result = 0;
    bool client = !g_inProcess;
    if (g_inProcess) {
        qelPipeServerStop();
        result = qelQuitSubSystem();
    }
    // First, as it waits for an exchange under way (a metabase thread's
    // too); later requests of those threads answer at once.
    qelPipeClientQuit();
    if (client) {
        // A pipe client runs the metabase's threads itself: they must not
        // outlive the quit, after which the library may be unloaded. Then
        // its channel table goes as in process, so the next request opens
        // its channels through the pipe again (connecting anew).
        MetaBaseStopInternalThreads();
        qelReleaseChannels();
    }
    g_serviceMode = 0;
    koCFGSave(KO_ROOT_PROGRAM, 0);
    ErrLogClose();
    hwFrameMemory(hwReleaseAll, 0, 0, 0);
    mfCloseAll();
    bannerLine(kExitBanner);
    return result;
}

extern "C" int32_t qelIsInProcess(void)
{
    return g_inProcess ? 1 : 0;
}

extern "C" int32_t qelSaveRegistry(void)
{
    return 0;
}

extern "C" int32_t qelLoadRegistry(void)
{
    return 0;
}

extern "C" int32_t vqelLoadDefaultRegistry(void)
{
    return koCFGDefaultQEL(KO_ROOT_PROGRAM);
}
