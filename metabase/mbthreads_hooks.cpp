// Replay marks, picture icons, the worker threads and the XML report are
// not built yet. Until they are, these answer as those operations do with
// no record file found and no thread running.
#include "metabase.h"

void MetaBaseStartInternalThreads(void)
{
}

int32_t MetaBaseSetReplayMark(const char *table, char *, const char *, int32_t)
{
    if (!MetaBaseTableExists(table)) {
        MetaBaseLog("Error while processing database request: Invalid table name");
        MetaBaseLog(table ? table : "");
        return -1;
    }
    MetaBaseLog("WARNING: Replay thread is NULL or inactive");
    return -1;
}

int32_t MetaBaseGetReplayMark(const char *table, const char *, char *piconPath, int32_t *)
{
    if (!g_metaBase.isOpen()) {
        MetaBaseLog("qelMetaBaseGetReplayMark: failed, database not open");
        return -1;
    }
    if (!MetaBaseTableExists(table)) {
        MetaBaseLog("qelMetaBaseGetReplayMark: failed, table doesn't exist");
        return -1;
    }
    if (piconPath)
        mbCopyCut(piconPath, MB_PATH_LEN, "Unable to locate record file");
    MetaBaseLog("qelMetaBaseGetReplayMark: failed, unable to construct file name");
    return -1;
}

int32_t MetaBaseDeletePicons(void)
{
    return 0;
}

void CheckRecordFile(Orvex *)
{
}

int32_t MetaBaseOutputReport(char *, int32_t)
{
    return 1;
}

void ExportPreviousPlayIfReviewed(const char *, const char *)
{
}
