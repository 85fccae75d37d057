// Loads qel.dll by hand, as a host that unloads it does:
//   qelunload METABASE [noquit]
//       qelInit (a pipe client when a server runs), opens the metabase
//       file (which starts the metabase's worker threads), qelQuit (unless
//       noquit), FreeLibrary, then goes on running for 3 s. Prints each
//       step; "qelunload: done" at the end of a process that survived.
#include "qel.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

typedef int32_t (*VoidFn)(void);
typedef int32_t (*CmdFn)(Orvex *record);

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: qelunload METABASE\n");
        return 9;
    }
    HMODULE qel = LoadLibraryA("qel.dll");
    if (!qel) {
        printf("qelunload: load failed %lu\n", GetLastError());
        return 2;
    }
    VoidFn init = (VoidFn)GetProcAddress(qel, "qelInit");
    VoidFn inProcess = (VoidFn)GetProcAddress(qel, "qelIsInProcess");
    VoidFn quit = (VoidFn)GetProcAddress(qel, "qelQuit");
    CmdFn metaBaseCmd = (CmdFn)GetProcAddress(qel, "qelMetaBaseCmd");
    if (!init || !inProcess || !quit || !metaBaseCmd) {
        printf("qelunload: exports missing\n");
        return 3;
    }
    long initResult = (long)init();
    printf("qelunload: qelInit %ld inprocess %ld\n", initResult, (long)inProcess());

    Orvex open;
    memset(&open, 0, sizeof(open));
    open.dwMagic = ORVEX_MAGIC;
    open.dwSize = ORVEX_SIZE;
    open.dwChannel = -1;
    open.ctCmd = ctSetValue;
    open.cfFlags = cfCmdAlt;
    open.dwCmdAlt = gsMBOpen;
    snprintf(open.szFileName, sizeof(open.szFileName), "%s", argv[1]);
    printf("qelunload: open %ld\n", (long)metaBaseCmd(&open));
    fflush(stdout);
    Sleep(300); // the worker threads are in their loops

    if (argc < 3 || strcmp(argv[2], "noquit") != 0) {
        printf("qelunload: qelQuit %ld\n", (long)quit());
        fflush(stdout);
    }
    FreeLibrary(qel);
    printf("qelunload: unloaded %d\n", GetModuleHandleA("qel.dll") == NULL ? 1 : 0);
    fflush(stdout);
    Sleep(3000);
    printf("qelunload: done\n");
    return 0;
}
