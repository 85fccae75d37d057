// Routing of one record in process: sync channels to the sync module, every
// other record to the module that opened the channel.
#include "core.h"
#include "qelutil.h"

int32_t qelCmdSubSystem(int64_t channel, Orvex *record)
{
    if ((channel == qelChannelSync || channel == qelChannelSync2) && g_ksyncModule.library) {
        record->dwChannel = (int32_t)channel;
        return g_ksyncModule.Cmd(channel, record);
    }
    int32_t result;
    try {
        record->dwChannel = (int32_t)channel;
        result = callCmd(qelChannelNumber(channel), record);
    } catch (...) {
        qelLogCaution("CmdExp\n");
        __dbgout_orvex(record);
        _DbgOut("\n");
        result = -1;
    }
    return result;
}
