// Internal state and operations of the metabase shared by its files.
#ifndef METABASE_H
#define METABASE_H

#include <stddef.h>
#include <stdint.h>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>
#include "core.h"   // MetaBaseCmd and MetaBaseStopInternalThreads, the guards
#include "qelmeta.h"
#include "sqlwrap/sqlwrap.h"

#define MB_PATH_LEN   260   // paths, names, tags, values
#define MB_FILTER_LEN 520   // filters and table names of the record interface
#define MB_ITEM_LEN   128   // one item of a tag filter

extern CSQLite3DataBase g_metaBase;
extern char g_metaBaseName[MB_PATH_LEN];

// ---- text helpers (mbtext.cpp) -------------------------------------------

// Copies src into dst of size bytes; false (dst untouched) when it would not fit.
bool mbCopy(char *dst, size_t size, const char *src);
// Appends src; false (dst untouched) when it would not fit.
bool mbAppend(char *dst, size_t size, const char *src);
// Bounded copy that cuts: for reply texts whose limit is the record's.
void mbCopyCut(char *dst, size_t size, const char *src);
// A table name as a quoted SQL identifier (embedded quotes doubled).
std::string mbQuotedName(const char *name);

// Forward (back 0): only when text holds ":", ":" -> "%3A" then "\" -> "%5C".
// Back (back 1): only when text holds "%3A", the reverse. false when the
// result would not fit size bytes (text untouched).
bool EscapeTableName(char *text, int back, size_t size = MB_PATH_LEN);
// Replaces pattern by replacement from the start, at most `most` times,
// ending once an occurrence starts past position `last`. Replacements that
// would not fit size bytes are not made. The number made.
int ReplaceSubstring(char *text, const char *pattern, const char *replacement, int most, int last,
                     size_t size = MB_PATH_LEN);
// Cuts "_YYYYMMDD" from a name that holds "_", is at least 9 characters
// long and ends in eight digits.
void StripDateSuffix(char *name);
// Position of the first c, -1 when none or text empty.
int FindCharIndex(const char *text, char c);
// Decimal reading: blanks, a sign, digits up to the first other character.
int32_t mbDecimal(const char *text);
// "%02i/%02i/%i %i:%02i AM|PM" of the local time.
void MetaBaseTimeText(char *out, size_t size);
// Base name of a path: no folder, no extension.
void mbBaseName(const char *path, char *out, size_t size);
void mbSpacesToUnderscores(char *text);

// ---- the debug log (mblog.cpp) --------------------------------------------
void MetaBaseLog(const char *text);
#define MB_DEBUG_LOG_FILE "C:\\zem_only.log"

// ---- files (mbfiles.cpp) ----------------------------------------------------
bool InternalChannelKeyExists(int n);
void GetInternalMediaDir(char *buffer, int n);
// false when the dated path would not fit its 260 bytes (name untouched).
bool MakeDatedMetaBasePath(char *name);
bool FindMetaBaseFile(char *path);
void DeleteAllMetaBases();
// Deletes a metabase file and its rollback journal.
void mbDeleteDbFile(const char *path);
int RenumberPlayTables(const char *game);
int MetaBaseEmptyTransaction(const char *table, char *name);
// Number of "*.db" files in the media folder; with index >= 0 the name of
// the file at that position goes into name (260 bytes).
int mbWalkMediaFiles(int index, char *name);

// ---- tables and tags (mbtags.cpp, mbtables.cpp) ----------------------------
bool MetaBaseTableExists(const char *name);
void InsertStringTag(const char *table, const char *tag, const char *value);
void InsertIntTag(const char *table, const char *tag, int32_t value);
int CopyTableTags(const char *clip, const char *fromSub, const char *toSub);
int CountTagsWithPrefix(const char *table, const char *prefix);
// Every table's name, in name order.
std::vector<std::string> mbTableList();

