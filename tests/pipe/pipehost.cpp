// Second process of the pipe tests.
//   pipehost serve [--env N=V]... [--stop EVENT] [--life MS] [--media DIR]
//                  [--quit service] [--linger MS]
//       an ordinary host with EnableAppPipeServer set: qelInit makes it a
//       pipe server; it quits when the named event is set or after MS
//       (with __qelQuitService when asked), prints how long that took and
//       goes on running for the linger time. DIR is the media folder of
//       its metabase.
//   pipehost client [--env N=V]... [--count N] [--channel C]
//       a pipe client: opens the channel, sends N GetState records and a
//       stamped value request, checks every reply; exit code 0 when all
//       were right.
//   pipehost flood [--count N] [--hold MS]
//       a client that never reads its replies: sends N GetState records
//       for channel 0 (stamped "flood #i" at +900 of the text) on one
//       connection, keeps the connection MS long and reports whether the
//       server dropped it.
//   pipehost mbload --name W [--life MS]
//       a pipe client writing into the server's metabase "Load" for MS:
//       by turns it adds the table Load?W<n>$ (163) and sets the integer
//       tag W of Load?Tags$ to n (166, type learnt from the row). It
//       prints each table whose add answered success and the last value
//       whose write found its row.
//   pipehost mbsame --name V --sync BASE [--count N] [--rounds R]
//       a pipe client writing the same new tags as another client at the
//       same moment: for each round r it signals the semaphore BASE and
//       waits for the event BASE_r, then sets the integer tags T0..T<N-1>
//       of Same?Round<r>$ (166, type 2) to V * 1000 + the tag's number.
//       Prints the number of writes that did not answer 0.
#include "qel.h"
#include "koutil.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int serve(const char *stopName, DWORD lifeMs, const char *media, bool service, DWORD lingerMs)
{
    // A store of defaults with the pipe server switched on: the store
    // probes of the initialisation then find every key they look for.
    koCFGDefaultQEL(KO_ROOT_PROGRAM);
    uint32_t on = 1;
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "EnableAppPipeServer", &on, KO_CFG_WRITE);
    if (media) {
        char dir[260];
        snprintf(dir, sizeof(dir), "%s", media);
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal1", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
    }
    HANDLE stop = CreateEventA(NULL, TRUE, FALSE, stopName);
    int32_t rc = qelInit();
    printf("serve: qelInit %ld inprocess %ld\n", (long)rc, (long)qelIsInProcess());
    fflush(stdout);
    WaitForSingleObject(stop, lifeMs);
    DWORD start = GetTickCount();
    rc = service ? __qelQuitService() : qelQuit();
    printf("serve: %s %ld in %lu ms\n", service ? "__qelQuitService" : "qelQuit", (long)rc,
           (unsigned long)(GetTickCount() - start));
    fflush(stdout);
    // threads the quit left behind run on in a live process
    Sleep(lingerMs);
    printf("serve: still running\n");
    return 0;
}

static int client(int count, int32_t channel)
{
    int32_t rc = qelInit();
    if (rc != 0 || qelIsInProcess() != 0) {
        printf("client: not a pipe client (qelInit %ld)\n", (long)rc);
        return 2;
    }
    int64_t handle = qelOpen(channel);
    if (handle != channel) {
        printf("client: open %ld gave %lld\n", (long)channel, (long long)handle);
        return 3;
    }
    int bad = 0;
    for (int i = 0; i < count; i++) {
        Orvex r;
        InitCmdRecord(&r, ctGetState);
        snprintf(r.szFileName + 900, 40, "pid %lu #%d", (unsigned long)GetCurrentProcessId(), i);
        rc = qelCmd(handle, &r);
        if (rc != 0 || r.dwChannel != channel || r.dwSize != ORVEX_SIZE || r.dwPosition == -1)
            bad++;
        Orvex v;
        InitCmdRecord(&v, ctGetValue);
        v.dwCmdAlt = gsProcessValue;
        v.dwInfoChannels = 0;
        rc = qelCmd(handle, &v);
        if (rc != 0 || v.dwInfoChannels != GetCurrentProcessId())
            bad++;
    }
    qelClose(handle);
    qelQuit();
    printf("client %lu: %d of %d exchanges wrong\n", (unsigned long)GetCurrentProcessId(), bad, 2 * count);
    return bad ? 1 : 0;
}

