/*
 * Starts the library once for the whole test program and provides the helpers its tests share. A
 * global GoogleTest environment clears the store, sets the media folder and trace option between
 * qelInit and qelStart, and quits the library after the last test. The helpers build request
 * records and send them through qelMetaBaseCmd, so games and plays are made the way a client would
 * make them. Results are read back over a separate read-only SQLite connection to the file the
 * library reports as open.
 */
#include "mb2env.h"
#include "qelapi.h"
#include "koutil.h"
#include "ksync.h"
#include "testsupport.h"
#include "journal.h"
#include <gtest/gtest.h>
#include <string.h>

std::string mediaDir()
{
    return tsConfigDir() + "media\\";
}

std::string recordHeader()
{
    return mediaDir() + "Mirelake.dhdr";
}

void advanceClock(int ms)
{
    // Adds to the present offset, so repeated calls accumulate.
    vsyncSetClockOffset(vsyncGetClockOffset() + ms);
}

Orvex makeRecord(uint32_t command, uint32_t flags, uint32_t code)
{
    Orvex r;
    InitCmdRecord(&r, command);
    r.cfFlags = flags;
    r.dwCmdAlt = code;
    return r;
}

std::string recordText(const Orvex &r)
{
    const char *t = (const char *)&r + ORVEX_TEXT_OFFSET;
    // A text that fills its whole area has no closing zero, so the length is bounded by the area.
    return std::string(t, strnlen(t, ORVEX_TEXT_LEN));
}

namespace {
class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        tsResetStore();
        tsJournalStart();
        CreateDirectoryA(mediaDir().c_str(), NULL);
        ASSERT_EQ(qelInit(), 0);
        char dir[260];
        snprintf(dir, sizeof(dir), "%s", mediaDir().c_str());
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal1", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal0", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
        // the metabase's trace goes to the family log, where tests read it
        uint32_t on = 1;
        koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_dbmsg", &on, KO_CFG_WRITE);
        ASSERT_EQ(qelStart(), 0);
        ASSERT_GE(qelGetMaxChannels(), 2);
    }
    void TearDown() override { qelQuit(); }
};
::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
} // namespace

#include "qelmeta.h"
#include "sqlite3.h"

Orvex mbRecord(uint32_t command, uint32_t code, const std::string &text, const std::string &second)
{
    Orvex r;
    InitCmdRecord(&r, command);
    r.dwCmdAlt = code;
    r.cfFlags = 0;
    snprintf((char *)&r + ORVEX_TEXT_OFFSET, ORVEX_TEXT_LEN, "%s", text.c_str());
    if (!second.empty())
        snprintf(r.szFileName, sizeof(r.szFileName), "%s", second.c_str());
    return r;
}

void newGame(const std::string &game)
{
    // An ASSERT failing here leaves only this function; the calling test runs on.
    Orvex r = mbRecord(ctSetValue, gsMBCreate, "x", game);
    ASSERT_EQ(qelMetaBaseCmd(&r), 1);
    r = mbRecord(ctSetValue, gsMBFileAdd, game + "?GameInfo$");
    r.dwPosition = 0;
    r.dwEnd = 1;
    ASSERT_EQ(qelMetaBaseCmd(&r), 1);
}

void addPlay(const std::string &game, int n)
{
    Orvex r = mbRecord(ctSetValue, gsMBFileAdd, game + "?Play" + std::to_string(n) + "$");
    r.dwPosition = 0;
    r.dwEnd = 1;
    ASSERT_EQ(qelMetaBaseCmd(&r), 1);
}

std::string metabasePath()
{
    char path[260] = "";
    qelMetaBaseGetName(path);
    return path;
}

std::vector<std::vector<std::string>> sqlRows(const std::string &sql, const std::string &file)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3 *db = nullptr;
    std::string path = file.empty() ? metabasePath() : file;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path;
        return rows;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); i++) {
                const unsigned char *t = sqlite3_column_text(st, i);
                // The text is fetched before its byte count, the order SQLite asks for, and NULL
                // stays distinct from an empty text.
                row.push_back(t ? std::string((const char *)t, sqlite3_column_bytes(st, i)) : "<null>");
            }
            rows.push_back(row);
        }
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    }
    // The statement has to go before the connection, which sqlite3_close would otherwise refuse to
    // close. After a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

bool waitFor(int ms, bool (*condition)(void *), void *context)
{
    // The condition is tested before the time limit, so even 0 ms gives one test. With 30 ms it is
    // tested at 0, 20 and 40.
    for (int waited = 0;; waited += 20) {
        if (condition(context))
            return true;
        if (waited >= ms)
            return false;
        Sleep(20);
    }
}
