/*
 * qelapi.h - the channel command interface of qel.dll.
 *
 * Every function here addresses a channel by its CHANNEL ARGUMENT, a 32-bit
 * value that is one of:
 *   - an index into the table of opened channels (below 128): internal
 *     channels first (index = core channel number), then the external run
 *     from core channel 64, then the network channels, the sync row last;
 *   - 0x10000 (qelChannelSync): the sync channel's handle; it names no row,
 *     so the status functions answer it as an unresolved channel;
 *   - 128 or more: a row's handle, the value qelOpen returned for it (the
 *     core channel number for core channels 0-255), mapped back to its row.
 * The value -1 never resolves.
 *
 * The first request that resolves a channel opens every channel once (the
 * open-all: core channels 0 to 255, then the sync channel) and prints
 * "All channels opened, READY". The value and status queries do not open
 * the channels: until the table exists they answer their defaults.
 *
 * Every request builds one Orvex record (see qel.h) from the request
 * template: 24 zero bytes, magic, size 1116, channel -1, flags 0, speed not
 * set, all three masks, dwCmdAlt 0, positions -1, text area zero. An integer
 * argument of -1 means "not given": its field keeps the template value and
 * its flag bit stays clear, unless a function says otherwise.
 *
 * Results: 0 for success; -1 for a channel that does not resolve (the
 * value and settings functions answer 0, see each); -2 for a missing
 * required clip id; the needed buffer size (9, 14, 32, 260) for a missing
 * output buffer; otherwise the channel module's answer passed through.
 *
 * Usable from C and C++.
 */
#ifndef QELAPI_H
#define QELAPI_H

#include "qel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Channel types of qelGetChannelType */
#define qelChannelTypeInternal 0
#define qelChannelTypeSync     1
#define qelChannelTypeNetwork  2
#define qelChannelTypeExternal 3

/* Caller buffer sizes */
#define qelChannelNameSize 32
#define qelStateTextSize   14
#define qelClipNameSize    9
#define qelFileNameSize    260

/* Value codes of this interface (dwCmdAlt) */
#define gsTcSource            7
#define gsAutoMode            19
#define gsNextClip            90
#define gsClipInfo            95
#define gsAvailAudioPresets   100
#define gsAvailVideoPresets   101
#define gsAvailInfoPresets    102
#define gsCurAudioPresets     103
#define gsCurVideoPresets     104
#define gsCurInfoPresets      105
#define gsAudioInput          200
#define gsAudioOutput         201
#define gsAudioInputLevel     202
#define gsAudioOutputLevel    203
#define gsAudioPeakRMS        214
#define gsVideoInput          400
#define gsVideoInputSetup     402
#define gsVideoInputVideo     403
#define gsVideoInputHue       404
#define gsVideoInputChroma    405
#define gsTBCSetup            500
#define gsTBCVideo            501
#define gsTBCHue              502
#define gsTBCChroma           503
#define gsVideoOutput         600
#define gsGenlock             601
#define gsCompressionRate     902
#define gsTotalStorage        910
#define gsFreeStorage         911
#define gsTotalTime           912
#define gsFreeTime            913
#define gsChannelName         60004
#define gsChannelCaps         0x10003
#define gsCurMs               0x10007

/* Timecode sources (gsTcSource) */
#define tcsLTC   1
#define tcsVITC  2
#define tcsCTL   4
#define tcsClip  7

/* Audio inputs and outputs (gsAudioInput, gsAudioOutput) */
#define aiAESEBU    512
#define aiEmbedded  1024

/* Video inputs and outputs (gsVideoInput, gsVideoOutput) */
#define viComposite 1
#define viSDI       256

/* ========================================================================
 * Channel table
 * ====================================================================== */

/* Number of rows of the channel table; opens every channel first when the
 * count is 0. A non-zero count is returned as it is. */
QELAPI int32_t qelGetMaxChannels(void);

/* Number of internal channels (core channels 0-63) in the table; opens
 * every channel first when it is 0. */
QELAPI int32_t qelGetMaxInternalChannels(void);

/* Number of network channels (core channels 128-255) in the table; opens
 * every channel first when the internal count is 0. */
