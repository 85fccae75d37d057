// Replay marks and their picture icons: the record file lookup, the mark
// rows, the request queue and the replay-mark thread that makes the icons.
#include "workers.h"
#include "metabase.h"
#include "qelapi.h"
#include "koutil.h"
#include "fileward.h"
#include "ksync.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The record file last found; reused while the file exists. Guarded so a
// reader never sees half of a new path.
static char g_recordFile[260];
static CRITICAL_SECTION g_recordFileLock;

// The request queue and its lock: made once, before any thread starts or
// any mark is queued, and kept for the life of the process.
static INIT_ONCE g_queueOnce = INIT_ONCE_STATIC_INIT;
static CRITICAL_SECTION g_queueLock;
static D_LIST g_queue;

static BOOL CALLBACK initQueue(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&g_queueLock);
    InitializeCriticalSection(&g_recordFileLock);
    d_ListInit(&g_queue);
    return TRUE;
}

void ReplayQueueInit(void)
{
    InitOnceExecuteOnce(&g_queueOnce, initQueue, NULL, NULL);
}

// The queue's lock, made on first use.
static CRITICAL_SECTION *queueLock()
{
    ReplayQueueInit();
    return &g_queueLock;
}

int ReplayQueuePost(ReplayRequest *request)
{
    CritSecLock locked(queueLock());
    d_ListAddTail(&g_queue, request);
    return d_ListReCount(&g_queue);
}

ReplayRequest *ReplayQueueTake(void)
{
    CritSecLock locked(queueLock());
    return (ReplayRequest *)d_ListRemoveHead(&g_queue);
}


// The first channel index that records now, else the fallback.
int32_t RecordingChannel(int32_t fallback)
{
    return mbChannel([fallback] {
        int32_t count = qelGetMaxChannels();
        for (int32_t i = 0; i < count; i++) {
            if (qelGetState(i) == ctRecord)
                return i;
        }
        return fallback;
    });
}

bool FindRecordFile(char *path, int reportErrors)
{
    ReplayQueueInit();
    char cached[260];
    {
        CritSecLock reading(&g_recordFileLock);
        strcpy(cached, g_recordFile);
    }
    if (cached[0] && koOSFileExists(cached)) {
        strcpy(path, cached);
        return true;
    }
    int32_t channel = RecordingChannel(1);
    Orvex r;
    InitCmdRecord(&r, ctGetValue);
    r.dwCmdAlt = gsRecordFile;
    r.cfFlags = cfCmdAlt | cfClipID;
    mbChannel([&] { return qelOrvex(channel, &r); });
    mbCopyCut(path, 260, (const char *)&r + ORVEX_TEXT_OFFSET);
    MetaBaseLog(path);
    if (!path[0]) {
        if (reportErrors == 1)
            strcpy(path, "Unable to locate record file");
        return false;
    }
    if (path[0] == ':') {
        if (reportErrors == 1)
            strcpy(path, "Unable to create picon from special clip");
        return false;
    }
    CritSecLock writing(&g_recordFileLock);
    strcpy(g_recordFile, path);
    return true;
}

bool MakePiconPath(char *recordPath, char *piconPath, int32_t frame, int reportErrors)
{
    if (!recordPath[0] && !FindRecordFile(recordPath, reportErrors)) {
        mbCopyCut(piconPath, 260, recordPath);
        return false;
    }
    char drive[_MAX_DRIVE], dir[_MAX_DIR], folder[260];
    _splitpath(recordPath, drive, dir, NULL, NULL);
    snprintf(folder, sizeof(folder), "%s%spicons\\", drive, dir);
    if (!koOSFileExists(folder))
        koOSMakeDir(folder, 511);
    snprintf(piconPath, 260, "%s%08i.picon.jpg", folder, frame);
    return true;
}

// The game's name is the table name up to its first "?"; opens that
// game's file of today when no metabase is open. false when none is open.
static bool openGameOfTable(const char *table)
{
    if (MetaBaseIsOpen())
        return true;
    char path[260];
    mbCopyCut(path, sizeof(path), table);
    int q = FindCharIndex(path, '?');
    if (q >= 0)
        path[q] = 0;
    if (!MakeDatedMetaBasePath(path))
        return false;
    return mbOpen(path) == 1;
}

