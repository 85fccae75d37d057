// The pipe server: one listener thread hands each client connection to a
// thread of its own, which passes every record it receives to the router
// for the channels this process opened and writes the record back.
#include "core.h"
#include "pipe.h"
#include "koutil.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

struct PipeServerChannel {
    uint32_t count;  // 0 or 1
    int64_t handle;  // what the core's open returned
};

// Entries 0-255 by core channel number, the sync channel's last.
static PipeServerChannel g_pipeServerChannels[qelChannelSlots + 1];
#define SYNC_ENTRY g_pipeServerChannels[qelChannelSlots]

static CRITICAL_SECTION g_pipeServerLock;
static HANDLE g_pipeListenerThread = NULL;
static uint32_t g_pipeListenerThreadId = 0;
static volatile LONG g_pipeServerStarted = 0;
static volatile LONG g_pipeListenerRun = 1;
static volatile LONG g_pipeConnectionsRun = 1;

// Connection threads still to be joined by the stop.
static CRITICAL_SECTION g_pipeThreadsLock;
static INIT_ONCE g_pipeThreadsOnce = INIT_ONCE_STATIC_INIT;
static std::vector<HANDLE> g_pipeConnectionThreads;

static const char kPipeName[] = QEL_PIPE_NAME;

// How long the stop waits for the listener and for each connection thread.
#define PIPE_JOIN_LIMIT_MS 3000

// Start and stop may come at once from the host and from clients' own
// start and stop records; they take turns.
static CRITICAL_SECTION g_pipeStartStopLock;

static BOOL CALLBACK initThreadsLock(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&g_pipeThreadsLock);
    InitializeCriticalSection(&g_pipeStartStopLock);
    return TRUE;
}

class StartStopTurn {
public:
    StartStopTurn()
    {
        InitOnceExecuteOnce(&g_pipeThreadsOnce, initThreadsLock, NULL, NULL);
        EnterCriticalSection(&g_pipeStartStopLock);
    }
    ~StartStopTurn() { LeaveCriticalSection(&g_pipeStartStopLock); }
};

static void threadsLock(void)
{
    InitOnceExecuteOnce(&g_pipeThreadsOnce, initThreadsLock, NULL, NULL);
    EnterCriticalSection(&g_pipeThreadsLock);
}

static void threadsUnlock(void) { LeaveCriticalSection(&g_pipeThreadsLock); }

// Keeps a new connection thread for the stop and lets go of the handles
// of connections that already ended.
static void rememberConnectionThread(HANDLE thread)
{
    threadsLock();
    for (size_t i = 0; i < g_pipeConnectionThreads.size();) {
        if (WaitForSingleObject(g_pipeConnectionThreads[i], 0) == WAIT_OBJECT_0) {
            CloseHandle(g_pipeConnectionThreads[i]);
            g_pipeConnectionThreads.erase(g_pipeConnectionThreads.begin() + i);
        } else {
            i++;
        }
    }
    g_pipeConnectionThreads.push_back(thread);
    threadsUnlock();
}

// What the server answers itself. True when the record is done and must
// not be routed.
static bool answerOwnRecord(Orvex *record)
{
    if (record->ctCmd == ctSetValue && record->dwCmdAlt == gsProcessText) {
        strStripEnd((char *)record + ORVEX_TEXT_OFFSET, 260);
        return false;
    }
    if (record->dwCmdAlt != gsPipeService)
        return false;
    if (record->ctCmd == ctGetValue) {
        record->dwPosition = 1;
    } else if (record->ctCmd == ctSetValue) {
        if (record->dwPosition == 0) {
            qelPipeServerStop();
            qelStopService();
        } else {
            qelStartService();
            // Arriving through a running server it finds the server up; one
            // that raced with a stop must not start it again behind it.
            if (g_pipeConnectionsRun)
                qelPipeServerStart();
        }
    }
    return true;
}

static void routeRecord(Orvex *record)
{
    uint32_t channel = (uint32_t)record->dwChannel;
    if (channel < qelChannelSlots && g_pipeServerChannels[channel].count)
        qelCmdSubSystem(g_pipeServerChannels[channel].handle, record);
    else if (channel == qelChannelSync && SYNC_ENTRY.count)
        qelCmdSubSystem(SYNC_ENTRY.handle, record);
    else
        record->dwPosition = -1;
}