// ---- the shared connection's life (mbconn.cpp) ------------------------------
// Every use of g_metaBase, from the check for an open file to the last
// engine call, runs inside a MetaBaseUse; open, create and close swap the
// connection inside a MetaBaseChange, which waits for the uses in flight.
// Holds nest on one thread; a change lets go of the thread's own hold.
struct MetaBaseUse {
    MetaBaseUse();
    ~MetaBaseUse();
    MetaBaseUse(const MetaBaseUse &) = delete;
    MetaBaseUse &operator=(const MetaBaseUse &) = delete;
};
// Lets go of this thread's hold for the scope: around the worker threads'
// start and stop, which may wait for threads inside a metabase call.
struct MetaBaseLetGo {
    MetaBaseLetGo();
    ~MetaBaseLetGo();
    MetaBaseLetGo(const MetaBaseLetGo &) = delete;
    MetaBaseLetGo &operator=(const MetaBaseLetGo &) = delete;

private:
    int m_saved;
};
struct MetaBaseChange {
    MetaBaseChange();
    ~MetaBaseChange();
    MetaBaseChange(const MetaBaseChange &) = delete;
    MetaBaseChange &operator=(const MetaBaseChange &) = delete;

private:
    MetaBaseLetGo m_letGo;
};
// True when this thread holds the connection and a metabase is open.
bool MetaBaseIsOpen();
// A worker thread's state as its stop sees it: outside any metabase call,
// waiting for the connection, or holding it.
#define MB_WORKER_OUTSIDE 0
#define MB_WORKER_WAITING 1
#define MB_WORKER_HOLDING 2
#define MB_WORKER_IN_CHANNEL 3
// Marks a worker thread as inside a channel request for the scope: its stop
// lets it finish the request, as a metabase call (ended there, it would
// leave the core's call counts and the module's own locks taken for good).
class MetaBaseInChannel {
public:
    MetaBaseInChannel();
    ~MetaBaseInChannel();
    MetaBaseInChannel(const MetaBaseInChannel &) = delete;
    MetaBaseInChannel &operator=(const MetaBaseInChannel &) = delete;

private:
    LONG m_saved;
};
// Keeps this thread's hold through its channel requests for the scope: for
// a thread holding a lock that another holder may wait for (letting go
// there would let a close in between them).
class MetaBaseKeepHold {
public:
    MetaBaseKeepHold();
    ~MetaBaseKeepHold();
    MetaBaseKeepHold(const MetaBaseKeepHold &) = delete;
    MetaBaseKeepHold &operator=(const MetaBaseKeepHold &) = delete;
};
bool MetaBaseHoldKept();
// Which connection this thread's hold sees; MetaBaseSameFile is true while
// that connection is still the open one (no close, open or create since).
LONG MetaBaseFileId();
bool MetaBaseSameFile(LONG id);
// A request to a channel module, which takes as long as the module likes:
// the connection is let go for it and taken again after it, so a close
// waits only for engine calls. Callers that use the metabase afterwards
// check MetaBaseSameFile first.
template <typename Call> auto mbChannel(Call &&call) -> decltype(call())
{
    std::optional<MetaBaseLetGo> letGo;
    if (!MetaBaseHoldKept())
        letGo.emplace();
    MetaBaseInChannel inChannel;
    return call();
}
// Whether a metabase is open at this moment, for a thread that holds none.
bool MetaBaseOpenNow();
void MetaBaseMarkWorker(volatile LONG *state);
// Gives up the hold of a thread that was terminated while holding.
void MetaBaseHoldAbandoned();

// "begin immediate transaction;" now, "commit transaction;" by commit() or when the
// scope ends. Writes of all threads take turns, so each commit is its
// writer's own. A failed commit is logged and leaves no transaction open.
struct MetaBaseTransaction {
    MetaBaseTransaction();
    ~MetaBaseTransaction();
    MetaBaseTransaction(const MetaBaseTransaction &) = delete;
    MetaBaseTransaction &operator=(const MetaBaseTransaction &) = delete;
    // false when the commit failed (the write is not stored).
    bool commit();

private:
    static CRITICAL_SECTION *writeLock();   // made on first use
    CritSecLock m_lock;                     // taken first, let go last
    bool m_ended;
    bool m_committed;
};

// ---- the C boundary -----------------------------------------------------------
// Runs body and stops whatever it throws, as every export must: an error of
// the wrapper is logged, any other passes quietly; then failure() answers,
// still inside the handler.
template <typename Failure, typename Body> auto mbGuardWith(Failure &&failure, Body &&body) -> decltype(body())
{
    try {
        return body();
    } catch (CSQLite3Exception &e) {
        MetaBaseLog(e.errorMessage());
        return failure();
    } catch (...) {
        return failure();
    }
}
// The same with a fixed failure value.
template <typename R, typename Body> R mbGuard(R failure, Body &&body)
{
    return mbGuardWith([failure] { return failure; }, body);
}

// The same operations as the exports, letting the wrapper's exceptions
// through (the exports stop them with mbGuard).
int32_t mbOpen(char *path);
int32_t mbCreate(const char *path);
int32_t mbFileAdd(char *name, const char *subName, int32_t defaultTags, int32_t noGuid);
int32_t mbFileRename(const char *search, const char *newName);
int32_t mbFileRemove(const char *clip, const char *subName, const char *suffix);
int32_t mbTagIndex(const char *table, const char *tag);
int32_t mbGetTag(const char *table, int32_t index, char *tag, char *value, int32_t *intValue, int32_t *type);
int32_t mbSetTag(const char *table, const char *tag, const char *value, int32_t intValue, int32_t type);
int32_t mbGetAllTags(const char *table, char *list);
int32_t mbFileCount(const char *name, const char *subName, const char *suffix, const char *filter, int32_t all,
                    int32_t fileMode);
int32_t mbFileName(int32_t index, char *name, char *subName, char *suffix, const char *filter, int32_t all,
                   int32_t fileMode);
int32_t mbDefaultTags(const char *table, char *clip);
int32_t mbZEMTags(const char *table);

// ---- record interface (mbcmd.cpp; MetaBaseCmd is in core.h) -----------------
// Sends a record to this library's own router on channel -1 (qelCmd; in a
// pipe client the router of this process directly).
int32_t MetaBaseSelfRequest(Orvex *record);
// The get-value record asking for the open file's name (value code 170).
void mbNameRequest(Orvex *record);

// ---- worker threads, replay marks and the report (threads.cpp,
// replaymark.cpp, recordcheck.cpp, report.cpp; more in workers.h; the stop
// is in core.h) --------------------------------------------------------------
void MetaBaseStartInternalThreads(void);
int32_t MetaBaseSetReplayMark(const char *table, char *tag, const char *value, int32_t frame);
int32_t MetaBaseGetReplayMark(const char *table, const char *tag, char *piconPath, int32_t *frame);
int32_t MetaBaseDeletePicons(void);
void CheckRecordFile(Orvex *record);
int32_t MetaBaseOutputReport(char *game, int32_t mode);
void ExportPreviousPlayIfReviewed(const char *table, const char *playName);

#endif