QELAPI int32_t qelGetMaxNetworkChannels(void);

/* The handle of the channel's row (what qelCmd takes); 0x10000 for the sync
 * channel argument; -1 when the channel does not resolve. */
QELAPI int64_t qelChannelToHandle(int32_t channel);

/* Index of the first row that holds the handle, else -1. Never opens the
 * channels. */
QELAPI int32_t qelHandleToChannel(uint64_t handle);

/* Writes the channel's name into a 32-byte buffer: the module's name for it
 * (cut to 31 characters), else "Int n", "Ext n", "Net n" by its core number
 * or "Sync". The name query is sent also when the buffer is missing; then
 * the result is 32. 0 when written, -1 when the channel does not resolve. */
QELAPI int32_t qelGetChannelName(int32_t channel, char *name);

/* 0 internal, 1 sync, 2 network, 3 external; -1 when it does not resolve. */
QELAPI int32_t qelGetChannelType(int32_t channel);

/* Opens the channel module's settings dialog for the channel, owned by the
 * given window. The module's answer; -1 when the channel does not resolve. */
QELAPI int32_t qelShowConfigDialog(int32_t channel, uint32_t hWnd);

/* Marks the table for a rebuild: the next request that resolves a channel
 * opens every channel again. The six masks are accepted and not used.
 * Returns 0. */
QELAPI int32_t qelEnableChannels(uint32_t internal0_31, uint32_t internal32_63,
                                 uint32_t external64_95, uint32_t external96_127,
                                 uint32_t network128_159, uint32_t network160_191);

/* Frees the channel table (qelQuit does it). The internal and network
 * counts are kept. Returns 0. */
QELAPI int32_t qelReleaseChannels(void);

/* Non-zero while the table holds rows. */
QELAPI int32_t qelIsOpen(void);

/* The absolute-timecode switch read by the seek, load and play-clip
 * requests: 0 off; any non-zero value adds cfAbsoluteTC to qelSeek,
 * qelLoadClip and qelPlayClipFromTo; the value 1 also to qelSwitchClip.
 * Stores the value and returns it. */
QELAPI uint32_t qelSetUseAbsoluteTC(uint32_t value);

/* Frees a string that an identity query returned; null is ignored. */
QELAPI void qelFreeString(char *text);

/* ========================================================================
 * Transport requests
 *
 * Each sends one record and returns the module's answer (-1 when the
 * channel does not resolve; the three timed requests answer 0 then).
 * ====================================================================== */

/* Play (ctCmd 2, no flags); then waits briefly for the Play state. */
QELAPI int32_t qelPlay(int32_t channel);

/* Play a range: a given lFrom goes to dwPosition and dwStart (cfStart), a
 * given lTo to dwEnd (cfEnd); fDeferred adds cfDeferred, fLoop cfLoop. Then
 * waits briefly for the Play state. */
QELAPI int32_t qelPlayFromTo(int32_t channel, int32_t lFrom, int32_t lTo,
                             int32_t fDeferred, int32_t fLoop);

/* Play at a speed (65520 = normal forward) with cfPlayAtSpeed | cfSpeed; a
 * given lEnd stops there (cfEnd). */
QELAPI int32_t qelPlayAtSpeed(int32_t channel, int32_t lQELSpeed, int32_t lEnd);

/* Play at ten times normal speed forward or backward. */
QELAPI int32_t qelFastForward(int32_t channel);
QELAPI int32_t qelFastRewind(int32_t channel);

QELAPI int32_t qelPause(int32_t channel);
QELAPI int32_t qelStop(int32_t channel);

/* Seek (Pause with cfPosition) to lFrame, sent also when it is -1; adds
 * cfAbsoluteTC while the absolute-timecode switch is on. */
QELAPI int32_t qelSeek(int32_t channel, int32_t lFrame);

/* Seek by an offset from the current position, always as absolute
 * timecode (cfAbsoluteTC | cfPositionRel | cfPosition). */
QELAPI int32_t qelSeekRelative(int32_t channel, int32_t lFrameOffset);

/* Load a clip paused at lStartFrame (frame 0 when -1). -2 without a clip. */
QELAPI int32_t qelLoadClip(int32_t channel, const char *clip, int32_t lStartFrame);

