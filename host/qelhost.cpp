// The main job: a host that loads qel.dll, drives channel 0 of the
// simulated recorder with a few transport records and prints the states it
// reads back.
#include "qel.h"
#include "session.h"
#include "scoped.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

static void printVersion()
{
    HMODULE lib = GetModuleHandleA("qel.dll");
    char path[MAX_PATH];
    GetModuleFileNameA(lib, path, MAX_PATH);
    DWORD dummy = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &dummy);
    if (size == 0) {
        printf("qel.dll: no version information\n");
        return;
    }
    char *data = new char[size];
    VS_FIXEDFILEINFO *info = nullptr;
    UINT len = 0;
    if (GetFileVersionInfoA(path, 0, size, data) && VerQueryValueA(data, "\\", (void **)&info, &len) && info)
        printf("qel.dll version %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(info->dwFileVersionMS),
               (unsigned long)LOWORD(info->dwFileVersionMS), (unsigned long)HIWORD(info->dwFileVersionLS),
               (unsigned long)LOWORD(info->dwFileVersionLS));
    delete[] data;
}

// The state in the channel interface's words (qelGetCurState): a play at a
// known speed has its own name, any other speed reads as a percentage of
// normal play.
static void stateText(const Orvex &r, char *text, size_t size)
{
    static const char *const names[] = {"Stop", "Pause", "Play", "Record", "RecordStop", "Eject",
                                        "Transfer", "Insert", "Blank", "Delete", "Trim", "ChanSelect",
                                        "GetState", "SetState", "GetValue", "SetValue", "ValueSupport",
                                        "Error", "Terminate", "Abort"};
    if (r.ctCmd == ctPlay && (r.cfFlags & cfSpeed)) {
        switch (r.lSpeed) {
        case qelSpeedPlay: snprintf(text, size, "Play"); return;
        case -qelSpeedPlay: snprintf(text, size, "Rev Play"); return;
        case qelSpeedMax: snprintf(text, size, "FastForward"); return;
        case -qelSpeedMax: snprintf(text, size, "FastRewind"); return;
        default: snprintf(text, size, "Shuttle %d%%", (int)((double)r.lSpeed * 100.0 / qelSpeedPlay)); return;
        }
    }
    snprintf(text, size, "%s", r.ctCmd < sizeof(names) / sizeof(names[0]) ? names[r.ctCmd] : "Unknown");
}

// The clip id without its padding: no clip prints as "".
static void clipText(const Orvex &r, char *text, size_t size)
{
    snprintf(text, size, "%.8s", r.arbID);
    for (size_t n = strlen(text); n > 0 && text[n - 1] == ' '; n--)
        text[n - 1] = 0;
}

static void printState(int64_t channel)
{
    Orvex r;
    InitCmdRecord(&r, ctGetState);
    int32_t rc = qelCmd(channel, &r);
    char state[16], clip[ORVEX_ID_LEN];
    stateText(r, state, sizeof(state));
    clipText(r, clip, sizeof(clip));
    printf("  state %-12s position %-6ld in %-5ld out %-5ld clip \"%s\" at %lu ms (rc %ld)\n", state,
           (long)r.dwPosition, (long)r.dwStart, (long)r.dwEnd, clip, (unsigned long)r.dwCmdAlt, (long)rc);
}

static void send(int64_t channel, const char *what, uint32_t command, uint32_t flags, int32_t position, int32_t speed)
{
    Orvex r;
    InitCmdRecord(&r, command);
    r.cfFlags = flags;
    r.dwPosition = position;
    r.lSpeed = speed;
    int32_t rc = qelCmd(channel, &r);
    printf("%s: rc %ld\n", what, (long)rc);
}

// Initialise, start, open the internal channels, drive channel 0, quit.
static int runSession()
{
    printf("qelInit: %ld\n", (long)qelInit());
    printf("qelStart: %ld\n", (long)qelStart());
    int64_t channel0 = -1;
    for (int32_t n = 0; n < 64; n++) {
        int64_t h = qelOpen(n);
        if (h < 0)
            break;
        if (n == 0)
            channel0 = h;
        printf("qelOpen(%ld): %lld\n", (long)n, (long long)h);
    }
    if (channel0 < 0) {
        printf("channel 0 did not open\n");
        qelQuit();
        return 1;
    }
    printState(channel0);
    send(channel0, "Pause at 100", ctPause, cfPosition, 100, qelSpeedNotSet);
    printState(channel0);
    send(channel0, "Play", ctPlay, 0, -1, qelSpeedNotSet);
    Sleep(500);
    printState(channel0);
    send(channel0, "Play at twice the speed", ctPlay, cfSpeed, -1, 2 * qelSpeedPlay);
    Sleep(500);
    printState(channel0);
    send(channel0, "Stop", ctStop, 0, -1, qelSpeedNotSet);
    printState(channel0);
    send(channel0, "Record", ctRecord, 0, -1, qelSpeedNotSet);
    Sleep(300);
    printState(channel0);
    send(channel0, "Eject", ctEject, 0, -1, qelSpeedNotSet);
    printState(channel0);
    printf("qelQuit: %ld\n", (long)qelQuit());
    return 0;
}

// Two-process mode, server side: this process runs the modules in service
// mode and serves them through the pipe until Enter is pressed or the
// named event is set.
static int runServer(const char *stopEvent)
{
    int32_t rc = __qelInitService();
    printf("__qelInitService: %ld\n", (long)rc);
    if (rc != 0) {
        qelQuit();
        return 1;
    }
    if (stopEvent) {
        UniqueHandle stop(CreateEventA(NULL, TRUE, FALSE, stopEvent));
        printf("serving until event %s is set\n", stopEvent);
        fflush(stdout);
        WaitForSingleObject(stop.get(), INFINITE);
        stop.reset();
    } else {
        printf("serving; press Enter to stop\n");
        fflush(stdout);
        getchar();
    }
    printf("__qelQuitService: %ld\n", (long)__qelQuitService());
    printf("qelQuit: %ld\n", (long)qelQuit());
    return 0;
}

// Two-process mode, client side: the same session, through the pipe.
static int runClient(bool records)
{
    int rc = records ? runSession() : runApiSession();
    if (qelIsInProcess()) {
        printf("no pipe server found: the session ran in process\n");
        return 2;
    }
    printf("the session ran as a pipe client\n");
    return rc;
}

static int usage()
{
    fprintf(stderr, "usage: qelhost.exe [records] | --serve [EVENT] | --client [records]\n");
    return 2;
}

// Without arguments a session through the channel interface; "records"
// walks raw records over qelCmd; "--serve [EVENT]" and "--client [records]"
// are the two processes of the shared mode. Anything else is refused before
// the library is touched.
int main(int argc, char **argv)
{
    bool serve = argc >= 2 && strcmp(argv[1], "--serve") == 0;
    bool client = argc >= 2 && strcmp(argv[1], "--client") == 0;
    int first = serve || client ? 2 : 1;
    if (argc > first + 1)
        return usage();
    const char *extra = argc == first + 1 ? argv[first] : NULL;
    if (extra && (serve ? extra[0] == '-' : strcmp(extra, "records") != 0))
        return usage();
    bool records = !serve && extra;

    printVersion();
    if (serve)
        return runServer(extra);
    if (client)
        return runClient(records);
    if (records)
        return runSession();
    return runApiSession();
}
