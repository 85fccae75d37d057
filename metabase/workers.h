// Internal header of the replay marks, picture icons, the two worker
// threads, the XML report and the play export.
#ifndef QEL_METABASE_WORKERS_H
#define QEL_METABASE_WORKERS_H

#include "qel.h"
#include "qelmeta.h"
#include "metabase.h"
#include <windows.h>
#include <stdint.h>

// Record positions on channel index 1, written by the record-state thread
// and read by the report; -1 while not known.
extern volatile int32_t g_recordStartPosition;
extern volatile int32_t g_currentRecordPosition;

// Fills path (260 bytes) with the current record file. With reportErrors
// 1 a failure leaves the error text in path.
bool FindRecordFile(char *path, int reportErrors);

// Builds the picture icon path of frame beside the record file (looked up
// first when recordPath is empty), creating the "picons" folder.
bool MakePiconPath(char *recordPath, char *piconPath, int32_t frame, int reportErrors);

void StartReplayMarkThread(void);
void StartRecordStateThread(void);
// True while the replay-mark thread runs its loop.
bool ReplayThreadActive(void);
// Closes the handle of an ended replay-mark thread and starts a new one.
void RestartReplayMarkThread(void);

// Waits up to ms; true when a stop of the threads was asked meanwhile.
bool MetaBaseStopWait(DWORD ms);
// True while a stop of the threads runs.
bool MetaBaseStopAsked(void);

// Hands a request to the replay-mark thread (the queue exists once any
// thread was started or any mark set).
struct ReplayRequest {
    void *links[3];       // the list's own words; zero when queued
    int32_t frame;
    int32_t attempts;     // picture icon attempts left
    char table[260];
};
void ReplayQueueInit(void);
void ReplayQueueLock(void);
void ReplayQueueUnlock(void);
// Appends at the tail; the count now queued.
int ReplayQueuePost(ReplayRequest *request);
// The oldest request (the caller frees it with KOFree), null when none.
ReplayRequest *ReplayQueueTake(void);

DWORD WINAPI ReplayMarkThread(void *);
// Called by the replay-mark thread as it starts: its stop then sees when
// it is inside a metabase call.
void MetaBaseMarkReplayThread(void);
DWORD WINAPI RecordStateThread(void *);
extern volatile LONG g_replayRunning;
extern volatile LONG g_recordRunning;
extern volatile LONG g_threadCount;

// Status lines of the record check: always to the log, whatever the
// metabase's debug switches say.
void MetaBaseStatus(const char *text);

// The play export (SetValue gsExportFile to core channel 0).
void ExportPlay(const char *table);

// One table's rows as the values of one key of the report's store; the
// frames of its review length.
int32_t CopyTagsToConfigKey(void *store, const char *table, const char *key);

// Asks the metabase's own name (GetValue gsMBName, dwStart 1, channel -1)
// into name (260 bytes); empty when there is no answer.
void MetaBaseAskName(char *name);

// The first channel index whose state is Record, else fallback.
int32_t RecordingChannel(int32_t fallback);

#define gsExportFile 50012

#endif
