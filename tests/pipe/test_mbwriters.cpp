// Two client processes writing the same new tags of the server's metabase
// at the same moment, through the real pipe: the server keeps one row per
// tag. The file is read back with SQLite afterwards.
#include "pipetest.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string.h>
#include "sqlite3.h"

namespace {

const int kTags = 50, kRounds = 3;

std::string roundTable(int round)
{
    return "Same?Round" + std::to_string(round) + "$";
}

// A server host in a child process whose media folder holds "Same.db"
// with one empty tag table per round; this process opens it through the
// pipe.
class SameTagsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        media = tsConfigDir() + "media\\";
        CreateDirectoryA(media.c_str(), nullptr);
        path = media + "Same.db";
        DeleteFileA(path.c_str());
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        for (int round = 1; round <= kRounds; round++) {
            std::string sql = "create table \"" + roundTable(round) +
                              "\" (MetaDataTag char(512), sValue char(512), iValue integer, Type integer);";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);

        stopName = "qelSameTagsStop" + std::to_string(GetCurrentProcessId());
        tsSetModuleScript("# no rules\n");
        host.start(ptProgram("pipehost.exe") + " serve --env KORVANE_CFG_KEY=" + tsCfgKey() +
                       "\\server --env KORVANE_LOG_FILE=" + tsConfigDir() + "server.log --stop " + stopName +
                       " --life 90000 --media " + media,
                   120000);
        ASSERT_TRUE(ptWaitForPipe(20000)) << host.output();
        ASSERT_EQ(qelInit(), 0);
        ASSERT_EQ(qelIsInProcess(), 0);
        ASSERT_EQ(qelOpen(0), 0);
        Orvex open = tsOnChannel(0, tsRecord(ctSetValue, 0, gsMBOpen));
        strcpy(open.szFileName, path.c_str());
        ASSERT_EQ(qelCmd(0, &open), 0);
        ASSERT_EQ(open.dwPosition, 1);
    }
    void TearDown() override
    {
        Orvex close = tsOnChannel(0, tsRecord(ctSetValue, 0, gsMBClose));
        qelCmd(0, &close);
        qelClose(0);
        qelQuit();
        ptAskStop(stopName);
        host.wait();
        tsSetModuleScript("");
    }
    std::string media, path, stopName;
    BackgroundChild host;
};

} // namespace

// Each round both clients are connected and waiting before either starts;
// then both write T0..T49 in the same order, so each new tag is written by
// two server connections at once.
TEST_F(SameTagsServer, TwoClientsWritingTheSameNewTagsLeaveOneRowEach)
{
    std::string sync = "qelSameTags" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
    HANDLE ready = CreateSemaphoreA(nullptr, 0, 100, sync.c_str());
    ASSERT_TRUE(ready);
    std::vector<HANDLE> go;
    for (int round = 1; round <= kRounds; round++)
        go.push_back(CreateEventA(nullptr, TRUE, FALSE, (sync + "_" + std::to_string(round)).c_str()));

    BackgroundChild clients[2];
    for (int i = 0; i < 2; i++)
        clients[i].start(ptProgram("pipehost.exe") + " mbsame --name " + std::to_string(i + 1) + " --sync " + sync +
                             " --count " + std::to_string(kTags) + " --rounds " + std::to_string(kRounds),
                         90000);
    for (int round = 1; round <= kRounds; round++) {
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(WaitForSingleObject(ready, 40000), WAIT_OBJECT_0) << "a client never got to round " << round;
        SetEvent(go[(size_t)round - 1]);
    }
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(clients[i].wait(), 0) << clients[i].output();
    for (HANDLE h : go)
        CloseHandle(h);
    CloseHandle(ready);

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    for (int round = 1; round <= kRounds; round++) {
        SCOPED_TRACE(roundTable(round));
        std::map<std::string, std::vector<int>> rows;
        std::string sql = "select MetaDataTag, iValue from \"" + roundTable(round) + "\"";
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        int total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            rows[(const char *)sqlite3_column_text(st, 0)].push_back(sqlite3_column_int(st, 1));
            total++;
        }
        sqlite3_finalize(st);
        EXPECT_EQ(total, kTags);
        EXPECT_EQ(rows.size(), (size_t)kTags);
        for (auto &row : rows) {
            EXPECT_EQ(row.second.size(), 1u) << row.first << " stored more than once";
            int n = atoi(row.first.c_str() + 1);
            EXPECT_TRUE(row.second[0] == 1000 + n || row.second[0] == 2000 + n) << row.first << "=" << row.second[0];
        }
    }
    sqlite3_close(db);
}
