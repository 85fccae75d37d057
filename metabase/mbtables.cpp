// Tag tables: add, rename, remove, count and find, with the tag filter.
#include "metabase.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include "koutil.h"

// Names go into the SQL through SQLite's %w, which doubles each double quote, so a table called
// a"b is written a""b and stays inside its quoted identifier. The text is copied out because the
// sqlite3_mprintf buffer has to be given back with sqlite3_free.
static std::string sqlQuoted(const char *format, const char *a, const char *b = nullptr)
{
    char *t = sqlite3_mprintf(format, a, b);
    if (!t)
        throw CSQLite3Exception(SQLITE_NOMEM, "out of memory", false);
    std::string s(t);
    sqlite3_free(t);
    return s;
}

// Opens name's file in the media folder when no metabase is open; with
// search, else the first "*.db" file there whose name contains it. false
// when none opens.
static bool openByName(const char *name, bool search)
{
    // Whatever file is open is accepted here, even when name means another one; mbFileCount
    // compares the names itself afterwards. The test sees an open file only while this thread has
    // a hold, so callers need a MetaBaseUse around them.
    if (MetaBaseIsOpen())
        return true;
    if (!name || !*name)
        return false;
    char dir[MB_PATH_LEN];
    GetInternalMediaDir(dir, 1);
    char path[MB_PATH_LEN];
    if (!mbCopy(path, sizeof(path), (std::string(dir) + name + ".db").c_str()))
        return false;
    if (search && !koOSFileExists(path))
        FindMetaBaseFile(path);
    // mbOpen answers 0 or -1 on failure, and -1 would read as true, hence the comparison with 1.
    // Its change lets go of this thread's hold and takes it back.
    return mbOpen(path) == 1;
}

// Answers 1 only when this call made the table, which RenumberPlayTables relies on to fill a
// repaired play once. -1 means no name or no file to work in; 0 means a name too long, a table
// already there or a failed write. name must be a writable buffer of MB_PATH_LEN.
int32_t mbFileAdd(char *name, const char *subName, int32_t defaultTags, int32_t noGuid)
{
    if (!name || !*name)
        return -1;
    if (!openByName(name, false))
        return -1;
    // "Clip" with sub name "Play3" gives "Clip?Play3$"; a GUID, when asked for, follows the "$" as
    // the suffix.
    std::string table = std::string(name) + "?" + (subName ? subName : "") + "$";
    if (noGuid == 0) {
        GUID g;
        char text[40] = "";
        koOSMakeGUID(&g);
        strSetGUID(text, &g, 0, 0);
        table += text;
    }
    if (table.size() >= MB_PATH_LEN)
        return 0;
    {
        // The statement is built before the transaction starts, so running out of memory here
        // throws with no write lock taken.
        std::string sql = sqlQuoted(
            "create table \"%w\" (MetaDataTag char(512), sValue char(512), iValue integer, Type integer);",
            table.c_str());
        // checked and made under one write lock: of two adds of one name,
        // one makes it and the other finds it
        MetaBaseTransaction t;
        if (MetaBaseTableExists(table.c_str())) {
            MetaBaseLog(table.c_str());
            return 0;
        }
        if (g_metaBase.execDML(sql.c_str()) < 0 || !t.commit())
            return 0;
    }
    // The create is committed by now. It has to be, since the default fill begins a transaction of
    // its own and SQLite does not nest them. A fill that answers -1 still leaves the answer at 1.
    if (defaultTags == 1) {
        char created[64];
        MetaBaseTimeText(created, sizeof(created));
        mbSetTag(table.c_str(), "Creation", created, 0, 1);
        mbDefaultTags(table.c_str(), name);
    } else {
        // The caller learns the full table name, with any generated GUID, from this copy.
        mbCopy(name, MB_PATH_LEN, table.c_str());
    }
    return 1;
}

