// Pipe entry points of the lifecycle while this build has no pipe client or
// server: the probe never finds a server, so the process runs in process.
#include "core.h"

extern "C" int32_t qelPipeClientConnect(void)
{
    return 0;
}

extern "C" int64_t qelPipeClientOpen(int32_t)
{
    return -1;
}

extern "C" int32_t qelPipeClientCmd(int64_t, Orvex *)
{
    return -1;
}

extern "C" int32_t qelPipeClientClose(int64_t)
{
    return -1;
}

extern "C" void qelPipeClientQuit(void)
{
}

extern "C" void qelPipeServerStop(void)
{
}

extern "C" int32_t __qelInitService(void)
{
    return -1;
}
