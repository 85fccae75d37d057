// Entry points of subsystems that are not part of this build yet. Each
// block goes away when its subsystem lands.
#include "core.h"

// Metabase worker threads: filled by the metabase's replay-mark and
// record-state threads.
extern "C" void MetaBaseStopInternalThreads(void)
{
}

// Metabase file close: filled by the metabase.
extern "C" int32_t qelMetaBaseClose(void)
{
    return 0;
}

// Metabase value codes: filled by the metabase command interface.
extern "C" int32_t qelMetaBaseCmd(Orvex *)
{
    return -1;
}