/* Switch to a clip (ctCmd 21), at a given position; absolute = 1 (or the
 * switch at 1) marks the position as absolute timecode. -2 without a clip. */
QELAPI int32_t qelSwitchClip(int32_t channel, const char *clip, int32_t position,
                             int32_t absolute);

/* Play a clip; fDeferred starts it when the clip now playing ends. */
QELAPI int32_t qelPlayClip(int32_t channel, const char *clip, int32_t fDeferred);

/* Play a clip from lFrom (dwPosition and dwStart) to lTo. */
QELAPI int32_t qelPlayClipFromTo(int32_t channel, const char *clip, int32_t lFrom,
                                 int32_t lTo, int32_t fDeferred);

/* Timed requests: start at lMs of the receiving machine's millisecond
 * clock. They return the reply's dwPosition, and 0 when the channel does
 * not resolve. */
QELAPI int32_t qelPlayAtMs(int32_t channel, uint32_t lMs);
QELAPI int32_t qelPlayFromToAtMs(int32_t channel, uint32_t lMs, int32_t lStart,
                                 int32_t lEnd);
QELAPI int32_t qelRecordAtMs(int32_t channel, uint32_t lMs, int32_t lStart,
                             int32_t lEnd);

QELAPI int32_t qelRecord(int32_t channel);
QELAPI int32_t qelRecordFromTo(int32_t channel, int32_t lFrom, int32_t lTo);

/* Enter record-stop and set up the next record: the clip id (optional)
 * and a duration in frames (dwEnd). */
QELAPI int32_t qelRecordStop(int32_t channel, const char *clip, int32_t lDuration);

/* As qelRecordStop with a required clip id and the record file name. A
 * name that starts with two backslashes or a drive ("C:\...") is sent as
 * it is; any other name is placed in the channel's record folder with the
 * extension of its record file path. */
QELAPI int32_t qelRecordStopFileName(int32_t channel, const char *clip,
                                     const char *fileName, int32_t lDuration);

/* Select the record tracks (ChanSelect); -1 = all tracks. */
QELAPI int32_t qelSetRecordPresets(int32_t channel, int32_t lVidEdit, int32_t lAudEdit,
                                   int32_t lInfEdit);

QELAPI int32_t qelEject(int32_t channel);

/* Clean (wipe = 0) or wipe (non-zero) the channel's record drive. */
QELAPI int32_t qelCleanRecordWipeDrive(int32_t channel, int32_t wipe);

/* Transfer between two channels. The record goes to the larger of the two
 * channel arguments and carries the other one's handle in dwCmdAlt. The
 * clip name holds the 8-character id, then a zero, then an optional name.
 * -2 without a clip name unless fToTape is set; -1 when either channel
 * does not resolve. */
QELAPI int32_t qelTransfer(int32_t channel, int32_t lTargetChannel, int32_t lPosition,
                           int32_t lStart, int32_t lEnd, int32_t lVidEdit,
                           int32_t lAudEdit, int32_t lInfEdit, const char *szClipName,
                           int32_t fToTape);

/* Sends a caller-built record unchanged; the reply is written into it. -1
 * for a missing record, a wrong magic or a size below 8 (nothing sent). */
QELAPI int32_t qelOrvex(int32_t channel, Orvex *record);

/* ========================================================================
 * Status cache
 *
 * Each row keeps the channel's last GetState reply. A getter asks the
 * channel again only when that reply is at least the status interval old
 * (33 ms); after five intervals without a fresh reply the channel reads as
 * Error (17) at position -1. Before the table exists the getters answer
 * their defaults and open nothing. qelGetCurState, qelGetFileName and
 * qelGetLastMs never ask: they read the row as the last refresh left it.
 *
 * For an unresolved channel (and for the sync channel 0x10000, which names
 * no row) the getters answer values a channel can also report: state 5
 * (Eject), position, in and out -1, flags 0. Check qelChannelToHandle first.
 * ====================================================================== */

/* Asks the channel for its state now. 0 after a fresh reply; otherwise the
 * dispatch result; -1 without a table or for an unresolved channel. */