static int flood(int count, DWORD holdMs)
{
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 250 && pipe == INVALID_HANDLE_VALUE; tries++) {
        pipe = CreateFileA(QEL_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE)
            Sleep(20);
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (pipe == INVALID_HANDLE_VALUE || !SetNamedPipeHandleState(pipe, &mode, NULL, NULL)) {
        printf("flood: no pipe\n");
        return 2;
    }
    DWORD start = GetTickCount();
    int sent = 0;
    for (int i = 0; i < count; i++) {
        Orvex r;
        InitCmdRecord(&r, ctGetState);
        r.dwChannel = 0;
        snprintf(r.szFileName + 900, 40, "flood #%d", i);
        DWORD put = 0;
        if (WriteFile(pipe, &r, sizeof(r), &put, NULL) && put == sizeof(r))
            sent++;
    }
    long droppedMs = -1;
    while (GetTickCount() - start < holdMs) {
        DWORD waiting = 0;
        if (droppedMs < 0 && !PeekNamedPipe(pipe, NULL, 0, NULL, &waiting, NULL))
            droppedMs = (long)(GetTickCount() - start);
        Sleep(20);
    }
    CloseHandle(pipe);
    if (droppedMs >= 0)
        printf("flood: %d sent, dropped after %ld ms\n", sent, droppedMs);
    else
        printf("flood: %d sent, still connected\n", sent);
    return 0;
}

static int metabaseLoad(const char *name, DWORD lifeMs)
{
    if (qelInit() != 0 || qelIsInProcess() != 0 || qelOpen(0) != 0) {
        printf("mbload: not a pipe client of channel 0\n");
        return 2;
    }
    int adds = 0, addsFailed = 0, tags = 0, tagsFailed = 0, broken = 0;
    int32_t last = -1;
    DWORD start = GetTickCount();
    for (int32_t n = 0; GetTickCount() - start < lifeMs; n++) {
        Orvex r;
        InitCmdRecord(&r, ctSetValue);
        char *text = (char *)&r + ORVEX_TEXT_OFFSET;
        if (n % 2 == 0) {
            r.dwCmdAlt = gsMBFileAdd;
            r.dwPosition = 0;
            r.dwEnd = 1;
            snprintf(text, 64, "Load?%s%d", name, (int)n);
        } else {
            r.dwCmdAlt = gsMBSetTag;
            r.lSpeed = 0;
            r.dwStart = 0;
            snprintf(text, 64, "Load?Tags$,%s=%d", name, (int)n);
        }
        if (qelCmd(0, &r) != 0) {
            broken++;
            continue;
        }
        // only the record carries the answer: -1 in dwPosition is a failure
        if (n % 2 == 0) {
            if (r.dwPosition == -1) {
                addsFailed++;
            } else {
                adds++;
                printf("table Load?%s%d$\n", name, (int)n);
            }
        } else if (r.dwPosition == -1) {
            tagsFailed++;
        } else {
            tags++;
            last = n;
        }
    }
    qelClose(0);
    qelQuit();
    printf("last %s %d\nadds %d/%d tags %d/%d broken %d\n", name, (int)last, adds, adds + addsFailed, tags,
           tags + tagsFailed, broken);
    return broken ? 1 : 0;
}

