// The main job's session through the channel interface: open every
// channel, show the table, play a clip on one channel and record on
// another while polling the cached status, then stop and quit.
#include "session.h"
#include "qelapi.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

// Runs one scripted session from start to quit and prints what each step answered. runApiSession
// first fills in the simulation's environment, then lets its first channel request open the
// library, lists the channels through printTable, and drives channel 0 as player and channel 1 as
// recorder. printStatus is called for both channels in every polling round and again after the
// stops. Return codes of the transport calls are printed and do not end the session; too few
// channels do.
static const char *typeName(int32_t type)
{
    switch (type) {
    case qelChannelTypeInternal: return "internal";
    case qelChannelTypeSync: return "sync";
    case qelChannelTypeNetwork: return "network";
    case qelChannelTypeExternal: return "external";
    default: return "?";
    }
}

static void printTable(int32_t count)
{
    // every kind of row counted, so the kinds add up to the rows
    long kinds[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < count; i++) {
        int32_t type = qelGetChannelType(i);
        // The range check keeps a type code outside 0 to 3 from indexing past the array; such a
        // row is still listed below, with "?" as its type.
        if (type >= 0 && type < 4)
            kinds[type]++;
    }
    printf("channel table: %ld rows (%ld internal, %ld external, %ld network, %ld sync)\n", (long)count,
           kinds[qelChannelTypeInternal], kinds[qelChannelTypeExternal], kinds[qelChannelTypeNetwork],
           kinds[qelChannelTypeSync]);
    printf("  index  handle   type      name\n");
    for (int32_t i = 0; i < count; i++) {
        char name[qelChannelNameSize] = "";
        qelGetChannelName(i, name);
        printf("  %-5ld  0x%-6llX %-9s %s\n", (long)i, (unsigned long long)qelChannelToHandle(i),
               typeName(qelGetChannelType(i)), name);
    }
}

static void printStatus(const char *label, int32_t channel)
{
    char state[qelStateTextSize] = "", tc[qelStateTextSize] = "", clip[qelClipNameSize] = "";
    char file[qelFileNameSize] = "";
    qelGetCurTC(channel, tc);          // refreshes the cache when it is stale
    qelGetCurState(channel, state);
    qelGetClipName(channel, clip);
    qelGetFileName(channel, file);
    printf("  %-8s %-12s position %-6ld tc %-8s clip \"%s\" %s\n", label, state,
           (long)qelGetPosition(channel), tc, clip, file);
}

// The simulated recorder serves internal channels by default; give the
// session an external deck and a network peer too, unless told otherwise.
static void defaultSimulation(void)
{
    char buf[16];
    // The call returns 0 for a variable that is not set. A value too long for buf returns the size
    // it needs, which is not 0, so a long setting is kept as well.
    if (GetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", buf, sizeof(buf)) == 0)
        SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", "2");
    if (GetEnvironmentVariableA("QEL_SIM_CHANNELS_QELNET2", buf, sizeof(buf)) == 0)
        SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELNET2", "1");
}

int runApiSession(void)
{
    // Has to come before the first channel request, because that request opens the channels and
    // the counts must be in the environment by then.
    defaultSimulation();
    int32_t count = qelGetMaxChannels();   // the first request opens every channel
    if (count <= 0) {
        printf("no channels opened\n");
        qelQuit();
        return 1;
    }
    printTable(count);
    // Channels 0 and 1 are used below by fixed number, so both have to be internal ones; the early
    // exit still quits the library that the first request opened.
    if (qelGetMaxInternalChannels() < 2) {
        printf("the session needs two internal channels\n");
        qelQuit();
        return 1;
    }
    const int32_t player = 0, recorder = 1;

    char clip[qelClipNameSize] = "";
    uint32_t in = 0, out = 0;
    char file[qelFileNameSize] = "";
    strcpy(clip, "CLIP0002");
    printf("clip info %s: %ld", clip,
           (long)qelGetClipInfo(player, clip, &in, &out, nullptr, nullptr, nullptr, file));
    // A separate printf, because in, out and file are filled by a call among the first one's
    // arguments. The order in which arguments are evaluated is unspecified, so there in and out
    // could be read before the call had set them.
    printf(" (in %lu out %lu, %s)\n", (unsigned long)in, (unsigned long)out, file);
    printf("storage on channel %ld: %ld of %ld MB free, compression %ld kb/s\n", (long)recorder,
           (long)qelGetFreeStorage(recorder), (long)qelGetTotalStorage(recorder),
           (long)qelGetCompressionRate(recorder));

    printf("load %s on channel %ld: %ld\n", clip, (long)player, (long)qelLoadClip(player, clip, 0));
    printf("play channel %ld: %ld\n", (long)player, (long)qelPlay(player));
    printf("record-stop TAKE0001 on channel %ld: %ld\n", (long)recorder,
           (long)qelRecordStopFileName(recorder, "TAKE0001", "take0001", -1));
    printf("record channel %ld: %ld\n", (long)recorder, (long)qelRecord(recorder));

    // Six rounds of 500 ms, so the labels run from 500 to 3000. They count the sleeps alone; the
    // time spent in the status calls comes on top.
    for (int i = 0; i < 6; i++) {
        Sleep(500);
        printf("after %d ms:\n", (i + 1) * 500);
        printStatus("player", player);
        printStatus("recorder", recorder);
    }

    printf("stop channel %ld: %ld\n", (long)player, (long)qelStop(player));
    printf("stop channel %ld: %ld\n", (long)recorder, (long)qelStop(recorder));
    // The recorder is waited for before the final status and before TAKE0001 is looked up.
    qelWaitForState(recorder, ctStop, -1);
    printStatus("player", player);
    printStatus("recorder", recorder);

    strcpy(clip, "TAKE0001");
    // in, out and file still hold the values of CLIP0002 here, so they are printed only when the
    // lookup answers 0.
    if (qelGetClipInfo(recorder, clip, &in, &out, nullptr, nullptr, nullptr, file) == 0)
        printf("recorded %s: frames %lu to %lu in %s\n", clip, (unsigned long)in, (unsigned long)out,
               file);
    printf("qelQuit: %ld\n", (long)qelQuit());
    return 0;
}