QELAPI int32_t qelUpdateStatus(int32_t channel);

/* The cached state (ctStop, ctPause, ctPlay, ...); 17 before the table
 * exists. An unresolved channel answers 5, the same as a channel in Eject:
 * qelChannelToHandle(channel) == -1 tells the two apart. */
QELAPI int32_t qelGetState(int32_t channel);

/* The cached status flags; 0 without a table or unresolved. */
QELAPI uint32_t qelGetFlags(int32_t channel);

/* The cached speed when the flags say it is valid, else 65520; 0 without a
 * table, 0x7FFFFFFF for an unresolved channel. */
QELAPI int32_t qelGetSpeed(int32_t channel);

/* Cached position, in point and out point in frames; 0 without a table,
 * -1 for an unresolved channel. */
QELAPI int32_t qelGetPosition(int32_t channel);
QELAPI int32_t qelGetStart(int32_t channel);
QELAPI int32_t qelGetEnd(int32_t channel);

/* The cached clip id into a 9-byte buffer; 9 when the buffer is missing. */
QELAPI int32_t qelGetClipName(int32_t channel, char *clip);

/* The cached file name (at most 259 characters and a zero) into a 260-byte
 * buffer, without asking the channel; 260 when the buffer is missing. */
QELAPI int32_t qelGetFileName(int32_t channel, char *fileName);

/* The millisecond time of the cached status; 0 without a table, -1 for an
 * unresolved channel. */
QELAPI uint32_t qelGetLastMs(int32_t channel);

/* The cached state as text ("Play", "Rev Play", "Shuttle 50%", ...) into a
 * 14-byte buffer; 14 when the buffer is missing, -1 for an unresolved
 * channel. Opens the channels, but never refreshes the cached status: it
 * reads what the last refresh left, and "GetState" until the channel's
 * first refresh. Call qelGetState (or qelUpdateStatus) first. */
QELAPI int32_t qelGetCurState(int32_t channel, char *text);

/* The position as a decimal frame count, or "Off-Line", into a 14-byte
 * buffer; 14 when the buffer is missing. */
QELAPI int32_t qelGetCurTC(int32_t channel, char *text);

/* Waits up to 100 polls of 2 ms for the state (and, for Pause with a
 * position other than -1, for the position). 0 when reached, else -1. */
QELAPI int32_t qelWaitForState(int32_t channel, int32_t state, int32_t position);

/* Sets the channel mode (VTRMode, ClipMode, SingleMode) unless the channel
 * already has it (then 0 and only the query is sent). */
QELAPI int32_t qelSetClipMode(int32_t channel, int32_t mode);

/* ========================================================================
 * Clip information
 * ====================================================================== */

/* Asks for a clip's information. clip (9 bytes) holds the clip id and
 * receives the reply's id; each given pointer receives the in point, out
 * point and the three track masks; fileName (260 bytes) the clip's file.
 * -2 without a clip buffer, -1 when the channel refused (nothing written),
 * 0 otherwise; 0 also for an unresolved channel (nothing sent). */
QELAPI int32_t qelGetClipInfo(int32_t channel, char *clip, uint32_t *start, uint32_t *end,
                              uint32_t *videoMask, uint32_t *audioMask, uint32_t *infoMask,
                              char *fileName);

/* ========================================================================
 * Values and settings
 *
 * None of these opens the channels: before the table exists they send
 * nothing and return 0 (qelValueSupported -1). An unresolved channel gives
 * 0 with nothing sent, which a real value can be too: ask
 * qelChannelToHandle(channel) != -1 first where it matters. A value of -1
 * from the channel means it has no such value.
 * ====================================================================== */

/* 1 when the channel supports the value code, else 0. */
QELAPI int32_t qelValueSupported(int32_t channel, uint32_t code);

/* The value, -1 when the channel has none; the optional pointers receive
 * its minimum and maximum (left alone for -1). */
QELAPI int32_t qelValueGet(int32_t channel, uint32_t code, int32_t *minimum,
                           int32_t *maximum);

/* Sets the value; the channel's answer. */
QELAPI int32_t qelValueSet(int32_t channel, uint32_t code, int32_t setting);