static int sameTags(const char *name, const char *sync, int count, int rounds)
{
    if (qelInit() != 0 || qelIsInProcess() != 0 || qelOpen(0) != 0) {
        printf("mbsame: not a pipe client of channel 0\n");
        return 2;
    }
    HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, sync);
    if (!ready) {
        printf("mbsame: no semaphore %s\n", sync);
        return 3;
    }
    int failed = 0, broken = 0;
    int value = atoi(name) * 1000;
    for (int round = 1; round <= rounds; round++) {
        char go[200];
        snprintf(go, sizeof(go), "%s_%d", sync, round);
        HANDLE start = OpenEventA(SYNCHRONIZE, FALSE, go);
        ReleaseSemaphore(ready, 1, NULL);
        if (!start || WaitForSingleObject(start, 30000) != WAIT_OBJECT_0) {
            printf("mbsame: round %d never started\n", round);
            return 4;
        }
        CloseHandle(start);
        for (int i = 0; i < count; i++) {
            Orvex r;
            InitCmdRecord(&r, ctSetValue);
            r.dwCmdAlt = gsMBSetTag;
            r.lSpeed = 2;
            r.dwStart = 0;
            snprintf((char *)&r + ORVEX_TEXT_OFFSET, 64, "Same?Round%d$,T%d=%d", round, i, value + i);
            if (qelCmd(0, &r) != 0)
                broken++;
            else if (r.dwPosition == -1)
                failed++;
        }
    }
    CloseHandle(ready);
    qelClose(0);
    qelQuit();
    printf("mbsame %s: failed %d broken %d\n", name, failed, broken);
    return broken || failed ? 1 : 0;
}

int main(int argc, char **argv)
{
    const char *stopName = "", *media = nullptr, *name = "W", *sync = "";
    DWORD lifeMs = 60000;
    int count = 20, rounds = 1;
    int32_t channel = 0;
    DWORD holdMs = 10000, lingerMs = 0;
    bool service = false;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--env") == 0) {
            char *eq = strchr(argv[i + 1], '=');
            if (eq) {
                *eq = 0;
                SetEnvironmentVariableA(argv[i + 1], eq + 1);
            }
        } else if (strcmp(argv[i], "--stop") == 0) {
            stopName = argv[i + 1];
        } else if (strcmp(argv[i], "--life") == 0) {
            lifeMs = (DWORD)strtoul(argv[i + 1], NULL, 10);
        } else if (strcmp(argv[i], "--count") == 0) {
            count = atoi(argv[i + 1]);
        } else if (strcmp(argv[i], "--channel") == 0) {
            channel = atoi(argv[i + 1]);
        } else if (strcmp(argv[i], "--hold") == 0) {
            holdMs = (DWORD)strtoul(argv[i + 1], NULL, 10);
        } else if (strcmp(argv[i], "--media") == 0) {
            media = argv[i + 1];
        } else if (strcmp(argv[i], "--name") == 0) {
            name = argv[i + 1];
        } else if (strcmp(argv[i], "--sync") == 0) {
            sync = argv[i + 1];
        } else if (strcmp(argv[i], "--rounds") == 0) {
            rounds = atoi(argv[i + 1]);
        } else if (strcmp(argv[i], "--quit") == 0) {
            service = strcmp(argv[i + 1], "service") == 0;
        } else if (strcmp(argv[i], "--linger") == 0) {
            lingerMs = (DWORD)strtoul(argv[i + 1], NULL, 10);
        }
    }
    if (argc >= 2 && strcmp(argv[1], "serve") == 0)
        return serve(stopName, lifeMs, media, service, lingerMs);
    if (argc >= 2 && strcmp(argv[1], "mbload") == 0)
        return metabaseLoad(name, lifeMs);
    if (argc >= 2 && strcmp(argv[1], "mbsame") == 0)
        return sameTags(name, sync, count, rounds);
    if (argc >= 2 && strcmp(argv[1], "client") == 0)
        return client(count, channel);
    if (argc >= 2 && strcmp(argv[1], "flood") == 0)
        return flood(count, holdMs);
    fprintf(stderr, "usage: pipehost serve|client|flood|mbload|mbsame ...\n");
    return 9;
}