// Sets the play's "REPLAY_COUNT" to its number of marks; that number.
static int32_t setReplayCount(const char *table)
{
    MetaBaseUse use;
    int32_t count = CountTagsWithPrefix(table, "REPLAY");
    mbSetTag(table, "REPLAY_COUNT", "", count, 2);
    return count;
}

int32_t MetaBaseSetReplayMark(const char *table, char *tag, const char *, int32_t frame)
{
    if (!table || !tag)
        return -1;
    if (!ReplayThreadActive()) {
        MetaBaseLog("WARNING: Replay thread is NULL or inactive");
        RestartReplayMarkThread();
    }
    MetaBaseUse use;
    // Opened before the queue lock is taken: an open waits for the calls in
    // flight, and one of those may be waiting for the queue lock.
    if (!openGameOfTable(table))
        return -1;
    CritSecLock locked(queueLock());
    // a tag write may export a play; the hold stays while the lock does
    MetaBaseKeepHold keep;
    if (!MetaBaseTableExists(table)) {
        MetaBaseLog("Error while processing database request: Invalid table name");
        MetaBaseLog(table);
        return -1;
    }
    MetaBaseLog("SetReplayMark(); table exists! Searching for index.");
    int32_t count = CountTagsWithPrefix(table, tag);
    if (count != 0) {
        char text[600];
        snprintf(text, sizeof(text), "SetReplayMark(); Tag count for %s in table %s is %i", tag, table, count);
        MetaBaseLog(text);
        int n = (strlen(tag) > 6 ? atoi(tag + 6) : 0) + 1;
        for (;; n++) {
            sprintf(tag, "REPLAY%i", n);
            if (CountTagsWithPrefix(table, tag) <= 0)
                break;
        }
    }
    char reviewed[300];
    snprintf(reviewed, sizeof(reviewed), "%s_REVIEWED", tag);
    // a mark whose rows were not stored is no mark
    if (mbSetTag(table, tag, "", frame, 2) != 0 || mbSetTag(table, reviewed, "", 0, 2) != 0)
        return -1;

    ReplayRequest *request = (ReplayRequest *)KOAlloc(sizeof(ReplayRequest));
    if (request) {
        memset(request, 0, sizeof(*request));
        request->frame = frame;
        request->attempts = 3;
        mbCopyCut(request->table, sizeof(request->table), table);
        int queued = ReplayQueuePost(request);
        MetaBaseLog("SetReplayMark(); Posted Replay Request");
        if (queued > 1)
            MetaBaseLog("WARNING: Multiple replay requests queued, thread might be inactive");
    }
    return frame;
}

int32_t MetaBaseGetReplayMark(const char *table, const char *, char *piconPath, int32_t *frame)
{
    if (!table || !piconPath || !frame)
        return -1;
    MetaBaseUse use;
    if (!openGameOfTable(table)) {
        MetaBaseLog("qelMetaBaseGetReplayMark: failed, database not open");
        return -1;
    }
    if (!MetaBaseTableExists(table)) {
        MetaBaseLog("qelMetaBaseGetReplayMark: failed, table doesn't exist");
        return -1;
    }
    LONG file = MetaBaseFileId();
    char recordPath[260] = "";
    if (!MakePiconPath(recordPath, piconPath, *frame, 1)) {
        MetaBaseLog("qelMetaBaseGetReplayMark: failed, unable to construct file name");
        return -1;
    }
    if (koOSFileExists(piconPath)) {
        // the record file lookup let go of the connection
        if (!MetaBaseSameFile(file)) {
            MetaBaseLog("qelMetaBaseGetReplayMark: failed, database not open");
            return -1;
        }
        MetaBaseLog("Success, returning picon info.");
        return CountTagsWithPrefix(table, "REPLAY");
    }
    Sleep(10);
    return 0;
}

int32_t MetaBaseDeletePicons(void)
{
    char recordPath[260] = "", piconPath[260];
    if (!MakePiconPath(recordPath, piconPath, 0, 0))
        return 0;
    char *slash = strrchr(piconPath, '\\');
    if (!slash)
        return 0;
    slash[1] = 0;
    char pattern[300];
    snprintf(pattern, sizeof(pattern), "%s*.picon.jpg", piconPath);
    WIN32_FIND_DATAA found;
    UniqueFind walk(FindFirstFileA(pattern, &found));
    if (!walk)
        return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        char file[600];
        snprintf(file, sizeof(file), "%s%s", piconPath, found.cFileName);
        koOSDeleteFile(file);
    } while (FindNextFileA(walk.get(), &found));
    return 0;
}

