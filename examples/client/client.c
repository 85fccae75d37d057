/*
 * client.c - a small client of qel.dll in plain C.
 *
 * Lists the channels, plays a clip on channel 0 for a moment, stops it and
 * quits. The same program runs the channel modules itself, or, when a
 * concentrator already serves the pipe (the hosting service, or a host
 * started with "qelhost --serve"), drives that one's channels as a pipe
 * client: nothing in it changes between the two.
 *
 * Build (from the repository root, after a build of the project):
 *   x86_64-w64-mingw32-gcc-posix -Icore -Iapi -Imetabase examples/client/client.c
 *       build/lib/libqel.dll.a -o build/bin/qelclient.exe
 * Run beside qel.dll and its DLLs:
 *   tests/wine-run.sh build/bin/qelclient.exe [clip]
 * The exit code is 0 when every step answered as expected.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "qel.h"
#include "qelapi.h"
#include "qelmeta.h" /* the metabase's exports; not used here */

static const char *typeName(int32_t type)
{
    switch (type) {
    case qelChannelTypeInternal: return "internal";
    case qelChannelTypeExternal: return "external";
    case qelChannelTypeNetwork: return "network";
    case qelChannelTypeSync: return "sync";
    default: return "?";
    }
}

/* A getter's answer for a channel that is not in the table looks like a
 * real one (state 5 is also Eject, a value of 0 is a value), so ask the
 * table first. */
static int inTable(int32_t channel)
{
    return qelChannelToHandle(channel) != -1;
}

/* qelGetState refreshes the cached status when it is stale; the state text
 * never does, so it comes second. */
static void printStatus(int32_t channel)
{
    char state[qelStateTextSize] = "";
    char clip[qelClipNameSize] = "";
    int32_t code = qelGetState(channel);
    qelGetCurState(channel, state);
    qelGetClipName(channel, clip);
    printf("channel %ld: %s (state %ld) at frame %ld, clip \"%s\"\n", (long)channel, state, (long)code,
           (long)qelGetPosition(channel), clip);
}

int main(int argc, char **argv)
{
    const char *clip = argc > 1 ? argv[1] : "CLIP0002";
    const int32_t channel = 0;
    int failed = 0;
    int32_t count, i, rc;

    /* The first request opens every channel (qelInit and qelStart run
     * inside it) and makes the library's folder the current folder. */
    count = qelGetMaxChannels();
    if (count <= 0) {
        printf("no channels opened\n");
        qelQuit();
        return 1;
    }
    printf("%ld channels, %s\n", (long)count, qelIsInProcess() ? "in process" : "as a pipe client");
    for (i = 0; i < count; i++) {
        char name[qelChannelNameSize] = "";
        qelGetChannelName(i, name);
        printf("  %ld %-8s %s\n", (long)i, typeName(qelGetChannelType(i)), name);
    }
    if (!inTable(99))
        printf("channel 99: not in the table\n");

    if (!inTable(channel)) {
        printf("channel %ld: not in the table\n", (long)channel);
        qelQuit();
        return 1;
    }
    rc = qelLoadClip(channel, clip, 0);
    printf("load %s: %ld\n", clip, (long)rc);
    failed |= rc != 0;
    rc = qelPlay(channel);
    printf("play: %ld\n", (long)rc);
    failed |= rc != 0;
    Sleep(500);
    printStatus(channel);
    failed |= qelGetState(channel) != ctPlay;
    rc = qelStop(channel);
    printf("stop: %ld\n", (long)rc);
    failed |= rc != 0;
    failed |= qelWaitForState(channel, ctStop, -1) != 0;
    printStatus(channel);

    /* At the end: closes the modules, or only the pipe of a pipe client. */
    printf("qelQuit: %ld\n", (long)qelQuit());
    return failed ? 1 : 0;
}
