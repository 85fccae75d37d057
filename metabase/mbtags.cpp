// Tag rows: existence check, reads in tag order, writes in their own
// transactions, copies between tables, the replay-mark count.
#include "metabase.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// Owns one sqlite3_mprintf text.
struct SqlText {
    char *text;
    explicit SqlText(char *t) : text(t)
    {
        // sqlite3_mprintf answers null when memory runs out. Throwing here leaves nothing to free,
        // and past this point text is never null for the statements built from it.
        if (!text)
            throw CSQLite3Exception(SQLITE_NOMEM, "out of memory", false);
    }
    ~SqlText() { sqlite3_free(text); }
    // A copy would free the same text a second time.
    SqlText(const SqlText &) = delete;
    SqlText &operator=(const SqlText &) = delete;
};

bool MetaBaseTableExists(const char *name)
{
    // MetaBaseIsOpen also wants this thread to hold the connection, so a caller outside a
    // MetaBaseUse gets false even while a file is open.
    if (!MetaBaseIsOpen() || !name || !*name)
        return false;
    return g_metaBase.tableExists(name);
}

static void insertRow(const char *table, const char *tag, const char *value, int32_t intValue, int32_t type)
{
    // A table name cannot be a bound parameter, so it goes into the text; %w doubles embedded
    // double quotes, which keeps the name one identifier. The values follow the column order
    // MetaDataTag, sValue, iValue, Type.
    SqlText sql(sqlite3_mprintf("insert into \"%w\" values (?, ?, ?, ?);", table));
    CSQLite3Statement st = g_metaBase.compileStatement(sql.text);
    st.bind(1, tag ? tag : "");
    st.bind(2, value ? value : "");
    st.bind(3, (int)intValue);
    st.bind(4, (int)type);
    st.execDML();
}

// Takes value and tag as they come, without insertRow's null replacement: mbSetTag has already
// ruled out null for both. Rows sharing the tag all get the new values.
static void updateRow(const char *table, const char *tag, const char *value, int32_t intValue, int32_t type)
{
    SqlText sql(sqlite3_mprintf("update \"%w\" set sValue = ?, iValue = ?, Type = ? where MetaDataTag = ?;", table));
    CSQLite3Statement st = g_metaBase.compileStatement(sql.text);
    st.bind(1, value);
    st.bind(2, (int)intValue);
    st.bind(3, (int)type);
    st.bind(4, tag);
    st.execDML();
}

void InsertStringTag(const char *table, const char *tag, const char *value)
{
    insertRow(table, tag, value, 0, 1);
}

void InsertIntTag(const char *table, const char *tag, int32_t value)
{
    insertRow(table, tag, "", value, 2);
}

// One row of a tag table as read.
struct TagRow {
    std::string tag;
    std::string sValue;
    int32_t iValue;
    int32_t type;
};

// Calls visit(row, position) for each row in tag order until it answers true.
template <typename Visit> static void readRows(const char *table, Visit visit)
{
    // Column 1 is the tag name. Positions count from 0 in this order, so inserting a tag shifts
    // the position of those sorting after it.
    SqlText sql(sqlite3_mprintf("select * from \"%w\" order by 1;", table));
    CSQLite3Query q = g_metaBase.execQuery(sql.text);
    int position = 0;
    while (!q.eof()) {
        TagRow row;
        row.tag = q.getStringField(0, "");
        row.sValue = q.getStringField(1, "");
        row.iValue = q.getIntField(2, 0);
        row.type = q.getIntField(3, 0);
        if (visit(row, position))
            return;
        position++;
        q.nextRow();
    }
}

int32_t mbTagIndex(const char *table, const char *tag)
{
    if (!MetaBaseTableExists(table) || !tag)
        return -1;
    int32_t found = -1;
    readRows(table, [&](const TagRow &row, int position) {
        // The whole name must match, case included.
        if (row.tag == tag) {
            found = position;
            return true;
        }
        return false;
    });
    return found;
}

