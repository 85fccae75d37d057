// The metabase's two worker threads: their start and stop, and the
// record-state thread that follows the recording on channel index 1.
// Waits inside the threads end early when a stop is asked, so the stop
// does not have to terminate a thread in the middle of a statement.
#include "workers.h"
#include "metabase.h"
#include "qelapi.h"
#include "koutil.h"
#include <stdio.h>
#include <string.h>

volatile int32_t g_recordStartPosition = -1;
volatile int32_t g_currentRecordPosition = -1;
volatile LONG g_replayRunning = 0;
volatile LONG g_recordRunning = 0;
volatile LONG g_threadCount = 0;

static volatile LONG g_stopFlag = 0;
static UniqueHandle g_replayThread;
static UniqueHandle g_recordThread;
static uint32_t g_replayThreadId = 0;
static uint32_t g_recordThreadId = 0;

// The stop event and the lock that keeps two callers from starting or
// stopping the same thread at once, made once.
static INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
static HANDLE g_stopEvent = NULL;
static CRITICAL_SECTION g_startLock;

static BOOL CALLBACK initOnce(PINIT_ONCE, PVOID, PVOID *)
{
    g_stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    InitializeCriticalSection(&g_startLock);
    return TRUE;
}

static void ensureInit()
{
    InitOnceExecuteOnce(&g_once, initOnce, NULL, NULL);
    ReplayQueueInit();
}

bool MetaBaseStopAsked(void)
{
    return g_stopFlag == 1;
}

bool MetaBaseStopWait(DWORD ms)
{
    ensureInit();
    if (g_stopFlag == 1)
        return true;
    return WaitForSingleObject(g_stopEvent, ms) == WAIT_OBJECT_0 || g_stopFlag == 1;
}

static void traceThreadCount()
{
    char text[64];
    snprintf(text, sizeof(text), "Thread Count = %i", (int)g_threadCount);
    MetaBaseLog(text);
}

// Where each worker thread stands towards the shared connection.
static volatile LONG g_replayUse = MB_WORKER_OUTSIDE;
static volatile LONG g_recordUse = MB_WORKER_OUTSIDE;

// Longest a thread is let finish a metabase call before it is terminated:
// two of the engine's 60 s busy waits and a margin.
static const DWORD kLongestCallMs = 125000;
// Set at unload: under the loader lock no thread can finish exiting, so a
// wait for one would only hold every other thread of the host up.
static volatile LONG g_unloading = 0;

// Waits for a thread to end (99 polls of 5 ms), else terminates it. A
// thread inside a metabase call is let finish it first: terminated there
// it would keep the connection held (or the engine's own lock) for good.
static void CloseNamedThread(UniqueHandle &thread, const char *name, volatile LONG *running, volatile LONG *use)
{
    if (!thread)
        return;
    HANDLE h = thread.get();
    uint32_t code = STILL_ACTIVE;
    DWORD start = GetTickCount();
    for (int poll = 0; poll < 99; poll++) {
        Sleep(5);
        if (!koOSGetExitCodeThread(h, &code, name) || code != STILL_ACTIVE)
            break;
        if (*use != MB_WORKER_OUTSIDE && !g_unloading && GetTickCount() - start < kLongestCallMs)
            poll = 0;
    }
    if (code == STILL_ACTIVE) {
        ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, "CAUTION(qeliFsql): %s\n", "Unable to close thread, terminating");
        ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, "CAUTION(qeliFsql): %s\n", name);
        koOSTerminateThread(h, 0, name);
        WaitForSingleObject(h, 1000);
        // its last state stands now that it is gone
        if (*use == MB_WORKER_HOLDING)
            MetaBaseHoldAbandoned();
        InterlockedExchange(use, MB_WORKER_OUTSIDE);
        // it never reached its own end: let it start again
        InterlockedExchange(running, 0);
    }
    koOSCloseThread(thread.release(), name);
    char text[128];
    snprintf(text, sizeof(text), "Shutting down named thread (%s)", name);
    MetaBaseLog(text);
}

void MetaBaseMarkReplayThread(void)
{
    MetaBaseMarkWorker(&g_replayUse);
}

void StartReplayMarkThread(void)
{
    ensureInit();
    CritSecLock starting(&g_startLock);
    if (g_replayRunning == 0 && !g_replayThread) {
        // counted as running from here, so a mark set before the new
        // thread is scheduled does not take it for an ended one
        InterlockedExchange(&g_replayRunning, 1);
        g_replayThread.reset(
            koOSCreateThread(NULL, 0, ReplayMarkThread, NULL, 0, &g_replayThreadId, "ReplayMarkThread"));
        if (!g_replayThread)
            InterlockedExchange(&g_replayRunning, 0);
        MetaBaseLog("Starting replay mark thread");
        Sleep(10);
    }
}