// Renames the first listed table whose name contains search, keeping its sub name and making
// search the new suffix. With search "AB12" and new name "Game", "Clip?Play3$AB12" has "?" at 4
// and "$" at 10, so the sub name is the 5 characters from 5 and the result is "Game?Play3$AB12".
int32_t mbFileRename(const char *search, const char *newName)
{
    // every name contains the empty text: it would rename the first table
    if (!MetaBaseIsOpen() || !search || !*search || !newName)
        return 0;
    std::string old;
    for (const std::string &name : mbTableList()) {
        if (strstr(name.c_str(), search)) {
            old = name;
            break;
        }
    }
    if (old.empty())
        return 0;
    std::string sub;
    int q = FindCharIndex(old.c_str(), '?');
    if (q > 0) {
        size_t d = old.find('$', (size_t)q + 1);
        sub = old.substr((size_t)q + 1, d == std::string::npos ? std::string::npos : d - (size_t)q - 1);
    }
    std::string renamed = std::string(newName) + "?" + sub + "$" + search;
    if (renamed.size() >= MB_PATH_LEN)
        return 0;
    {
        std::string sql = sqlQuoted("alter table \"%w\" rename to \"%w\";", old.c_str(), renamed.c_str());
        MetaBaseTransaction t;
        g_metaBase.execDML(sql.c_str());
        if (!t.commit())
            return 0;
    }
    return MetaBaseTableExists(renamed.c_str()) ? 1 : 0;
}

// Unlike the rename, this needs the exact table: null parts count as empty text and nothing is
// searched. A missing table gives -1 before any transaction starts; after a commit the answer is
// what execDML gave.
int32_t mbFileRemove(const char *clip, const char *subName, const char *suffix)
{
    std::string table = std::string(clip ? clip : "") + "?" + (subName ? subName : "") + "$" + (suffix ? suffix : "");
    if (table.size() >= MB_PATH_LEN || !MetaBaseTableExists(table.c_str()))
        return -1;
    std::string sql = sqlQuoted("drop table \"%w\";", table.c_str());
    MetaBaseTransaction t;
    int changed = g_metaBase.execDML(sql.c_str());
    return t.commit() ? changed : -1;
}

// Tries the filter's items in order until one matches the table; a string
// tag matches when it contains the value (prefix false) or begins with it.
static bool filterMatches(const char *table, const char *filter, bool prefix)
{
    const char *p = filter;
    while (p && *p) {
        const char *comma = strchr(p, ',');
        size_t len = comma ? (size_t)(comma - p) : strlen(p);
        // An item of MB_ITEM_LEN or more is passed over, and the ones after it are still tried.
        if (len < MB_ITEM_LEN) {
            std::string item(p, len);
            std::string tag = item, value;
            // Only the first "=" divides, so "A=b=c" looks for "b=c" in tag A. Without "=" the
            // value is empty, which any stored string matches, so the item then asks only whether
            // the string tag exists.
            size_t eq = item.find('=');
            if (eq != std::string::npos) {
                tag = item.substr(0, eq);
                value = item.substr(eq + 1);
            }
            char tagBuf[MB_PATH_LEN], sValue[MB_PATH_LEN] = "";
            int32_t iValue = 0, type = 0;
            if (mbCopy(tagBuf, sizeof(tagBuf), tag.c_str()) &&
                mbGetTag(table, -1, tagBuf, sValue, &iValue, &type) == 1) {
                if (type == 1) {
                    if (prefix ? strncmp(sValue, value.c_str(), value.size()) == 0 : strstr(sValue, value.c_str()) != nullptr)
                        return true;
                } else if (iValue == mbDecimal(value.c_str())) {
                    return true;
                }
            }
        }
        p = comma ? comma + 1 : nullptr;
    }
    return false;
}

static bool given(const char *s)
{
    return s && *s;
}

// The table tests shared by the count and the search.
static bool tablePasses(const std::string &table, const char *name, const char *subName, const char *suffix,
                        const char *filter, int32_t all, bool prefix)
{
    const char *t = table.c_str();
    // A suffix decides alone: name, sub name, filter and all are then ignored.
    if (given(suffix))
        return strstr(t, suffix) != nullptr;
    if (!given(name) && !given(subName) && !given(filter))
        return true;
    int tests = 0, passed = 0;
    if (given(name)) {
        tests++;
        passed += strstr(t, name) != nullptr;
    }
    if (given(subName)) {
        tests++;
        passed += strstr(t, subName) != nullptr;
    }
    if (given(filter)) {
        tests++;
        passed += filterMatches(t, filter, prefix);
    }
    // For "Clip?Play3$" with name "Clip" and sub name "Play4", one of two tests passes: the table
    // is taken when all is 0 and refused otherwise.
    return all ? passed == tests : passed > 0;
}