// The record file's frame rate value decides whether frames count fields.
static int rateMultiplier(MFHANDLE *file)
{
    MFVIDEOINFO video;
    memset(&video, 0, sizeof(video));
    if (mfGetFileInfo(file, 1, nullptr, &video, nullptr, nullptr) != 0)
        return 1;
    uint32_t rate = video.dwRate;
    return (rate == 50 || rate == 59 || rate == 60 || rate == 60000) ? 2 : 1;
}

// Works one request; false when a stop interrupted it before it was done.
static bool makePicon(ReplayRequest *request, char *recordPath)
{
    uint32_t taken = vsyncGetCurMs();
    if (!recordPath[0] && !FindRecordFile(recordPath, 0))
        recordPath[0] = 0; // looked up again with the next request
    if (!recordPath[0])
        return true;
    MFHANDLE file = mfOpen(recordPath, 0x80000000u, 7, NULL, 3, 0, NULL);
    if (!file)
        return true;
    bool done = true;
    int multiplier = rateMultiplier(&file);
    // Not held through the attempts: an open handle keeps a record file
    // that the record check deletes from being made again by the recorder.
    mfClose(&file);
    char piconPath[260];
    while (request->attempts > 0) {
        if (!MakePiconPath(recordPath, piconPath, request->frame, 0))
            break;
        if (koOSFileExists(piconPath)) {
            setReplayCount(request->table);
            MetaBaseLog("Create Picon Request (Picon already exists).");
            break;
        }
        if (MetaBaseStopWait(vsyncGetCurMs() - taken < 750 ? 720 : 100)) {
            done = false;
            break;
        }
        MetaBaseLog("Picon source file is:");
        MetaBaseLog(recordPath);
        int32_t at = (request->frame + 45) * multiplier;
        if (mfCreatePiconMF(nullptr, recordPath, piconPath, at, at, 360, 90, 0) != 0) {
            MetaBaseLog("Create Picon Request Failed (will make another attempt).");
            request->attempts--;
        } else {
            MetaBaseLog("Create Picon request success.");
            int32_t count = setReplayCount(request->table);
            char text[64];
            snprintf(text, sizeof(text), "Setting REPLAY_COUNT=%i", count);
            MetaBaseLog(text);
            break;
        }
    }
    return done;
}

DWORD WINAPI ReplayMarkThread(void *)
{
    MetaBaseMarkReplayThread();
    ReplayQueueInit();
    InterlockedIncrement(&g_threadCount);
    InterlockedExchange(&g_replayRunning, 1);
    char text[64];
    snprintf(text, sizeof(text), "Thread Count = %i", (int)g_threadCount);
    MetaBaseLog(text);
    char recordPath[260] = "";
    if (!FindRecordFile(recordPath, 0))
        recordPath[0] = 0;
    while (!MetaBaseStopAsked()) {
        InterlockedExchange(&g_replayRunning, 1);
        ReplayRequest *request = ReplayQueueTake();
        if (!request) {
            MetaBaseStopWait(25);
            continue;
        }
        MetaBaseLog("ReplayMarkThread(); Captured Replay Request");
        bool done = true;
        try {
            done = makePicon(request, recordPath);
        } catch (...) {
            // an escaped error would end the host process
            MetaBaseLog("ReplayMarkThread(); error while making a picon, request dropped");
        }
        if (done)
            KOFree(request);
        else
            ReplayQueuePost(request); // the next replay thread goes on with it
    }
    InterlockedExchange(&g_replayRunning, 0);
    koOSExitThread(0);
    return 0;
}

// ---- exports: the wrapper's errors end here -------------------------------

extern "C" int32_t qelMetaBaseSetReplayMark(const char *table, char *tag, const char *value, int32_t frame)
{
    return mbGuard(-1, [&] { return MetaBaseSetReplayMark(table, tag, value, frame); });
}

extern "C" int32_t qelMetaBaseGetReplayMark(const char *table, const char *tag, char *piconPath,
                                            int32_t *frame)
{
    return mbGuard(-1, [&] { return MetaBaseGetReplayMark(table, tag, piconPath, frame); });
}

extern "C" int32_t qelMetaBaseDeletePicons(void)
{
    // not mbGuard: this export answers 0 whatever happens and logs nothing
    try {
        return MetaBaseDeletePicons();
    } catch (...) {
        return 0;
    }
}
