// Service mode: the concentrator runs the channel modules for other
// processes and serves them through the pipe. Entered by the hosting
// service, or by an ordinary host whose configuration enables the pipe
// server.
#include "core.h"
#include "pipe.h"
#include "koutil.h"
#include <stdio.h>

static void serviceLine(const char *format, int a = 0, int b = 0, int c = 0)
{
    ErrOut(format, a, b, c);
    printf(format, a, b, c);
    fflush(stdout);
}

extern "C" int32_t __qelInitService(void)
{
    TraceScope trace("qel", "InitService");
    serviceLine("Korvane QEL Concentrator Service\n");
    serviceLine("Service Starting Version:  %d.%d.%d\n", 4, 2, 377);
    g_serviceMode = 1;
    // A process that was a pipe client before runs the modules now.
    g_inProcess = 1;

    int32_t result = qelInitSubSystem();
    if (result != 0) {
        ErrOut("qelService:  Unable to initialize QEL sub system");
        return result;
    }
    result = qelStartSubSystem();
    if (result != 0) {
        ErrOut("qelService:  Unable to start QEL sub system");
        return result;
    }
    if (qelPipeServerStart() == 0) {
        ErrOut("qelService:  Unable to create Orvex pipe");
        return -1;
    }
    return 0;
}

extern "C" int32_t __qelQuitService(void)
{
    TraceScope trace("qel", "QuitService");
    qelMetaBaseClose();
    qelPipeServerStop();
    int32_t result = qelQuitSubSystem();
    if (result != 0)
        // "quick" as it stands: log readers match this text
        ErrOut("qelService:  Unable to quick QEL sub system");
    return result;
}

extern "C" int32_t qelStartService(void)
{
    TraceScope trace("qel", "StartService");
    return 0;
}

extern "C" int32_t qelStopService(void)
{
    TraceScope trace("qel", "StopService");
    return 0;
}