int32_t mbFileCount(const char *name, const char *subName, const char *suffix, const char *filter, int32_t all,
                    int32_t fileMode)
{
    // Positions start at 0, so index -1 matches no file and the walk copies no name.
    if (!given(name) && fileMode != 0)
        return mbWalkMediaFiles(-1, nullptr);
    if (!openByName(name, true))
        return -1;
    // The open file may not be the one asked for, so it is asked its own name, and anything but an
    // exact match, case included, gives -1.
    if (given(name)) {
        Orvex r;
        mbNameRequest(&r);
        MetaBaseSelfRequest(&r);
        char answer[MB_PATH_LEN];
        mbCopyCut(answer, sizeof(answer), r.arbID);
        if (strcmp(name, answer) != 0)
            return -1;
    }
    char local[MB_PATH_LEN] = "";
    if (given(name)) {
        if (!mbCopy(local, sizeof(local), name))
            return -1;
        if (strstr(local, ".db"))
            *strchr(local, '.') = 0;
        if (!EscapeTableName(local, 0))
            return -1;
    }
    int32_t count = 0;
    for (const std::string &table : mbTableList()) {
        if (tablePasses(table, local, subName, suffix, filter, all, false))
            count++;
    }
    return count;
}

// Finds the next match at or after index and answers its position plus one, ready to be the next
// index. With five tables and matches at 1 and 3, index 0 gives 2, 2 gives 4 and 4 gives -1. Index
// 5 gives 5 again, so an answer not above index means nothing was found.
int32_t mbFileName(int32_t index, char *name, char *subName, char *suffix, const char *filter, int32_t all,
                   int32_t fileMode)
{
    if (index < 0)
        return -1;
    if (!given(name) && fileMode != 0)
        return mbWalkMediaFiles(index, name);
    if (!MetaBaseIsOpen())
        return -1;
    if (name && !EscapeTableName(name, 0))
        return -1;
    // These buffers carry the filters in and the found parts out, so a caller walking on must set
    // its filters again before each call.
    std::string n = name ? name : "", s = subName ? subName : "", x = suffix ? suffix : "";
    std::string f = filter ? filter : "";
    std::vector<std::string> tables = mbTableList();
    for (int32_t pos = index; pos < (int32_t)tables.size(); pos++) {
        const std::string &table = tables[(size_t)pos];
        // String tags must begin with the filter value here, while mbFileCount accepts it
        // anywhere: "XY" matches "WXY" there but not here, so the two can disagree.
        if (!tablePasses(table, n.c_str(), s.c_str(), x.c_str(), f.c_str(), all, true))
            continue;
        std::string rest = table;
        // "Clip?Play3$AB12" comes apart as suffix "$AB12", with its "$", sub name "Play3", without
        // its "?", and name "Clip". Searching from 1 leaves a leading mark in the name.
        size_t d = rest.find('$', 1);
        if (d != std::string::npos) {
            if (suffix)
                mbCopyCut(suffix, MB_PATH_LEN, rest.substr(d).c_str());
            rest.resize(d);
        }
        size_t q = rest.find('?', 1);
        if (q != std::string::npos) {
            if (subName)
                mbCopyCut(subName, MB_PATH_LEN, rest.substr(q + 1).c_str());
            rest.resize(q);
        } else if (subName) {
            subName[0] = 0;
        }
        if (name)
            mbCopyCut(name, MB_PATH_LEN, rest.c_str());
        return pos + 1;
    }
    return index == (int32_t)tables.size() ? index : -1;
}

extern "C" int32_t qelMetaBaseFileAdd(char *name, const char *subName, int32_t defaultTags, int32_t noGuid)
{
    // The hold comes first because the functions below see no open metabase without one.
    MetaBaseUse use;
    return mbGuard(0, [&] { return mbFileAdd(name, subName, defaultTags, noGuid); });
}

extern "C" int32_t qelMetaBaseFileRename(const char *search, const char *newName)
{
    MetaBaseUse use;
    return mbGuard(0, [&] { return mbFileRename(search, newName); });
}

extern "C" int32_t qelMetaBaseFileRemove(const char *clip, const char *subName, const char *suffix)
{
    MetaBaseUse use;
    return mbGuard(-1, [&] { return mbFileRemove(clip, subName, suffix); });
}

extern "C" int32_t qelMetaBaseFileCount(const char *name, const char *subName, const char *suffix,
                                        const char *filter, int32_t all, int32_t fileMode)
{
    MetaBaseUse use;
    // Zero is a real count, so a failure has to answer -1.
    return mbGuard(-1, [&] { return mbFileCount(name, subName, suffix, filter, all, fileMode); });
}

extern "C" int32_t qelMetaBaseFileName(int32_t index, char *name, char *subName, char *suffix,
                                       const char *filter, int32_t all, int32_t fileMode)
{
    MetaBaseUse use;
    return mbGuard(-1, [&] { return mbFileName(index, name, subName, suffix, filter, all, fileMode); });
}