void StartRecordStateThread(void)
{
    ensureInit();
    CritSecLock starting(&g_startLock);
    if (g_recordRunning == 0 && !g_recordThread) {
        g_recordStartPosition = -1;
        g_currentRecordPosition = -1;
        InterlockedExchange(&g_recordRunning, 1);
        g_recordThread.reset(
            koOSCreateThread(NULL, 0, RecordStateThread, NULL, 0, &g_recordThreadId, "RecordStateThread"));
        if (!g_recordThread)
            InterlockedExchange(&g_recordRunning, 0);
        MetaBaseLog("Starting record state thread");
        Sleep(10);
    }
}

void MetaBaseStartInternalThreads(void)
{
    MetaBaseLetGo letGo;
    ensureInit();
    {
        CritSecLock starting(&g_startLock);
        InterlockedExchange(&g_stopFlag, 0);
        ResetEvent(g_stopEvent);
    }
    MetaBaseLog("Starting Internal Threads");
    StartReplayMarkThread();
    StartRecordStateThread();
}

// Closes an ended replay thread's handle and starts a new one (a mark was
// set while the thread was not running).
void RestartReplayMarkThread(void)
{
    MetaBaseLetGo letGo;
    ensureInit();
    {
        CritSecLock starting(&g_startLock);
        if (g_replayThread && g_replayRunning == 0)
            CloseNamedThread(g_replayThread, "ReplayMarkThread", &g_replayRunning, &g_replayUse);
    }
    StartReplayMarkThread();
}

bool ReplayThreadActive(void)
{
    return g_replayRunning != 0 && g_replayThread;
}

extern "C" void MetaBaseStopThreadsAtUnload(void)
{
    InterlockedExchange(&g_unloading, 1);
    MetaBaseStopInternalThreads();
}

extern "C" void MetaBaseStopInternalThreads(void)
{
    // never waits for the threads while this one holds the connection
    MetaBaseLetGo letGo;
    ensureInit();
    CritSecLock stopping(&g_startLock);
    InterlockedExchange(&g_stopFlag, 1);
    SetEvent(g_stopEvent);
    Sleep(25);
    CloseNamedThread(g_recordThread, "RecordStateThread", &g_recordRunning, &g_recordUse);
    CloseNamedThread(g_replayThread, "ReplayMarkThread", &g_replayRunning, &g_replayUse);
    // Marks still queued keep their requests: the next replay thread makes
    // their icons, so a stop and restart loses none.
    ResetEvent(g_stopEvent);
    InterlockedExchange(&g_stopFlag, 0);
}

// The base name of the open metabase, as the command interface answers it.
void MetaBaseAskName(char *name)
{
    Orvex r;
    mbNameRequest(&r);
    name[0] = 0;
    MetaBaseSelfRequest(&r);
    const char *text = (const char *)&r + ORVEX_TEXT_OFFSET;
    size_t n = strnlen(text, ORVEX_TEXT_LEN);
    if (n > 259)
        n = 259;
    memcpy(name, text, n);
    name[n] = 0;
}

static bool tableExistsNow(const char *table)
{
    MetaBaseUse use;
    return MetaBaseTableExists(table);
}

// One pass of the record-state thread. The connection is held only for
// its metabase calls, never through its waits and channel requests.
static void recordStatePass(char *firstPlay)
{
    if (!MetaBaseOpenNow()) {
        MetaBaseStopWait(100);
        return;
    }
    if (!firstPlay[0]) {
        char name[260];
        MetaBaseAskName(name);
        if (name[0])
            snprintf(firstPlay, 260, "%s?Play1$", name);
    }
    if (mbChannel([] { return qelGetState(1); }) == ctRecord) {
        if (MetaBaseStopWait(33))
            return;
        if (g_recordStartPosition == -1) {
            if (firstPlay[0] && tableExistsNow(firstPlay)) {
                int32_t position = mbChannel([] { return qelGetPosition(1); });
                g_recordStartPosition = position;
                g_currentRecordPosition = position;
            }
        } else {
            int32_t position = mbChannel([] { return qelGetPosition(1); });
            if (position != -1)
                g_currentRecordPosition = position;
        }
    } else {
        MetaBaseStopWait(250);
    }
}

DWORD WINAPI RecordStateThread(void *)
{
    MetaBaseMarkWorker(&g_recordUse);
    InterlockedIncrement(&g_threadCount);
    InterlockedExchange(&g_recordRunning, 1);
    traceThreadCount();
    char firstPlay[260] = "";
    while (g_stopFlag != 1) {
        InterlockedExchange(&g_recordRunning, 1);
        try {
            recordStatePass(firstPlay);
        } catch (...) {
            // an escaped error would end the host process
            MetaBaseLog("RecordStateThread(); error in pass, going on");
            MetaBaseStopWait(100);
        }
    }
    InterlockedExchange(&g_recordRunning, 0);
    koOSExitThread(0);
    return 0;
}
