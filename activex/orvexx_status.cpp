// Status methods: the cached state of the current channel and its texts.
// Text results start from zero-filled buffers, so an export that writes
// nothing gives "".
#include "methods.h"

QEL_CHANNEL_GET(UpdateStatus, qelUpdateStatus)
QEL_CHANNEL_GET(GetState, qelGetState)
QEL_CHANNEL_GET(GetFlags, qelGetFlags)
QEL_CHANNEL_GET(GetSpeed, qelGetSpeed)
QEL_CHANNEL_GET(GetPosition, qelGetPosition)
QEL_CHANNEL_GET(GetLastMs, qelGetLastMs)
QEL_CHANNEL_GET(GetStart, qelGetStart)
QEL_CHANNEL_GET(GetEnd, qelGetEnd)

QEL_CHANNEL_TEXT(GetClipName, qelGetClipName, 9)
QEL_CHANNEL_TEXT(GetFileName, qelGetFileName, 260)
QEL_CHANNEL_TEXT(GetCurTC, qelGetCurTC, 32)
QEL_CHANNEL_TEXT(GetCurState, qelGetCurState, 32)