int32_t mbGetTag(const char *table, int32_t index, char *tag, char *value, int32_t *intValue, int32_t *type)
{
    if (!MetaBaseTableExists(table))
        return 0;
    // Index -1 means lookup by name, which needs a tag to compare with. Any other negative index
    // equals no position and ends as not found.
    if (index == -1 && !tag)
        return 0;
    bool found = false;
    TagRow hit;
    std::string wanted = (index == -1) ? tag : "";
    readRows(table, [&](const TagRow &row, int position) {
        if ((index == -1 && row.tag == wanted) || (index != -1 && position == index)) {
            hit = row;
            found = true;
            return true;
        }
        return false;
    });
    if (!found)
        return 0;
    // In a lookup by name tag is the caller's input and is left alone; only a lookup by index
    // writes it.
    if (index != -1 && tag)
        mbCopyCut(tag, MB_PATH_LEN, hit.tag.c_str());
    if (type)
        *type = hit.type;
    if (hit.type == 1) {
        if (value)
            mbCopyCut(value, MB_PATH_LEN, hit.sValue.c_str());
        // The reading stops at the first character that is no digit, so a stored "12:30" gives 12.
        // For a row of another type, value is not written.
        if (intValue)
            *intValue = mbDecimal(hit.sValue.c_str());
    } else if (intValue) {
        *intValue = hit.iValue;
    }
    return 1;
}

int32_t mbSetTag(const char *table, const char *tag, const char *value, int32_t intValue, int32_t type)
{
    if (!MetaBaseTableExists(table) || !tag)
        return -1;
    if (!value)
        value = "";
    {
        // found and written under one write lock: two writers of a new tag
        // leave one row
        MetaBaseTransaction t;
        bool exists = mbTagIndex(table, tag) >= 0;
        if (exists)
            updateRow(table, tag, value, intValue, type);
        else
            insertRow(table, tag, value, intValue, type);
        // A failed commit stored nothing, so the follow-up steps below are skipped.
        if (!t.commit())
            return -1;
    }

    const char *q = strchr(table, '?');
    // The "$" keeps "Play10$" from passing as play 1. "Game1?Play1$" leads to "Game1?GameInfo$".
    // The nested call opens its own transaction, so the one above must have ended. Its tag
    // START_TIME meets neither condition here, so the nesting stops after one level.
    if (strstr(table, "Play1$") && strstr(tag, "_TIMECODE_START") && q) {
        std::string game(table, (size_t)(q - table));
        game += "?GameInfo$";
        if (game.size() < MB_PATH_LEN)
            mbSetTag(game.c_str(), "START_TIME", value, intValue, type);
    }
    if (strstr(tag, "_TIMECODE_START") && strstr(table, "Play") && !strstr(table, "Play1$")) {
        // "Game1?Play2$" gives "Play2$", and dropping the last character leaves "Play2". The empty
        // check matters because pop_back on an empty string is undefined.
        std::string sub = q ? std::string(q + 1) : std::string(table);
        if (!sub.empty())
            sub.pop_back();
        if (sub.size() > 63)
            sub.resize(63);
        MetaBaseLog("Exporting clip now");
        MetaBaseLog(sub.c_str());
        ExportPreviousPlayIfReviewed(table, sub.c_str());
    }
    return 0;
}

int32_t mbGetAllTags(const char *table, char *list)
{
    if (!MetaBaseTableExists(table))
        return 0;
    int32_t rows = 0;
    std::string out;
    bool full = false;
    // The visitor never answers true, so the rows after a full list are still counted. Once one
    // row does not fit, later ones are left out too, even shorter ones.
    readRows(table, [&](const TagRow &row, int) {
        rows++;
        if (full)
            return false;
        std::string entry = row.tag + "=";
        entry += row.type == 1 ? row.sValue : std::to_string(row.iValue);
        std::string next = out.empty() ? entry : out + "$" + entry;
        // With >= one byte stays free for the closing zero: 1039 characters fit, 1040 do not.
        if (next.size() >= QEL_MB_LIST_LEN)
            full = true;
        else
            out = next;
        return false;
    });
    if (list)
        mbCopyCut(list, QEL_MB_LIST_LEN, out.c_str());
    return rows;
}

