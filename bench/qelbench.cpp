// Speed of the concentrator's paths, each beside the bare cost it rests on:
// the pipe round trip against a plain named-pipe echo of the same record,
// qelCmd in process against a direct call of the module's Cmd, and a
// cached status getter against a trivial export.
//
//   qelbench.exe [--batches N]   this process serves (service mode) and
//                                starts itself again as a pipe client
//   qelbench.exe --client N      the client half (started by the above)
#include "qel.h"
#include "qelapi.h"
#include "scoped.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <functional>
#include <vector>

// Times pairs of operations and prints each pair's median cost and their ratio. The process
// started by hand becomes the pipe server and measures the two in-process pairs, then starts a
// second copy of itself, because the round trip needs a caller outside the serving process. That
// copy compares the served pipe with an echo thread living in the first process, so the service
// and the thread must both be up before it starts. Both halves time through measurePair, and the
// copy's exit code becomes the result of the run.
static const char kEchoPipe[] = "\\\\.\\pipe\\qelBenchEcho";

typedef int32_t (*ModuleCmd)(int64_t handle, Orvex *record);

static double nowUs()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    // Ticks to microseconds: at 10,000,000 ticks a second, 25 ticks are 25 * 1e6 / 1e7 = 2.5 us.
    return (double)t.QuadPart * 1e6 / (double)frequency.QuadPart;
}

// Runs the two operations in alternating batches (so drift hits both
// alike) and answers the median batch's microseconds per call of each.
static void measurePair(int batches, int perBatch, const std::function<void()> &a,
                        const std::function<void()> &b, double *usA, double *usB)
{
    std::vector<double> ta, tb;
    // Untimed warm-up, so first-call costs stay out of the batches: 201 calls of each for 2000 per
    // batch, 11 for 100, and at least one for any size.
    for (int i = 0; i < perBatch / 10 + 1; i++) {
        a();
        b();
    }
    for (int round = 0; round < batches; round++) {
        double t0 = nowUs();
        for (int i = 0; i < perBatch; i++)
            a();
        double t1 = nowUs();
        for (int i = 0; i < perBatch; i++)
            b();
        double t2 = nowUs();
        ta.push_back((t1 - t0) / perBatch);
        tb.push_back((t2 - t1) / perBatch);
    }
    // Sorted so that the middle element is the median: index 7 of 15 batches, the upper of the two
    // middle ones for an even count. There must be at least one batch, or there is no element to
    // take.
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    *usA = ta[ta.size() / 2];
    *usB = tb[tb.size() / 2];
}

static void printPair(const char *title, const char *nameA, double usA, const char *nameB, double usB)
{
    printf("%s\n", title);
    printf("  %-40s %10.3f us\n", nameA, usA);
    printf("  %-40s %10.3f us\n", nameB, usB);
    // Above 1 the first operation is the slower: 12 us against 8 us prints 1.50. A zero second
    // time prints 0 instead of dividing by it.
    printf("  %-40s %10.2f x\n", "ratio", usB > 0 ? usA / usB : 0.0);
    fflush(stdout);
}

static Orvex stateRecord()
{
    Orvex r;
    InitCmdRecord(&r, ctGetState);
    r.dwChannel = 0;
    return r;
}

// ---- client half -------------------------------------------------------

static int runClient(int batches)
{
    // An in-process connection counts as a failure too, since its calls would not cross the pipe.
    if (qelInit() != 0 || qelIsInProcess()) {
        printf("client: no pipe server found\n");
        return 1;
    }
    int64_t channel = qelOpen(0);
    UniqueFile echo(CreateFileA(kEchoPipe, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL));
    // The client end of a message pipe opens in byte-read mode, and TransactNamedPipe needs
    // message-read mode.
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (channel != 0 || !echo || !SetNamedPipeHandleState(echo.get(), &mode, NULL, NULL)) {
        printf("client: open %lld, echo pipe %s\n", (long long)channel, echo ? "there" : "missing");
        return 1;
    }
    const Orvex request = stateRecord();
    int failures = 0;
    double pipeUs = 0, echoUs = 0;
    measurePair(
        batches, 100,
        [&] {
            // The reply lands in the record that was sent, so each call works on a copy and the
            // request stays the same for the next one.
            Orvex r = request;
            if (qelCmd(channel, &r) != 0 || r.dwPosition == -1)
                failures++;
        },
        [&] {
            Orvex r = request, back;
            DWORD got = 0;
            if (!TransactNamedPipe(echo.get(), &r, sizeof(r), &back, sizeof(back), &got, NULL) || got != sizeof(r))
                failures++;
        },
        &pipeUs, &echoUs);
    printPair("Pipe round trip, one GetState record of 1116 bytes, from another process:",
              "qelCmd through the concentrator's pipe", pipeUs, "bare named-pipe echo (TransactNamedPipe)", echoUs);
    // Closing this end makes the echo thread's ReadFile fail, which ends its loop and lets
    // runServer's wait for it return.
    echo.reset();
    qelClose(channel);
    qelQuit();
    if (failures)
        printf("client: %d exchanges failed\n", failures);
    return failures ? 1 : 0;
}