static DWORD WINAPI PipeConnectionThread(void *argument)
{
    HANDLE pipe = (HANDLE)argument;
    DWORD capacity = QEL_PIPE_BUFFER;
    char *buffer = (char *)calloc(1, capacity);
    Orvex *record = (Orvex *)buffer;

    bool clientGone = false;
    while (buffer && g_pipeConnectionsRun) {
        koOSEnterCriticalSection(&g_pipeServerLock);
        SetLastError(0);
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, NULL, 0, NULL, &waiting, NULL)) {
            DWORD error = GetLastError();
            ErrOut("qelPipeServer:ReadError(0x%08lX) ", (unsigned long)error);
            ErrOut("Channel %d, cmd %d cmdalt %d", (int)record->dwChannel, (int)record->ctCmd,
                   (int)record->dwCmdAlt);
            koOSLeaveCriticalSection(&g_pipeServerLock);
            if (error == ERROR_BROKEN_PIPE) {
                clientGone = true;
                break;
            }
            Sleep(1);
            continue;
        }
        if (waiting == 0) {
            koOSLeaveCriticalSection(&g_pipeServerLock);
            Sleep(5);
            continue;
        }
        if (waiting > capacity) {
            char *bigger = (char *)calloc(1, waiting);
            if (!bigger) {
                koOSLeaveCriticalSection(&g_pipeServerLock);
                break;
            }
            free(buffer);
            buffer = bigger;
            record = (Orvex *)buffer;
            capacity = waiting;
        }
        DWORD got = 0;
        BOOL read = ReadFile(pipe, buffer, waiting, &got, NULL);
        DWORD readError = read ? 0 : GetLastError();
        koOSLeaveCriticalSection(&g_pipeServerLock);

        // Only a message that carries its own size, and claims at least as
        // much, is a request; anything shorter is dropped unanswered rather
        // than answered with whatever the buffer held before.
        if (!read || got == 0) {
            ErrOut("qelPipeServer:ReadError(0x%08lX) ", (unsigned long)readError);
            continue;
        }
        if (got < QEL_PIPE_MIN_MESSAGE)
            continue;
        uint32_t size = record->dwSize;
        if (size > got)
            size = got;
        if (size > ORVEX_SIZE)
            size = ORVEX_SIZE;
        if (size < QEL_PIPE_MIN_MESSAGE)
            continue;
        if (size < ORVEX_SIZE)
            memset(buffer + size, 0, ORVEX_SIZE - size);
        record->dwSize = size;

        if (!answerOwnRecord(record))
            routeRecord(record);

        koOSEnterCriticalSection(&g_pipeServerLock);
        DWORD put = 0;
        BOOL written = WriteFile(pipe, buffer, size, &put, NULL);
        DWORD writeError = written ? 0 : GetLastError();
        koOSLeaveCriticalSection(&g_pipeServerLock);
        if (!written || put < size) {
            ErrOut("qelPipeServer:WriteError(0x%08lX) ", (unsigned long)writeError);
            if (writeError != 0)
                Sleep(1);
        }
    }

    free(buffer);
    _DbgOut("\nPipe disconnected.  Exiting");
    fflush(stdout);
    // Ended by a stop, the client may not have read its last reply yet:
    // disconnecting would drop it and flushing would wait for a client
    // that may never read. Closing alone leaves the reply readable.
    if (clientGone)
        DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    _DbgOut("\nThread Closed");
    return 0;
}

static DWORD WINAPI PipeServerThread(void *argument)
{
    volatile LONG *run = (volatile LONG *)argument;
    while (*run) {
        HANDLE pipe = CreateNamedPipeA(kPipeName, PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT |
                                           PIPE_REJECT_REMOTE_CLIENTS,
                                       PIPE_UNLIMITED_INSTANCES, QEL_PIPE_BUFFER, QEL_PIPE_BUFFER, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE) {
            ErrOut("qelPipeServer:CreatePipe Failed (0x%lX)", (unsigned long)GetLastError());
            break;
        }
        ErrOut("Create named pipe %s %d", kPipeName, (int)(intptr_t)pipe);

        BOOL connected = ConnectNamedPipe(pipe, NULL) ? TRUE : (GetLastError() == ERROR_PIPE_CONNECTED);
        if (!*run) {
            // Woken by the stop: this connection is the stop's own.
            DisconnectNamedPipe(pipe);
            CloseHandle(pipe);
            break;
        }
        if (!connected) {
            CloseHandle(pipe);
            continue;
        }
        HANDLE thread = koOSCreateThread(NULL, 0, PipeConnectionThread, pipe, 0, NULL, "QELPipeClient");
        if (!thread) {
            ErrOut("qelPipeServer:CreatePipe Failed (0x%lX)", (unsigned long)GetLastError());
            DisconnectNamedPipe(pipe);
            CloseHandle(pipe);
            continue;
        }
        rememberConnectionThread(thread);
    }
    return 0;
}

