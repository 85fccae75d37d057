// Requests that go to the first channel opened (table index 0) rather than
// to a channel the caller names: the version texts and the error log.
#ifndef QEL_FIRSTCHANNEL_H
#define QEL_FIRSTCHANNEL_H

#include "api.h"

// Sends a record to table index 0 (the first channel opened) with qelCmd.
// 1 when no table exists and 2 when index 0 does not resolve (nothing sent
// either way); otherwise 0 with qelCmd's answer in *result.
int32_t apiSendToFirst(Orvex *record, int32_t *result);

#endif
