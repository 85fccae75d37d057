// Internal header of the channel command interface: the table of opened
// channels, channel resolution and the common dispatch. The request
// template and the text helpers are the core's (core.h).
#ifndef QEL_API_H
#define QEL_API_H

#include "qel.h"
#include "qelapi.h"
#include "core.h"
#include <stdint.h>

// One row per opened channel, in opening order (the sync row last).
struct ChannelEntry {
    uint64_t handle;          // what qelOpen returned; all ones = unusable
    uint32_t statusInterval;  // ms; 33 for core channels 0-255, 0 for sync
    Orvex status;             // last accepted GetState reply
    Orvex edlCursor;          // the channel's EDL cursor, zero when made
};

#define QEL_HANDLE_UNUSABLE     0xFFFFFFFFFFFFFFFFull
#define QEL_STATUS_INTERVAL_MS  33u

// The table and its counts. No lock guards plain reads of the counts;
// rows are read and written through the helpers below, which hold
// g_channelTableLock so that a rebuild or release never pulls a row away
// from under a reader and no reader sees a half-copied record.
extern ChannelEntry *g_channelTable;
extern uint32_t g_channelCount;
extern uint32_t g_internalChannelCount;
extern uint32_t g_networkChannelCount;
extern uint32_t g_useAbsoluteTC;

// Resolves a channel argument, building the table first when needed.
// *channel becomes the row index (it stays 0x10000 for the sync handle,
// which names no row); *handle (optional) receives the handle for qelCmd.
// 0 when resolved, -1 otherwise.
int32_t OpenAllChannels(uint32_t *channel, uint64_t *handle);

// Resolves the channel and sends the record to its handle with qelCmd.
// qelCmd's result, or -1 when the channel does not resolve.
int32_t DispatchChannelCmd(uint32_t channel, Orvex *record);

// True while a channel table exists (rows and array).
bool apiTableExists(void);

// True when the channel resolves (building the table on first use).
bool apiResolves(int32_t channel);

// True when a table exists and the channel resolves: never builds one.
bool apiUsable(int32_t channel);

// Resolves like OpenAllChannels and answers the row index only for a
// channel that names a row (never for the sync handle 0x10000).
// -1 otherwise.
int32_t apiResolveRow(uint32_t channel);

// Row access under the table lock. Each answers false when the row is gone
// (the table was released or rebuilt smaller in the meantime).
bool apiCopyStatus(uint32_t row, Orvex *status, uint32_t *interval);
bool apiStoreStatus(uint32_t row, const Orvex *status);
bool apiMarkLost(uint32_t row);            // state Error, position -1
bool apiRowHandle(uint32_t row, uint64_t *handle);
bool apiCopyEdlCursor(uint32_t row, Orvex *cursor);
bool apiStoreEdlCursor(uint32_t row, const Orvex *cursor);

// Play from position + offset (offset given), or by a relative position
// (only a non-zero position given), at the ms time when given. No export
// uses it; kept for the play requests that start from an offset.
int32_t PlayWithOffset(int32_t channel, int32_t offset, int32_t position, int32_t ms);

// A copy of text that the caller releases with qelFreeString.
char *apiDupString(const char *text);

#endif