int32_t qelPipeServerStart(void)
{
    StartStopTurn turn;
    if (g_pipeServerStarted)
        return 1;
    koOSInitializeCriticalSection(&g_pipeServerLock);
    memset(g_pipeServerChannels, 0, sizeof(g_pipeServerChannels));
    g_pipeListenerRun = 1;
    g_pipeConnectionsRun = 1;

    qelStart();

    static const int32_t ranges[3][2] = {{0, 63}, {64, 127}, {128, 255}};
    for (const auto &range : ranges) {
        for (int32_t c = range[0]; c <= range[1]; c++) {
            int64_t handle = qelOpenSubSystem(c);
            g_pipeServerChannels[c].handle = handle;
            if ((uint32_t)handle & 0x80000000u)
                break;
            g_pipeServerChannels[c].count = 1;
        }
    }
    int64_t sync = qelOpenSubSystem(qelChannelSync);
    SYNC_ENTRY.handle = sync;
    if (!((uint32_t)sync & 0x80000000u))
        SYNC_ENTRY.count = 1;

    uint32_t id = 0;
    HANDLE thread = koOSCreateThread(NULL, 0, PipeServerThread, (void *)&g_pipeListenerRun, 0, &id,
                                     "qelPipeServer");
    if (!thread) {
        ErrOut("qelPipeServer:CreatePipe Failed (0x%lX)", (unsigned long)GetLastError());
        return 0;
    }
    g_pipeListenerThread = thread;
    g_pipeListenerThreadId = id;
    g_pipeServerStarted = 1;
    return 1;
}

// The listener waits inside ConnectNamedPipe; connecting to our own pipe
// wakes it so it can close its instance and end. A thread terminated
// there would leave an instance that no client could ever be served by.
static bool stopListener(void)
{
    DWORD start = GetTickCount();
    while (WaitForSingleObject(g_pipeListenerThread, 0) == WAIT_TIMEOUT) {
        if (GetTickCount() - start > PIPE_JOIN_LIMIT_MS)
            return false;
        HANDLE wake = CreateFileA(kPipeName, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (WaitForSingleObject(g_pipeListenerThread, wake != INVALID_HANDLE_VALUE ? 200 : 10) ==
            WAIT_OBJECT_0) {
            if (wake != INVALID_HANDLE_VALUE)
                CloseHandle(wake);
            break;
        }
        if (wake != INVALID_HANDLE_VALUE)
            CloseHandle(wake);
    }
    return true;
}

// Waits for the connection threads, so none is left inside a module's Cmd
// once the channels close. The thread that asked for the stop is one of
// them when the stop came through the pipe: it ends after its reply.
static void joinConnectionThreads(void)
{
    threadsLock();
    std::vector<HANDLE> threads;
    threads.swap(g_pipeConnectionThreads);
    threadsUnlock();
    DWORD self = GetCurrentThreadId();
    for (HANDLE thread : threads) {
        if (GetThreadId(thread) != self && WaitForSingleObject(thread, PIPE_JOIN_LIMIT_MS) == WAIT_TIMEOUT)
            ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, "CAUTION(qelPipeServer): %s\n",
                      "Connection thread did not end (QELPipeClient)");
        CloseHandle(thread);
    }
}

extern "C" void qelPipeServerStop(void)
{
    StartStopTurn turn;
    g_pipeConnectionsRun = 0;

    if (g_pipeListenerThread) {
        g_pipeListenerRun = 0;
        if (!stopListener()) {
            ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, "CAUTION(qelPipeServer): %s\n",
                      "Unable to close thread, terminating (QELPipeServer)");
            koOSTerminateThread(g_pipeListenerThread, 0, "QELPipeServer");
        }
        koOSCloseThread(g_pipeListenerThread, "QELPipeServer");
        g_pipeListenerThread = NULL;
        g_pipeListenerThreadId = 0;
    }
    joinConnectionThreads();

    for (int c = 0; c < qelChannelSlots; c++) {
        if (g_pipeServerChannels[c].count) {
            qelCloseSubSystem((int32_t)g_pipeServerChannels[c].handle);
            g_pipeServerChannels[c].count = 0;
        }
    }
    if (SYNC_ENTRY.count) {
        qelCloseSubSystem((int32_t)SYNC_ENTRY.handle);
        SYNC_ENTRY.count = 0;
    }
    g_pipeServerStarted = 0;
}