int CopyTableTags(const char *clip, const char *fromSub, const char *toSub)
{
    std::string from = std::string(clip) + "?" + fromSub + "$";
    std::string to = std::string(clip) + "?" + toSub + "$";
    if (from.size() >= MB_PATH_LEN || to.size() >= MB_PATH_LEN)
        return 0;
    if (!MetaBaseTableExists(from.c_str()) || !MetaBaseTableExists(to.c_str()))
        return 0;
    // read first, then write: the writes run their own transactions
    std::vector<TagRow> rows;
    readRows(from.c_str(), [&](const TagRow &row, int) {
        rows.push_back(row);
        return false;
    });
    // a write's export lets go of the connection: the rest goes only to the
    // same file
    LONG file = MetaBaseFileId();
    for (const TagRow &row : rows) {
        // Asked before each row, as any of the writes may have let a different file in. On 0 the
        // rows written so far stay in the target.
        if (!MetaBaseSameFile(file))
            return 0;
        // A tag the target already has is overwritten; its other tags stay.
        mbSetTag(to.c_str(), row.tag.c_str(), row.sValue.c_str(), row.iValue, row.type);
    }
    return 1;
}

// The names of every table, in name order.
std::vector<std::string> mbTableList()
{
    std::vector<std::string> names;
    if (!MetaBaseIsOpen())
        return names;
    CSQLite3Query q = g_metaBase.execQuery("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    while (!q.eof()) {
        names.push_back(q.getStringField(0, ""));
        q.nextRow();
    }
    return names;
}

// Looks only at the first table in name order whose name contains the given text. The answer is -1
// with no metabase open and 0 when no name matches.
int CountTagsWithPrefix(const char *table, const char *prefix)
{
    if (!MetaBaseIsOpen())
        return -1;
    for (const std::string &name : mbTableList()) {
        if (!strstr(name.c_str(), table))
            continue;
        int count = 0;
        for (int i = 0;; i++) {
            char tag[MB_PATH_LEN] = "", value[MB_PATH_LEN] = "";
            int32_t iv = 0, type = 0;
            // Walks the positions until one has no row: three rows take four calls.
            if (mbGetTag(name.c_str(), i, tag, value, &iv, &type) != 1)
                break;
            // With prefix "REPLAY", the tags REPLAY, REPLAY2, REPLAY2_REVIEWED and REPLAY_COUNT
            // count as 2, since the last two are bookkeeping rows and not marks.
            if (tag[0] == 'R' && strncmp(tag, prefix, strlen(prefix)) == 0 && !strstr(tag, "REPLAY_COUNT") &&
                !strstr(tag, "_REVIEWED"))
                count++;
        }
        return count;
    }
    return 0;
}

extern "C" int32_t qelMetaBaseTagIndex(const char *table, const char *tag)
{
    // Declared outside the guarded body, so the hold outlasts the query objects inside it and the
    // logging of an error.
    MetaBaseUse use;
    return mbGuard(-1, [&] { return mbTagIndex(table, tag); });
}

extern "C" int32_t qelMetaBaseGetTag(const char *table, int32_t index, char *tag, char *value,
                                     int32_t *intValue, int32_t *type)
{
    MetaBaseUse use;
    return mbGuard(0, [&] { return mbGetTag(table, index, tag, value, intValue, type); });
}

extern "C" int32_t qelMetaBaseSetTag(const char *table, const char *tag, const char *value,
                                     int32_t intValue, int32_t type)
{
    MetaBaseUse use;
    // An engine error gives the same -1 as a missing table; the log tells them apart.
    return mbGuard(-1, [&] { return mbSetTag(table, tag, value, intValue, type); });
}

extern "C" int32_t qelMetaBaseGetAllTags(const char *table, char *list)
{
    MetaBaseUse use;
    return mbGuard(0, [&] { return mbGetAllTags(table, list); });
}

extern "C" int32_t qelMetaBaseGetName(char *path)
{
    MetaBaseUse use;
    if (!MetaBaseIsOpen())
        return 0;
    // A null path is accepted and makes this a plain test for an open metabase.
    if (path)
        mbCopyCut(path, MB_PATH_LEN, g_metaBaseName);
    return 1;
}
