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
// Set by the stop to end the listener's wait for a client.
static HANDLE g_pipeListenerWake = NULL;

// Connection threads still to be joined by the stop.
static CRITICAL_SECTION g_pipeThreadsLock;
static INIT_ONCE g_pipeThreadsOnce = INIT_ONCE_STATIC_INIT;
static std::vector<UniqueHandle> g_pipeConnectionThreads;

static const char kPipeName[] = QEL_PIPE_NAME;

// How long the stop waits for the listener and for each connection thread.
#define PIPE_JOIN_LIMIT_MS 3000

// Start and stop may come at once from the host and from clients' own
// start and stop records; they take turns.
static CRITICAL_SECTION g_pipeStartStopLock;
// Stops asked and not yet done. A connection's stop that finds another one
// under way leaves it to that one: waiting its turn, it would be joined by
// the very stop it waits for.
static volatile LONG g_pipeStopsUnderWay = 0;
// Set on each connection thread.
static thread_local bool t_onConnection = false;

static BOOL CALLBACK initThreadsLock(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&g_pipeThreadsLock);
    InitializeCriticalSection(&g_pipeStartStopLock);
    g_pipeListenerWake = CreateEventA(NULL, TRUE, FALSE, NULL);
    return TRUE;
}

// The two locks, made on first use.
static CRITICAL_SECTION *startStopLock(void)
{
    InitOnceExecuteOnce(&g_pipeThreadsOnce, initThreadsLock, NULL, NULL);
    return &g_pipeStartStopLock;
}

static CRITICAL_SECTION *threadsLock(void)
{
    InitOnceExecuteOnce(&g_pipeThreadsOnce, initThreadsLock, NULL, NULL);
    return &g_pipeThreadsLock;
}