/* Sets a value with a range and track masks; each argument other than -1
 * is marked valid (cfPosition, cfStart, cfEnd, cfChannels for any mask). */
QELAPI int32_t qelValueSet2(int32_t channel, uint32_t code, int32_t setting, int32_t start,
                            int32_t end, int32_t videoMask, int32_t audioMask,
                            int32_t infoMask);

/* One value code each: the getter returns qelValueGet's value, the setter
 * qelValueSet's answer. */
QELAPI int32_t qelGetClipMode(int32_t channel);                           /* 0x10001 */
QELAPI int32_t qelGetTCType(int32_t channel); /* 8: the low 8 bits only */
QELAPI int32_t qelSetTCType(int32_t channel, int32_t setting);
QELAPI int32_t qelGetTCSource(int32_t channel);                           /* 7 */
QELAPI int32_t qelSetTCSource(int32_t channel, int32_t setting);
QELAPI int32_t qelGetAutoMode(int32_t channel);                           /* 19 */
QELAPI int32_t qelSetAutoMode(int32_t channel, int32_t setting);
QELAPI int32_t qelGetAudioInput(int32_t channel);                         /* 200 */
QELAPI int32_t qelSetAudioInput(int32_t channel, int32_t setting);
QELAPI int32_t qelGetAudioOutput(int32_t channel);                        /* 201 */
QELAPI int32_t qelSetAudioOutput(int32_t channel, int32_t setting);
QELAPI int32_t qelGetAudioInputLevel(int32_t channel);                    /* 202 */
QELAPI int32_t qelSetAudioInputLevel(int32_t channel, int32_t setting);
QELAPI int32_t qelGetAudioOutputLevel(int32_t channel);                   /* 203 */
QELAPI int32_t qelSetAudioOutputLevel(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoInput(int32_t channel);                         /* 400 */
QELAPI int32_t qelSetVideoInput(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoInputSetup(int32_t channel);                    /* 402 */
QELAPI int32_t qelSetVideoInputSetup(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoInputVideo(int32_t channel);                    /* 403 */
QELAPI int32_t qelSetVideoInputVideo(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoInputHue(int32_t channel);                      /* 404 */
QELAPI int32_t qelSetVideoInputHue(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoInputChroma(int32_t channel);                   /* 405 */
QELAPI int32_t qelSetVideoInputChroma(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoTBCSetup(int32_t channel);                      /* 500 */
QELAPI int32_t qelSetVideoTBCSetup(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoTBCVideo(int32_t channel);                      /* 501 */
QELAPI int32_t qelSetVideoTBCVideo(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoTBCHue(int32_t channel);                        /* 502 */
QELAPI int32_t qelSetVideoTBCHue(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoTBCChroma(int32_t channel);                     /* 503 */
QELAPI int32_t qelSetVideoTBCChroma(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoOutput(int32_t channel);                        /* 600 */
QELAPI int32_t qelSetVideoOutput(int32_t channel, int32_t setting);
QELAPI int32_t qelGetVideoGenlock(int32_t channel);                       /* 601 */
QELAPI int32_t qelSetVideoGenlock(int32_t channel, int32_t setting);
QELAPI int32_t qelGetCompressionRate(int32_t channel);                    /* 902, kb/s */
QELAPI int32_t qelSetCompressionRate(int32_t channel, int32_t setting);
QELAPI int32_t qelGetTotalStorage(int32_t channel);                       /* 910, MB */
QELAPI int32_t qelGetFreeStorage(int32_t channel);                        /* 911, MB */
QELAPI int32_t qelGetTotalTime(int32_t channel);                          /* 912, frames */
QELAPI int32_t qelGetFreeTime(int32_t channel);                           /* 913, frames */
QELAPI int32_t qelGetChannelCapabilities(int32_t channel);                /* 0x10003 */
QELAPI int32_t qelGetCurMs(int32_t channel);                              /* 0x10007 */

/* Current record presets, one request per given pointer: video (104),
 * audio (103), info (105); each pointer receives its request's answer. A
 * -1 answer ends the call with -1. Otherwise the last answer; 0 when no
 * pointer is given (nothing sent). */
QELAPI int32_t qelGetCurrentPresets(int32_t channel, uint32_t *video, uint32_t *audio,
                                    uint32_t *info);

/* Available tracks, one request per given pointer: video (101), audio
 * (100), info (102); each pointer receives its reply's mask field unless
 * that request answered -1. The last request's answer; 0 when no pointer
 * is given. */
QELAPI int32_t qelGetAvailablePresets(int32_t channel, uint32_t *video, uint32_t *audio,
                                      uint32_t *info);

/* RMS level of an audio channel pair; peak (optional) receives the peak. */
QELAPI int32_t qelGetAudioPeakRMS(int32_t channel, uint32_t audioPair, int32_t *peak);

/* ========================================================================
 * Clips, EDL and edits; identity, error log, picons, projects, backups
 * and GPI; media-file check and video-format matching
 * ====================================================================== */

/* Value codes of these requests (dwCmdAlt; the channel module answers). */
#define gsEDLNext             93
#define gsEDLEdit             94
#define gsCopyClip            96
#define gsEDLExtInfo          97
#define gsMetaData            150
#define gsSuperImpose         306
#define gsVideoSignalFlags    732
#define gsSignalFormat        900
#define gsErrorLog            10000
#define gsErrorLogMs          10004
#define gsErrors              10005
#define gsQELVersion          60000
#define gsQNVersion           60001
#define gsQELType             60002
#define gsBackUps             0x10009
#define gsProjectSaveStep1    100005
#define gsProjectSaveStep2    100006
#define gsPiconName           1000000
#define gsPiconInfo           1000007
#define gsLastChangeXferMs    1100001
#define gsXMLProject          1100005

/* ---- clips ------------------------------------------------------------- */

/* Walks the clip list: clip (9 bytes) holds the last id ("" for the first)
 * and receives the next one, or "" at the end of the list. Returns clip;
 * a null pointer (clip untouched) when clip is missing or the channel does
 * not resolve. */
QELAPI char *qelGetNextClip(int32_t channel, char *clip);

/* Sends nothing: -1 when the channel resolves, 0 when it does not. */
QELAPI int32_t qelGetNextClipEx(int32_t channel);

/* Sets a clip's metadata entry: clip (optional, at most 8 characters, sent
 * unpadded), the index or value, an unused argument, and text (optional;
 * in: the value, out: the reply's text, up to 1040 bytes). Returns the
 * reply's dwPosition; 0 for an unresolved channel. */
QELAPI int32_t qelSetMetaData(int32_t channel, const char *clip, int32_t index, int32_t unused,
                              char *text);

/* Reads a clip's metadata entry: clip8 exactly 8 bytes as qelGetNextClip
 * gives it (optional), text (optional, first 1028 characters sent), the
 * index, output (optional, up to 1040 bytes). Returns the reply's dwStart;
 * 0 for an unresolved channel. */
QELAPI int32_t qelGetMetaData(int32_t channel, const char *clip8, const char *text, int32_t index,
                              char *output);

/* Virtual copy of a clip, optionally with a new in and out point (-1 = not
 * given). The channel's answer; -2 without either clip id; 0 for an
 * unresolved channel. */
QELAPI int32_t qelCopyClip(int32_t channel, const char *source, const char *destination,
                           int32_t start, int32_t end);

/* ---- EDL ----------------------------------------------------------------- */

/* Sets the channel's EDL cursor to the first edit; sends nothing. 0. */
QELAPI int32_t qelEDLResetToStart(int32_t channel);

/* Reads the edit at the cursor and advances the cursor. Each given pointer
 * receives record-in, play-in, play-out and the three masks; text (260
 * bytes, optional) the edit's text, at most 259 characters and a zero.
 * clip and the last argument are accepted and not used. Returns record-in,
 * or -1 when there is no edit (nothing written) or this was the last one
 * (all written); 0 for an unresolved channel. */
QELAPI int32_t qelEDLGetEdit(int32_t channel, uint32_t *recordIn, uint32_t *playIn, uint32_t *playOut,
                             uint32_t *videoMask, uint32_t *audioMask, uint32_t *infoMask, char *clip,
                             char *text, int32_t unused);

/* Sets extended EDL information; speed, position, start and end travel as
 * given (also -1); text (optional, in and out, up to 1040 bytes). The
 * channel's answer; 0 for an unresolved channel. */
QELAPI int32_t qelEDLSetExtendedInfo(int32_t channel, int32_t speed, int32_t position, int32_t start,
                                     char *text, int32_t end);

/* Reads extended EDL information into text (optional, up to 1040 bytes)
 * and end (optional). Returns the reply's dwStart; 0 for an unresolved
 * channel. */
QELAPI int32_t qelEDLGetExtendedInfo(int32_t channel, int32_t speed, int32_t position, char *text,
                                     uint32_t *end);

/* Millisecond time of the last transfer change (the reply's lSpeed,
 * 0x7FFFFFFF when the channel does not answer). 0 before the channels are
 * opened (opens nothing) or for an unresolved channel. */
QELAPI int32_t qelGetLastChangeXferMs(int32_t channel);

/* Millisecond time of the last change in the current mode (the channel's
 * answer); numClips (optional) receives the number of clips. 0 before the
 * channels are opened (opens nothing) or for an unresolved channel. */
QELAPI int32_t qelGetLastChangeMs(int32_t channel, int32_t position, uint32_t *numClips);

/* ---- edits (-1 = not given for every position and mask) ----------------- */

/* Inserts clip from fileName; a non-zero ripple moves what follows. The
 * channel's answer; -2 without a clip id, 260 without a file name, 0 for
 * an unresolved channel. */
QELAPI int32_t qelInsert(int32_t channel, const char *clip, const char *fileName, int32_t position,
                         int32_t start, int32_t end, uint32_t videoMask, uint32_t audioMask,
                         uint32_t infoMask, int32_t ripple);

/* Blanks a range of the named clip, or of the timeline when clip is
 * missing or empty. The channel's answer; 0 for an unresolved channel. */
QELAPI int32_t qelBlank(int32_t channel, const char *clip, int32_t start, int32_t end,
                        uint32_t videoMask, uint32_t audioMask, uint32_t infoMask, int32_t ripple);

/* Blanks every clip. The channel's answer; 0 for an unresolved channel. */
QELAPI int32_t qelBlankAllClipIds(int32_t channel);

/* Deletes a range of the named clip (empty = 8 spaces) or, without clip,
 * of the timeline. The channel's answer; 0 for an unresolved channel. */
QELAPI int32_t qelDelete(int32_t channel, const char *clip, int32_t start, int32_t end,
                         uint32_t videoMask, uint32_t audioMask, uint32_t infoMask, int32_t ripple);

/* Trims the edit at position by relative start and end offsets. The
 * channel's answer; 0 for an unresolved channel. */
QELAPI int32_t qelTrim(int32_t channel, int32_t position, int32_t startOffset, int32_t endOffset,
                       uint32_t videoMask, uint32_t audioMask, uint32_t infoMask, int32_t ripple);

/* ---- identity, superimpose, GPI ------------------------------------------ */

/* The channel server's version, the Quorin version and a channel's type,
 * as new strings the caller releases with qelFreeString. A null pointer
 * before the channels are opened (the two versions; they open nothing),
 * for an unresolved channel or a refused request. qelGetQELType opens the
 * channels on first use. */
QELAPI char *qelGetQELVersion(void);
QELAPI char *qelGetQNVersion(void);
QELAPI char *qelGetQELType(int32_t channel);

/* Superimpose state. 0 before the channels are opened or for an
 * unresolved channel. */
QELAPI int32_t qelGetSuperImpose(int32_t channel);
QELAPI int32_t qelSetSuperImpose(int32_t channel, int32_t state);

/* Gets (set 0) or sets a GPI mode value straight on a channel handle (as
 * qelOpen or qelChannelToHandle returns it), without the channel table.
 * Returns the reply's dwPosition; -1 for handle -1 (nothing sent).
 * koGpiSetMode sends start 0. */
QELAPI int32_t koGpiSetModeD(int64_t handle, uint32_t code, uint32_t video, int32_t position,
                             int32_t set, int32_t start);
QELAPI int32_t koGpiSetMode(int64_t handle, uint32_t code, uint32_t video, int32_t position,
                            int32_t set);

/* ---- error log (the first channel opened; 0 before the channels are
 * opened or when it does not resolve) -------------------------------------- */

QELAPI int32_t qelSetErrorLog(int32_t value);

/* Millisecond time of the last logged error. */
QELAPI int32_t qelGetErrorLogMs(void);

/* Number of entries; also into count when given. */
QELAPI int32_t qelGetNumberOfErrors(int32_t *count);

/* Length of entry *index's text; also into length when given. -1 for a
 * null index (nothing sent). */
QELAPI int32_t qelGetErrorLength(const int32_t *index, int32_t *length);

/* Reads entry *index: *index receives the index the channel answered (-1:
 * no such entry, text left alone), value (optional) a 32-bit value, text
 * (optional, up to 1040 bytes) the entry's text, and each given part one
 * of the seven 16-bit parts. Returns the answered index; -1 for a null
 * index (nothing sent). */
QELAPI int32_t qelGetError(int32_t *index, int32_t *value, char *text, uint16_t *part1,
                           uint16_t *part2, uint16_t *part3, uint16_t *part4, uint16_t *part5,
                           uint16_t *part6, uint16_t *part7);

/* ---- picons, projects, backups ------------------------------------------- */

/* buffer (260 bytes) holds a clip id in its first 9 bytes and a second
 * text from its tenth; it receives the picon file name (at most 259
 * characters). Returns the channel's result value; 0 before the channels
 * are opened, -1 when the first channel does not resolve, 260 without a
 * buffer. */
QELAPI int32_t qelGetPiconName(char *buffer);

/* Saves, checks or opens (option 8: step 8, else 9) an XML project on the
 * first channel. The channel's answer; -1 when it does not resolve, 260
 * without a path. qelXMLProjectSave answers 0 before the channels are
 * opened; the other two open them on first use. */
QELAPI int32_t qelXMLProjectSave(const char *path);
QELAPI int32_t qelXMLProjectCheckOpen(const char *path);
QELAPI int32_t qelXMLProjectOpen(const char *path, int32_t option);

/* Number of backups into number (optional); always returns 0. */
QELAPI int32_t qelGetNumberOfBackUps(int32_t channel, int32_t *number, int32_t start);

/* Sets the backup number. The channel's answer; -1 before the channels are
 * opened or for an unresolved channel. */
QELAPI int32_t qelSetBackUpNumber(int32_t channel, int32_t number, int32_t start);

/* ---- media files and video formats --------------------------------------- */

/* Whether fileName plays on the channel as it is set up now. The file's
 * video format goes to the seven outputs (type, FourCC, bit count, width,
 * height as stored, rate, scale) whenever it has a video stream. Each
 * difference that matters logs a caution. 1 playable (also special clips
 * and audio-only files); 0 a mismatch with apply 0; with apply non-zero
 * the result of qelChannel2Video setting the channel up; -1 when the
 * channel does not resolve, the file cannot be read or has no streams, the
 * channel does not answer its format values, or its codec is unknown. */
QELAPI int32_t qelChannel2File(int32_t channel, const char *fileName, uint32_t *type,
                               uint32_t *fourcc, uint32_t *bits, uint32_t *width, uint32_t *height,
                               uint32_t *rate, uint32_t *scale, int32_t apply);

/* Sets the channel up for video: signal format (from size, rate and scan),
 * file type (type 0: keep the channel's), codec bit, width, height, bit
 * depth, and clears the edit-reset marker. On return type, fourcc and bits
 * hold the file type, codec bit and bit depth set. options (for an internal
 * channel only): 1 signal format, 2 file type, 4 format to every internal
 * channel; any non-zero value resets every internal channel's edits.
 * 1 set up; 0 the channel already holds these values (nothing sent); -1
 * for an unresolved channel, an input or current value of -1, no signal
 * format, or an exception. */
QELAPI int32_t qelChannel2Video(int32_t channel, uint32_t *type, uint32_t *fourcc, uint32_t *bits,
                                uint32_t *width, uint32_t *height, uint32_t *rate, uint32_t *scale,
                                uint32_t options);

#ifdef __cplusplus
}
#endif

#endif /* QELAPI_H */
