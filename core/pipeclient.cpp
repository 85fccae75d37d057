// The pipe client: a process that found a running concentrator sends each
// record through the server's pipe and copies the reply back into the
// caller's record. Nothing is loaded here; the open counts only decide
// which channels this process may talk to.
#include "core.h"
#include "pipe.h"
#include "koutil.h"
#include <windows.h>
#include <string.h>

static HANDLE g_pipeHandle = INVALID_HANDLE_VALUE;
static CRITICAL_SECTION g_pipeClientLock;
static INIT_ONCE g_pipeClientOnce = INIT_ONCE_STATIC_INIT;

// One count per core channel 0-255, and the sync channel's last.
static uint32_t g_pipeOpenCounts[qelChannelSlots + 1];
#define SYNC_COUNT g_pipeOpenCounts[qelChannelSlots]

static const char kPipeName[] = QEL_PIPE_NAME;

// How long in all a client waits for a start-pending hosting service.
#define SERVICE_START_LIMIT_MS 30000

// While the hosting service is still coming up its pipe may not exist yet:
// wait for it to leave the start-pending state, napping as its wait hints
// say. A service stuck there must not hang the caller: after the limit the
// client goes on as if no service were there.
static void waitForHostingService(void)
{
    UniqueService manager(OpenSCManagerA(NULL, NULL, GENERIC_READ | SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager)
        return;
    UniqueService service(OpenServiceA(manager.get(), "KorvaneDDR", SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP));
    if (service) {
        SERVICE_STATUS status;
        DWORD start = GetTickCount();
        while (QueryServiceStatus(service.get(), &status) && status.dwCurrentState == SERVICE_START_PENDING) {
            DWORD spent = GetTickCount() - start;
            if (spent >= SERVICE_START_LIMIT_MS) {
                ErrOut("qelPipeClient:Service still start pending after %lu ms", (unsigned long)spent);
                break;
            }
            DWORD nap = status.dwWaitHint ? status.dwWaitHint : 1000;
            Sleep(nap < SERVICE_START_LIMIT_MS - spent ? nap : SERVICE_START_LIMIT_MS - spent);
        }
    }
}

static BOOL CALLBACK initClientLock(PINIT_ONCE, PVOID, PVOID *)
{
    koOSInitializeCriticalSection(&g_pipeClientLock);
    memset(g_pipeOpenCounts, 0, qelChannelSlots * sizeof(g_pipeOpenCounts[0]));
    return TRUE;
}

// The client's lock, made once: the first connect and the first exchanges
// of several threads may come at once.
static CRITICAL_SECTION *clientLock(void)
{
    InitOnceExecuteOnce(&g_pipeClientOnce, initClientLock, NULL, NULL);
    return &g_pipeClientLock;
}

extern "C" int32_t qelPipeClientConnect(void)
{
    clientLock();
    if (g_pipeHandle != INVALID_HANDLE_VALUE)
        return 1;

    waitForHostingService();

    UniqueFile pipe;
    for (;;) {
        pipe.reset(CreateFileA(kPipeName, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL));
        if (pipe)
            break;
        DWORD error = GetLastError();
        if (error != ERROR_PIPE_BUSY) {
            ErrOut("qelPipeClient:Could not open pipe (0x%08lX) ", (unsigned long)error);
            return 0;
        }
        if (!WaitNamedPipeA(kPipeName, 20000)) {
            ErrOut("qelPipeClient:Pipe Time Out");
            return 0;
        }
    }
    ErrOut("Found named pipe %s %d", kPipeName, (int)(intptr_t)pipe.get());

    DWORD mode = PIPE_READMODE_MESSAGE;
    BOOL set = SetNamedPipeHandleState(pipe.get(), &mode, NULL, NULL);
    ErrOut("Set named pipe %s %d", kPipeName, (int)mode);
    if (!set)
        return 0;
    // kept until qelPipeClientQuit
    g_pipeHandle = pipe.release();
    return 1;
}

extern "C" int64_t qelPipeClientOpen(int32_t channel)
{
    if (!qelPipeClientConnect())
        return -1;
    uint32_t c = (uint32_t)channel;
    if (c == qelChannelSync) {
        SYNC_COUNT++;
        return qelChannelSync;
    }
    if (c >= qelChannelSlots)
        return 0;
    if (g_pipeOpenCounts[c] > 0) {
        g_pipeOpenCounts[c]++;
        return c;
    }

    // Two GetState probes: a channel the server does not serve answers -1
    // in dwPosition. A failed exchange fails the open too: after the first
    // reply the record no longer holds the -1 it was built with, so a
    // second exchange that failed would otherwise pass for an answer.
    Orvex probe;
    InitRequestRecord(&probe, ctGetState);
    probe.dwChannel = (int32_t)c;

    g_pipeOpenCounts[c] = 1;
    for (int round = 0; round < 2; round++) {
        if (qelPipeClientCmd(c, &probe) != 0 || probe.dwPosition == -1) {
            g_pipeOpenCounts[c] = 0;
            return -1;
        }
    }
    return c;
}

// Reads and drops the rest of a reply that did not fit, so the next
// exchange starts at a message boundary. Answers 234 once the message is
// used up, or the error of the read that failed.
static DWORD drainReply(HANDLE pipe)
{
    char scratch[ORVEX_SIZE];
    for (;;) {
        DWORD got = 0;
        if (ReadFile(pipe, scratch, sizeof(scratch), &got, NULL))
            return ERROR_MORE_DATA;
        DWORD error = GetLastError();
        if (error != ERROR_MORE_DATA)
            return error;
    }
}

static int32_t qelPipeClientTransact(uint32_t c, Orvex *record)
{
    if (!record)
        return -1;
    KoCritSecLock lock(clientLock());

    if (record->dwSize == 0)
        record->dwSize = QEL_PIPE_MIN_REQUEST;
    else if (record->dwSize < QEL_PIPE_MIN_REQUEST && (record->cfFlags & cfClipID))
        record->dwSize = QEL_PIPE_MIN_REQUEST;
    if ((uint32_t)record->dwChannel != c)
        record->dwChannel = (int32_t)c;
    record->dwMagic = ORVEX_MAGIC;

    if (c >= qelChannelSlots && c < qelChannelSync)
        return -1;
    // A message longer than the record, or too short to carry its own
    // size, is not a request the server answers: waiting for its reply
    // would never end.
    uint32_t n = record->dwSize;
    if (n > ORVEX_SIZE || n < QEL_PIPE_MIN_MESSAGE)
        return -1;
    if (c < qelChannelSlots && g_pipeOpenCounts[c] == 0)
        return 0;

    char copy[ORVEX_SIZE];
    memcpy(copy, record, n);

    int32_t result;
    DWORD got = 0;
    if (TransactNamedPipe(g_pipeHandle, copy, n, copy, n, &got, NULL)) {
        if (got != n) {
            // "Transmition" as it stands: log readers match this text
            ErrOut("qelPipeClient:Data Transmition Error ");
            result = -1;
        } else {
            result = 0;
        }
    } else {
        DWORD error = GetLastError();
        if (error == ERROR_MORE_DATA)
            error = drainReply(g_pipeHandle);
        if (c < qelChannelSlots) {
            ErrOut("qelPipeClient:Transaction error ch=%ld (0x%08lX) ", (long)c, (unsigned long)error);
            result = -1;
        } else {
            result = (int32_t)error;
        }
    }
    memcpy(record, copy, n);
    return result;
}

extern "C" int32_t qelPipeClientCmd(int64_t channel, Orvex *record)
{
    uint32_t c = (uint32_t)channel;
    if (c < qelChannelSlots) {
        if (g_pipeOpenCounts[c] == 0)
            return 0;
    } else if (c == qelChannelSync) {
        if (SYNC_COUNT == 0)
            return 0;
    }
    return qelPipeClientTransact(c, record);
}

extern "C" int32_t qelPipeClientClose(int64_t channel)
{
    uint32_t c = (uint32_t)channel;
    if (c < qelChannelSlots && g_pipeOpenCounts[c] > 0)
        g_pipeOpenCounts[c]--;
    return 0;
}

bool qelPipeClientConnected(void)
{
    return g_pipeHandle != INVALID_HANDLE_VALUE;
}

extern "C" void qelPipeClientQuit(void)
{
    if (g_pipeHandle == INVALID_HANDLE_VALUE)
        return;
    KoCritSecLock lock(clientLock());
    CloseHandle(g_pipeHandle);
    g_pipeHandle = INVALID_HANDLE_VALUE;
    memset(g_pipeOpenCounts, 0, qelChannelSlots * sizeof(g_pipeOpenCounts[0]));
}
