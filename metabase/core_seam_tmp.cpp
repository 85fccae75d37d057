// Stand-ins for core entry points until the core lands on this branch.
#include "metabase.h"

void MetaBaseStopInternalThreads(void)
{
}

extern "C" QELAPI int32_t qelCmd(int64_t channel, Orvex *record)
{
    (void)channel;
    if (!record || (record->ctCmd != ctGetValue && record->ctCmd != ctSetValue))
        return -1;
    if (record->dwCmdAlt < gsMBOpen || record->dwCmdAlt > gsMBCheckRecord)
        return -1;
    return qelMetaBaseCmd(record);
}