// Keeps a new connection thread for the stop and lets go of the handles
// of connections that already ended.
static void rememberConnectionThread(UniqueHandle thread)
{
    CritSecLock lock(threadsLock());
    for (size_t i = 0; i < g_pipeConnectionThreads.size();) {
        if (WaitForSingleObject(g_pipeConnectionThreads[i].get(), 0) == WAIT_OBJECT_0)
            g_pipeConnectionThreads.erase(g_pipeConnectionThreads.begin() + i);
        else
            i++;
    }
    g_pipeConnectionThreads.push_back(std::move(thread));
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

static void routeToServedChannel(Orvex *record)
{
    uint32_t channel = (uint32_t)record->dwChannel;
    if (channel < qelChannelSlots && g_pipeServerChannels[channel].count)
        qelCmdSubSystem(g_pipeServerChannels[channel].handle, record);
    else if (channel == qelChannelSync && SYNC_ENTRY.count)
        qelCmdSubSystem(SYNC_ENTRY.handle, record);
    else
        record->dwPosition = -1;
}

// A connection's turn: how long an idle one waits for the next message,
// and how long any wait goes without looking at the run flag. A read or
// write the client holds up is given up after the limit (a write waits
// only once the client left two replies unread).
#define PIPE_TURN_MS 5
#define PIPE_IO_LIMIT_MS 2000

// One client's instance, opened for overlapped I/O so that no wait on the
// client is without a bound, with the one operation it has going at a
// time and its receive buffer.
struct PipeConnection {
    HANDLE pipe;
    UniqueHandle event;
    OVERLAPPED io;
    char *buffer;
    DWORD capacity;

    explicit PipeConnection(HANDLE instance)
        : pipe(instance), event(CreateEventA(NULL, TRUE, FALSE, NULL)), io(), buffer(NULL),
          capacity(QEL_PIPE_BUFFER)
    {
        io.hEvent = event.get();
        if (event)
            buffer = (char *)calloc(1, capacity);
    }
    ~PipeConnection() { free(buffer); }
    PipeConnection(const PipeConnection &) = delete;
    PipeConnection &operator=(const PipeConnection &) = delete;
    Orvex *record() { return (Orvex *)buffer; }
};

// Outcome of an operation just started on the instance (issued is what
// ReadFile or WriteFile answered). It is waited for at most limitMs, in
// turns that end early on a stop; one still going then is
// cancelled. False when it was given up, with *error ERROR_TIMEOUT after
// the limit or ERROR_OPERATION_ABORTED on a stop; else true with its byte
// count and error code (0 on success).
static bool completeIo(PipeConnection &c, BOOL issued, DWORD limitMs, DWORD *bytes, DWORD *error)
{
    *bytes = 0;
    *error = 0;
    if (!issued) {
        DWORD e = GetLastError();
        if (e != ERROR_IO_PENDING && e != ERROR_MORE_DATA) {
            *error = e;
            return true;
        }
        if (e == ERROR_IO_PENDING) {
            DWORD start = GetTickCount();
            for (;;) {
                DWORD spent = GetTickCount() - start;
                DWORD turn = spent >= limitMs ? 0 : limitMs - spent;
                if (WaitForSingleObject(c.io.hEvent, turn < PIPE_TURN_MS ? turn : PIPE_TURN_MS) == WAIT_OBJECT_0)
                    break;
                if (!g_pipeConnectionsRun || GetTickCount() - start >= limitMs) {
                    CancelIoEx(c.pipe, &c.io);
                    DWORD ignored = 0;
                    if (GetOverlappedResult(c.pipe, &c.io, &ignored, TRUE) ||
                        GetLastError() != ERROR_OPERATION_ABORTED)
                        break; // it ended on its own after all
                    *error = g_pipeConnectionsRun ? ERROR_TIMEOUT : ERROR_OPERATION_ABORTED;
                    return false;
                }
            }
        }
    }
    if (!GetOverlappedResult(c.pipe, &c.io, bytes, TRUE))
        *error = GetLastError();
    return true;
}

// An idle turn: waits up to 5 ms for the client's next message without
// the lock. A zero-byte read ends as soon as a message is there (with
// ERROR_MORE_DATA) and leaves it for the look that follows; only an empty
// message is taken by it, which is a read of 0 bytes.
static void awaitMessage(PipeConnection &c)
{
    char none;
    DWORD bytes = 0, error = 0;
    if (!completeIo(c, ReadFile(c.pipe, &none, 0, NULL, &c.io), PIPE_TURN_MS, &bytes, &error))
        return;
    if (error == 0)
        ErrOut("qelPipeServer:ReadError(0x%08lX) ", (unsigned long)error);
    else if (error != ERROR_MORE_DATA)
        Sleep(PIPE_TURN_MS); // the look that follows tells what it was
}

enum LookResult { lookClosed, lookFailed, lookEmpty, lookReading };

// Looks into the pipe and starts reading what waits there, under the
// server lock; *issued is what the read answered.
static LookResult lookAndRead(PipeConnection &c, BOOL *issued)
{
    KoCritSecLock lock(&g_pipeServerLock);
    SetLastError(0);
    DWORD waiting = 0;
    if (!PeekNamedPipe(c.pipe, NULL, 0, NULL, &waiting, NULL)) {
        DWORD error = GetLastError();
        Orvex *last = c.record();
        ErrOut("qelPipeServer:ReadError(0x%08lX) ", (unsigned long)error);
        ErrOut("Channel %d, cmd %d cmdalt %d", (int)last->dwChannel, (int)last->ctCmd, (int)last->dwCmdAlt);
        return error == ERROR_BROKEN_PIPE ? lookClosed : lookFailed;
    }
    if (waiting == 0)
        return lookEmpty;
    if (waiting > c.capacity) {
        char *bigger = (char *)calloc(1, waiting);
        if (!bigger)
            return lookClosed;
        free(c.buffer);
        c.buffer = bigger;
        c.capacity = waiting;
    }
    *issued = ReadFile(c.pipe, c.buffer, waiting, NULL, &c.io);
    return lookReading;
}

// Starts writing the reply under the server lock; the wait for it runs
// without the lock.
static BOOL startWrite(PipeConnection &c, DWORD size)
{
    KoCritSecLock lock(&g_pipeServerLock);
    return WriteFile(c.pipe, c.buffer, size, NULL, &c.io);
}

// The size of the request now in the buffer, or 0 when it is none: only a
// message that carries its own size, and claims at least as much, is a
// request; anything shorter is dropped unanswered rather than answered
// with whatever the buffer held before.
static uint32_t requestSize(PipeConnection &c, DWORD got)
{
    if (got < QEL_PIPE_MIN_MESSAGE)
        return 0;
    Orvex *record = c.record();
    uint32_t size = record->dwSize;
    if (size > got)
        size = got;
    if (size > ORVEX_SIZE)
        size = ORVEX_SIZE;
    if (size < QEL_PIPE_MIN_MESSAGE)
        return 0;
    if (size < ORVEX_SIZE)
        memset(c.buffer + size, 0, ORVEX_SIZE - size);
    record->dwSize = size;
    return size;
}

// A module's exception stops in the router, which answers -1: the client
// still gets its reply and the connection goes on.
static void answerRequest(Orvex *record)
{
    if (!answerOwnRecord(record))
        routeToServedChannel(record);
}

// What a step of a connection leaves it with: a request in the buffer
// (read step), nothing more to do this turn, or its end, with the client
// disconnected (it went away or stopped taking its replies) or left as it
// is (a stop).
enum ConnectionStep { stepRequest, stepGoOn, stepHangUp, stepLeave };

// The read-request step: one turn of looking for the client's next message
// and reading it. stepRequest with its size in *size once a request is in
// the buffer.
static ConnectionStep readRequest(PipeConnection &c, uint32_t *size)
{
    BOOL issued = FALSE;
    LookResult look = lookAndRead(c, &issued);
    if (look == lookClosed)
        return stepHangUp;
    if (look == lookFailed) {
        Sleep(1);
        return stepGoOn;
    }
    if (look == lookEmpty) {
        awaitMessage(c);
        return stepGoOn;
    }
    DWORD got = 0, error = 0;
    if (!completeIo(c, issued, PIPE_IO_LIMIT_MS, &got, &error) || error != 0 || got == 0) {
        ErrOut("qelPipeServer:ReadError(0x%08lX) ", (unsigned long)error);
        return stepGoOn;
    }
    *size = requestSize(c, got);
    return *size ? stepRequest : stepGoOn;
}

// The write-reply step: the answered record goes back, size bytes of it.
// A write given up ends the connection.
static ConnectionStep writeReply(PipeConnection &c, uint32_t size)
{
    DWORD put = 0, error = 0;
    bool done = completeIo(c, startWrite(c, size), PIPE_IO_LIMIT_MS, &put, &error);
    if (done && error == 0 && put >= size)
        return stepGoOn;
    ErrOut("qelPipeServer:WriteError(0x%08lX) ", (unsigned long)error);
    if (!done)
        return error == ERROR_TIMEOUT ? stepHangUp : stepLeave;
    if (error != 0)
        Sleep(1);
    return stepGoOn;
}

// Serves one client until it goes or the server stops. True when the
// client is to be disconnected.
// One look, read, answer and write; stepGoOn when nothing ended the
// connection.
static ConnectionStep serveOne(PipeConnection &c)
{
    uint32_t size = 0;
    ConnectionStep step = readRequest(c, &size);
    if (step == stepRequest) {
        answerRequest(c.record());
        step = writeReply(c, size);
    }
    return step;
}

static bool serveConnection(HANDLE pipe)
{
    PipeConnection c(pipe);
    while (c.buffer && g_pipeConnectionsRun) {
        ConnectionStep step = serveOne(c);
        if (step == stepHangUp)
            return true;
        if (step == stepLeave)
            return false;
    }
    // A request that arrived as the stop came is still answered: its client
    // sent it before it could know (two stops at once, for one).
    if (c.buffer)
        return serveOne(c) == stepHangUp;
    return false;
}

static DWORD WINAPI PipeConnectionThread(void *argument)
{
    t_onConnection = true;
    UniqueFile pipe((HANDLE)argument);
    bool hangUp = serveConnection(pipe.get());

    _DbgOut("\nPipe disconnected.  Exiting");
    fflush(stdout);
    // Ended by a stop, the client may not have read its last reply yet:
    // disconnecting would drop it and flushing would wait for a client
    // that may never read. Closing alone leaves the reply readable.
    if (hangUp)
        DisconnectNamedPipe(pipe.get());
    pipe.reset();
    _DbgOut("\nThread Closed");
    return 0;
}

// Waits for a client on the instance, or for the stop's wake-up. True
// when a client connected.
static bool awaitClient(HANDLE pipe)
{
    UniqueHandle event(CreateEventA(NULL, TRUE, FALSE, NULL));
    if (!event)
        return false;
    OVERLAPPED connect = {};
    connect.hEvent = event.get();
    BOOL connected = ConnectNamedPipe(pipe, &connect);
    DWORD error = connected ? 0 : GetLastError();
    if (!connected && error == ERROR_IO_PENDING) {
        HANDLE events[2] = {connect.hEvent, g_pipeListenerWake};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
            CancelIoEx(pipe, &connect);
        DWORD ignored = 0;
        connected = GetOverlappedResult(pipe, &connect, &ignored, TRUE);
        error = connected ? 0 : GetLastError();
    }
    return connected || error == ERROR_PIPE_CONNECTED;
}

static DWORD WINAPI PipeServerThread(void *argument)
{
    volatile LONG *run = (volatile LONG *)argument;
    while (*run) {
        UniqueFile pipe(CreateNamedPipeA(kPipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT |
                                             PIPE_REJECT_REMOTE_CLIENTS,
                                         PIPE_UNLIMITED_INSTANCES, QEL_PIPE_BUFFER, QEL_PIPE_BUFFER, 0, NULL));
        if (!pipe) {
            ErrOut("qelPipeServer:CreatePipe Failed (0x%lX)", (unsigned long)GetLastError());
            break;
        }
        ErrOut("Create named pipe %s %d", kPipeName, (int)(intptr_t)pipe.get());

        bool connected = awaitClient(pipe.get());
        if (!*run) {
            // a client that came with the stop is not served
            DisconnectNamedPipe(pipe.get());
            break;
        }
        if (!connected)
            continue;
        UniqueHandle thread(koOSCreateThread(NULL, 0, PipeConnectionThread, pipe.get(), 0, NULL, "QELPipeClient"));
        if (!thread) {
            ErrOut("qelPipeServer:CreatePipe Failed (0x%lX)", (unsigned long)GetLastError());
            DisconnectNamedPipe(pipe.get());
            continue;
        }
        pipe.release(); // the connection thread's now
        rememberConnectionThread(std::move(thread));
    }
    return 0;
}

int32_t qelPipeServerStart(void)
{
    CritSecLock turn(startStopLock());
    if (g_pipeServerStarted)
        return 1;
    koOSInitializeCriticalSection(&g_pipeServerLock);
    memset(g_pipeServerChannels, 0, sizeof(g_pipeServerChannels));
    g_pipeListenerRun = 1;
    ResetEvent(g_pipeListenerWake);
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

// The listener waits for a client with its wake-up event beside it: set,
// it closes its instance and ends. A thread terminated there would leave
// an instance that no client could ever be served by.
static bool stopListener(void)
{
    SetEvent(g_pipeListenerWake);
    return WaitForSingleObject(g_pipeListenerThread, PIPE_JOIN_LIMIT_MS) == WAIT_OBJECT_0;
}

// Waits for the connection threads, so none is left inside a module's Cmd
// once the channels close. The thread that asked for the stop is one of
// them when the stop came through the pipe: it ends after its reply.
static void joinConnectionThreads(void)
{
    std::vector<UniqueHandle> threads;
    {
        CritSecLock lock(threadsLock());
        threads.swap(g_pipeConnectionThreads);
    }
    DWORD self = GetCurrentThreadId();
    for (UniqueHandle &thread : threads) {
        if (GetThreadId(thread.get()) != self && WaitForSingleObject(thread.get(), PIPE_JOIN_LIMIT_MS) == WAIT_TIMEOUT)
            ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, "CAUTION(qelPipeServer): %s\n",
                      "Connection thread did not end (QELPipeClient)");
        thread.reset();
    }
}

// Counts a stop as under way for its lifetime.
class StopUnderWay {
public:
    StopUnderWay() : m_first(InterlockedIncrement(&g_pipeStopsUnderWay) == 1) {}
    ~StopUnderWay() { InterlockedDecrement(&g_pipeStopsUnderWay); }
    bool first() const { return m_first; }

private:
    bool m_first;
};

extern "C" void qelPipeServerStop(void)
{
    StopUnderWay stop;
    if (t_onConnection && !stop.first())
        return;
    CritSecLock turn(startStopLock());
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
