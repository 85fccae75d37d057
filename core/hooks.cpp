// Entry points of subsystems that are not part of this build yet. Each
// block goes away when its subsystem lands.
#include "core.h"

// Metabase worker threads: filled by the metabase's replay-mark and
// record-state threads.
extern "C" void MetaBaseStopInternalThreads(void)
{
}