// ---- server half -------------------------------------------------------

// The plain echo the pipe is measured against: blocking reads and writes
// of one message at a time, nothing else.
static DWORD WINAPI echoServer(void *)
{
    UniqueFile pipe(CreateNamedPipeA(kEchoPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                     1, 2 * ORVEX_SIZE, 2 * ORVEX_SIZE, 0, NULL));
    if (!pipe)
        return 1;
    // A client that connects between the creation and this call makes it return zero with
    // ERROR_PIPE_CONNECTED, which is a good connection as well.
    if (ConnectNamedPipe(pipe.get(), NULL) || GetLastError() == ERROR_PIPE_CONNECTED) {
        char buffer[2 * ORVEX_SIZE];
        DWORD got = 0, put = 0;
        while (ReadFile(pipe.get(), buffer, sizeof(buffer), &got, NULL) &&
               WriteFile(pipe.get(), buffer, got, &put, NULL)) {
        }
    }
    return 0;
}

static int runClientProcess(int batches)
{
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    char line[MAX_PATH + 64];
    snprintf(line, sizeof(line), "\"%s\" --client %d", self, batches);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
        printf("cannot start the client (%lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    UniqueHandle process(pi.hProcess), thread(pi.hThread);
    // Stays 1 when the client runs past the five minutes and is terminated, so a hang is reported
    // as a failure.
    DWORD rc = 1;
    if (WaitForSingleObject(process.get(), 300000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.get(), &rc);
    else
        TerminateProcess(process.get(), 1);
    return (int)rc;
}

static int runServer(int batches)
{
    // Only "file not found" proves that no such pipe exists; a busy one fails with a different
    // error and still means a server is running.
    if (WaitNamedPipeA(QEL_PIPE_NAME, 1) || GetLastError() != ERROR_FILE_NOT_FOUND) {
        printf("a concentrator already serves the pipe: stop it first\n");
        return 1;
    }
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    typedef const char *(*WineVersion)(void);
    // Wine's ntdll exports this function and that of Windows does not, so a null pointer tells the
    // two apart.
    WineVersion wine = ntdll ? (WineVersion)(void *)GetProcAddress(ntdll, "wine_get_version") : NULL;
    printf("qelbench under %s %s, %d batches each, median batch\n\n", wine ? "Wine" : "Windows", wine ? wine() : "",
           batches);

    if (__qelInitService() != 0) {
        printf("__qelInitService failed\n");
        qelQuit();
        return 1;
    }
    int rc = 0;
    // GetModuleHandleA finds only libraries already loaded, so this has to follow the service
    // start.
    ModuleCmd moduleCmd = (ModuleCmd)(void *)GetProcAddress(GetModuleHandleA("qelint.dll"), "intCmd");
    if (!moduleCmd) {
        printf("qelint.dll's intCmd not found\n");
        rc = 1;
    } else {
        const Orvex request = stateRecord();
        double cmdUs = 0, moduleUs = 0;
        measurePair(
            batches, 2000,
            [&] {
                Orvex r = request;
                qelCmd(0, &r);
            },
            [&] {
                Orvex r = request;
                moduleCmd(0, &r);
            },
            &cmdUs, &moduleUs);
        printPair("In process, the same GetState record on channel 0:", "qelCmd", cmdUs,
                  "the module's Cmd called directly", moduleUs);

        double getterUs = 0, trivialUs = 0;
        qelGetPosition(0); // builds the channel table
        measurePair(
            batches, 2000, [] { qelGetPosition(0); }, [] { qelIsInProcess(); }, &getterUs, &trivialUs);
        printPair("Status getter, in process:", "qelGetPosition (cached, 33 ms interval)", getterUs,
                  "qelIsInProcess (trivial export)", trivialUs);

        UniqueHandle echo(CreateThread(NULL, 0, echoServer, NULL, 0, NULL));
        // Gives the thread time to create its pipe, which the client tries to open just once.
        Sleep(50);
        rc = runClientProcess(batches);
        // Bounded, because the thread still sits in ConnectNamedPipe if the client never reached
        // the echo pipe.
        WaitForSingleObject(echo.get(), 2000);
    }
    __qelQuitService();
    qelQuit();
    return rc;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--client") == 0)
        return runClient(atoi(argv[2]));
    int batches = 15;
    if (argc >= 3 && strcmp(argv[1], "--batches") == 0)
        batches = atoi(argv[2]);
    // Also catches text that is not a number, for which atoi gives 0.
    if (batches < 1)
        batches = 1;
    return runServer(batches);
}
