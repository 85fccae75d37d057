// The seven entry points every channel-module stand-in exports: each call
// goes to the journal, then to the script's answer if it has one, else to
// the simulated recorder.
#include "module.h"
#include "scripted/modscript.h"
#include "simrec/simrec.h"
#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static volatile LONG s_setUp = 0;

// Channels this module serves: QEL_SIM_CHANNELS for the internal-channel
// module (default 4), QEL_SIM_CHANNELS_<NAME> for the others (default 0),
// the script's "channels" line over both.
static int defaultChannels(void)
{
    const char *file = modFileName();
    char var[96];
    int def = 0;
    if (strcmp(file, "qelint.dll") == 0) {
        snprintf(var, sizeof(var), "QEL_SIM_CHANNELS");
        def = 4;
    } else {
        snprintf(var, sizeof(var), "QEL_SIM_CHANNELS_");
        size_t n = strlen(var);
        for (const char *p = file; *p && *p != '.' && n + 1 < sizeof(var); p++)
            var[n++] = (char)toupper((unsigned char)*p);
        var[n] = 0;
    }
    char value[32];
    DWORD got = GetEnvironmentVariableA(var, value, sizeof(value));
    if (got > 0 && got < sizeof(value))
        def = atoi(value);
    return modScriptChannels(def);
}

static void setUp(bool force)
{
    if (force || InterlockedCompareExchange(&s_setUp, 1, 0) == 0) {
        s_setUp = 1;
        simSetup(defaultChannels());
    }
}

// A start-up or shut-down entry answers what the script says, 0 without.
static int32_t scriptedOrZero(const char *entry)
{
    int64_t v;
    if (modScriptAnswer(entry, 0, &v))
        return (int32_t)v;
    return 0;
}

int32_t modInit(void)
{
    modJournal("Init", 0, nullptr, nullptr);
    setUp(true);
    return scriptedOrZero("Init");
}

int32_t modStart(void)
{
    modJournal("Start", 0, nullptr, nullptr);
    return scriptedOrZero("Start");
}

int32_t modQuit(void)
{
    modJournal("Quit", 0, nullptr, nullptr);
    return scriptedOrZero("Quit");
}

int64_t modOpen(int32_t sub)
{
    int64_t a = sub;
    modJournal("Open", 1, &a, nullptr);
    setUp(false);
    int64_t v;
    if (modScriptAnswer("Open", sub, &v)) {
        if (v == sub)
            simOpen(sub);
        return v;
    }
    return simOpen(sub);
}

int32_t modConfigure(int32_t sub, intptr_t config)
{
    int64_t a[2] = {sub, (int64_t)config};
    modJournal("Configure", 2, a, nullptr);
    setUp(false);
    int64_t v;
    if (modScriptAnswer("Configure", sub, &v))
        return (int32_t)v;
    return simConfigure(sub);
}

int32_t modCmd(int64_t handle, Orvex *record)
{
    modJournal("Cmd", 1, &handle, record);
    int64_t v;
    if (modScriptAnswer("Cmd", handle, &v))
        return (int32_t)v;
    return simCmd(handle, record);
}

int32_t modClose(int64_t handle)
{
    modJournal("Close", 1, &handle, nullptr);
    int64_t v;
    if (modScriptAnswer("Close", handle, &v)) {
        simClose(handle);
        return (int32_t)v;
    }
    return simClose(handle);
}
