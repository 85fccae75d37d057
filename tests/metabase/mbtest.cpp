// The metabase tests' shared helpers (see mbtest.h).
#include "mbtest.h"
#include <windows.h>
#include <string.h>
#include "koutil.h"
#include "sqlite3.h"
#include "journal.h"

namespace {
// Gives the metabase tests a running library, a clean starting state and a second view of the
// files they write. The environment starts the library once and quits it at the end, while the
// fixture closes, empties and reconfigures the metabase around each test. Checks read through
// sqlRows, which opens its own SQLite connection, so they see what is on disk and not what the
// library reports; sqlTables and sqlTagRows are queries on top of it.
class LibraryEnv : public testing::Environment {
public:
    void SetUp() override
    {
        tsJournalStart();
        SetEnvironmentVariableA("QEL_SYSCALLS", (tsConfigDir() + "syscalls.txt").c_str());
        ASSERT_EQ(0, qelInit());
        ASSERT_EQ(0, qelStart());
    }
    void TearDown() override { qelQuit(); }
};
} // namespace

void mbLibraryEnvironment()
{
    // Googletest takes ownership of the environment and deletes it, so it must come from new.
    testing::AddGlobalTestEnvironment(new LibraryEnv);
}

Rows sqlRows(const std::string &path, const std::string &sql)
{
    Rows rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        // SQLite can hand back a handle even when the open fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return rows;
    }
    // Waits up to ten seconds for a lock held by the library's connection instead of failing at
    // once.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        sqlite3_close(db);
        return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); i++) {
            const unsigned char *t = sqlite3_column_text(st, i);
            row.push_back(t ? std::string((const char *)t, sqlite3_column_bytes(st, i)) : "<null>");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

std::vector<std::string> sqlTables(const std::string &path)
{
    std::vector<std::string> names;
    for (auto &r : sqlRows(path, "select name from sqlite_master where type='table' order by name"))
        names.push_back(r[0]);
    return names;
}

Rows sqlTagRows(const std::string &path, const std::string &table)
{
    // %w doubles any double quote inside the name; the quotes around it are needed because table
    // names contain "?" and "$".
    char *sql = sqlite3_mprintf("select MetaDataTag, sValue, iValue, Type from \"%w\" order by rowid", table.c_str());
    Rows rows = sqlRows(path, sql);
    sqlite3_free(sql);
    return rows;
}

std::string mbMediaDir()
{
    return tsConfigDir() + "media\\";
}

void mbSetDir(int n, const std::string &dir)
{
    char key[32];
    snprintf(key, sizeof(key), "QEL\\Internal%d", n);
    std::string v = dir;
    // The size counts the ending zero, so an empty dir is still written, as one byte.
    koCFGValueString(KO_ROOT_PROGRAM, key, "Dir", &v[0], (uint32_t)v.size() + 1, KO_CFG_WRITE);
}

void mbCleanMedia()
{
    CreateDirectoryA(mbMediaDir().c_str(), nullptr);
    tsEmptyFolder(mbMediaDir());
}

void mbPinTime(const std::string &when)
{
    SetEnvironmentVariableA("KORVANE_LOCAL_TIME", when.empty() ? nullptr : when.c_str());
}

std::string mbToday()
{
    SYSTEMTIME t;
    koOSGetLocalTime(&t);
    char s[16];
    snprintf(s, sizeof(s), "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return s;
}

std::string mbFileAdd(const char *clip, const char *sub)
{
    char name[260];
    snprintf(name, sizeof(name), "%s", clip);
    EXPECT_EQ(qelMetaBaseFileAdd(name, sub, 0, 1), 1) << clip << " " << sub;
    return name;
}

std::string mbSecondText(const Orvex &r)
{
    // With "PLAY_TYPE" as the first text, first is 9 and the second text starts 10 bytes into the
    // text area.
    size_t first = tsText(r).size();
    if (first + 1 >= ORVEX_TEXT_LEN)
        return "";
    return tsText(r, ORVEX_TEXT_OFFSET + first + 1);
}

void mbEnableTrace()
{
    uint32_t on = 1, off = 0;
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_dbmsg", &on, KO_CFG_WRITE);
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_log", &off, KO_CFG_WRITE);
}

void MetaBaseTest::SetUp()
{
    // The file has to be closed before the folder is emptied and metabase.db is deleted, since
    // Windows refuses to delete a file held open without delete sharing.
    qelMetaBaseClose();
    mbPinTime("");
    tsResetStore();
    mbCleanMedia();
    // Must follow tsResetStore, which drops the configured folder.
    mbSetDir(1, mbMediaDir());
    DeleteFileA((tsConfigDir() + "metabase.db").c_str());
    tsClearLog();
}

void MetaBaseTest::TearDown()
{
    qelMetaBaseClose();
    mbPinTime("");
}
