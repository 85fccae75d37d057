// The metabase under load: many threads calling its exports and text
// commands while another closes and reopens it, and writes whose commit
// fails. The file is read back with SQLite afterwards.
#include "mbtest.h"
#include "immutable.h"
#include <windows.h>
#include <string.h>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include "koutil.h"
#include "sqlite3.h"

typedef MetaBaseTest MetaBaseLoad;

namespace {

const DWORD kRunMs = 10000;

// What the threads of a run share: the stop, the writes that answered
// success, and how much each kind of call got done.
struct LoadRun {
    std::string path;
    std::atomic<bool> stop{false};
    std::atomic<int> closes{0}, reads{0}, failed{0};
    std::mutex lock;
    std::map<std::string, int32_t> stored; // "table|tag" -> value
    void keep(const std::string &table, const std::string &tag, int32_t value)
    {
        std::lock_guard<std::mutex> held(lock);
        stored[table + "|" + tag] = value;
    }
};

struct Job {
    LoadRun *run;
    int n;
};

std::string play(int n)
{
    return "Stress?Play" + std::to_string(n) + "$";
}

// Inserts new tags into its own play table, by the export and by the text
// command in turn.
DWORD WINAPI writer(void *p)
{
    Job *job = (Job *)p;
    LoadRun &run = *job->run;
    std::string table = play(job->n);
    for (int i = 0; !run.stop; i++) {
        std::string tag = "W" + std::to_string(job->n) + "_" + std::to_string(i);
        int32_t rc;
        if (i % 2 == 0) {
            rc = qelMetaBaseSetTag(table.c_str(), tag.c_str(), "", i, 2);
        } else {
            Orvex r = tsRecord(ctSetValue, 0, gsMBSetTag, table + "," + tag + "=" + std::to_string(i));
            r.lSpeed = 2;
            rc = qelMetaBaseCmd(&r);
        }
        if (rc == 0)
            run.keep(table, tag, i);
        else
            run.failed++;
    }
    return 0;
}

// Reads every way there is; the count opens the game's file by its name
// when it finds none open.
DWORD WINAPI reader(void *p)
{
    Job *job = (Job *)p;
    LoadRun &run = *job->run;
    for (int i = 0; !run.stop; i++) {
        std::string table = play(i % 4 + 1);
        char tag[260] = "", value[260] = "", list[QEL_MB_LIST_LEN] = "";
        int32_t iv = 0, type = 0;
        switch (i % 6) {
        case 0:
            qelMetaBaseGetTag(table.c_str(), i % 5, tag, value, &iv, &type);
            break;
        case 1:
            qelMetaBaseFileCount("Stress", "Play", "", "", 1, 0);
            break;
        case 2: {
            char name[260] = "Stress", sub[260] = "", suffix[260] = "";
            qelMetaBaseFileName(i % 3, name, sub, suffix, "", 0, 0);
            break;
        }
        case 3:
            qelMetaBaseGetAllTags(table.c_str(), list);
            break;
        case 4: {
            Orvex r = tsRecord(ctGetValue, 0, gsMBTag, table + ",W1_0");
            r.dwPosition = -1;
            r.cfFlags = cfTagDirect;
            qelMetaBaseCmd(&r);
            break;
        }
        default: {
            Orvex r = tsRecord(ctGetValue, 0, gsMBDump, table);
            qelMetaBaseCmd(&r);
            break;
        }
        }
        // the report holds the connection across its channel requests
        if (job->n == 1 && i % 50 == 0) {
            char game[260] = "Stress";
            qelOutputReport(game, 1);
        }
        run.reads++;
    }
    return 0;
}

// Sets replay marks (two rows each) on its own table, which opens the
// game's file of today itself when none is open.
DWORD WINAPI marker(void *p)
{
    Job *job = (Job *)p;
    LoadRun &run = *job->run;
    for (int i = 0; !run.stop && i < 60; i++) {
        char tag[260];
        snprintf(tag, sizeof(tag), "REPLAY%d", 1000 + i);
        int32_t frame = 5000 + i;
        if (qelMetaBaseSetReplayMark("Stress?Marks$", tag, "", frame) == frame) {
            run.keep("Stress?Marks$", tag, frame);
            run.keep("Stress?Marks$", std::string(tag) + "_REVIEWED", 0);
        }
        Sleep(100);
    }
    return 0;
}

// Closes and opens, by the exports and by text commands (the open starts
// the worker threads, the close stops them).
DWORD WINAPI closer(void *p)
{
    Job *job = (Job *)p;
    LoadRun &run = *job->run;
    for (int i = 0; !run.stop; i++) {
        if (i % 2 == 0) {
            qelMetaBaseClose();
        } else {
            Orvex r = tsRecord(ctSetValue, 0, gsMBClose, "");
            qelMetaBaseCmd(&r);
        }
        run.closes++;
        Sleep(i % 4);
        if (i % 3 == 0) {
            char path[260];
            strcpy(path, run.path.c_str());
            qelMetaBaseOpen(path);
        } else {
            Orvex r = tsRecord(ctSetValue, 0, gsMBOpen, "", run.path);
            qelMetaBaseCmd(&r);
        }
        Sleep(i % 7);
    }
    return 0;
}

} // namespace

// Ten threads on the metabase while an eleventh closes and reopens it:
// nothing crashes or hangs, and every write that answered success is in
// the file.
TEST_F(MetaBaseLoad, CloseAndReopenWhileOthersUseIt)
{
    LoadRun run;
    run.path = mbMediaDir() + "Stress_" + mbToday() + ".db";
    char reports[260];
    snprintf(reports, sizeof(reports), "%s", tsConfigDir().c_str());
    koCFGValueString(KO_ROOT_PROGRAM, "QEL\\NetServer\\HttpDirs", "Path", reports, sizeof(reports), KO_CFG_WRITE);
    ASSERT_EQ(qelMetaBaseCreate(run.path.c_str()), 1);
    for (const char *sub : {"Play1", "Play2", "Play3", "Play4", "Marks"}) {
        char name[260] = "Stress";
        ASSERT_EQ(qelMetaBaseFileAdd(name, sub, 0, 1), 1);
    }

    std::vector<Job> jobs;
    std::vector<LPTHREAD_START_ROUTINE> kinds;
    for (int n = 1; n <= 4; n++) {
        jobs.push_back({&run, n});
        kinds.push_back(writer);
    }
    for (int n = 1; n <= 5; n++) {
        jobs.push_back({&run, n});
        kinds.push_back(reader);
    }
    jobs.push_back({&run, 0});
    kinds.push_back(marker);
    jobs.push_back({&run, 0});
    kinds.push_back(closer);
    std::vector<HANDLE> threads;
    for (size_t i = 0; i < jobs.size(); i++)
        threads.push_back(CreateThread(nullptr, 0, kinds[i], &jobs[i], 0, nullptr));
    Sleep(kRunMs);
    run.stop = true;
    // a hang detector: a call that waits for good never comes back
    DWORD waited = WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, 90000);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "a metabase call did not come back";
    for (HANDLE h : threads)
        CloseHandle(h);
    qelMetaBaseClose();

    EXPECT_GT(run.closes.load(), 20);
    EXPECT_GT(run.reads.load(), 100);
    EXPECT_GT(run.stored.size(), 100u);
    std::map<std::string, int32_t> inFile;
    for (const std::string &table : sqlTables(run.path))
        for (auto &row : sqlTagRows(run.path, table))
            inFile[table + "|" + row[0]] = atoi(row[2].c_str());
    int missing = 0;
    for (auto &w : run.stored) {
        auto found = inFile.find(w.first);
        if (found == inFile.end() || found->second != w.second) {
            if (missing++ < 10)
                ADD_FAILURE() << "answered written, not in the file: " << w.first << " = " << w.second;
        }
    }
    EXPECT_EQ(missing, 0) << "of " << run.stored.size() << " writes that answered success";
}

namespace {

struct HeldWrite {
    std::string table;
    int32_t result = 1;
};

DWORD WINAPI writeHeld(void *p)
{
    HeldWrite *w = (HeldWrite *)p;
    w->result = qelMetaBaseSetTag(w->table.c_str(), "HELD", "", 99, 2);
    return 0;
}

DWORD WINAPI closeMetaBase(void *)
{
    qelMetaBaseClose();
    return 0;
}

bool logHas(const char *line)
{
    return tsLogCount(line) >= 1;
}

// The write lock of a file, held by a connection of the test's own.
struct WriteLock {
    sqlite3 *db = nullptr;
    bool take(const std::string &path)
    {
        return sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
               sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void release()
    {
        if (db)
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~WriteLock() { release(); }
};

} // namespace

// A write waits in the engine (another connection holds the file's write
// lock) when the metabase is closed: the close waits for it instead of
// closing the connection under it, and the write is stored. (A close that
// does not wait is mostly still held off by the engine's own mutex, so the
// sign of it is the close going ahead while the write is in flight.)
TEST_F(MetaBaseLoad, ACloseWaitsForAWriteInsideTheEngine)
{
    std::string path = mbMediaDir() + "Held_" + mbToday() + ".db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    char name[260] = "Held";
    ASSERT_EQ(qelMetaBaseFileAdd(name, "Play1", 0, 1), 1);
    mbEnableTrace();
    WriteLock other;
    ASSERT_TRUE(other.take(path));

    HeldWrite held;
    held.table = "Held?Play1$";
    HANDLE writing = CreateThread(nullptr, 0, writeHeld, &held, 0, nullptr);
    Sleep(1000); // the write is in its busy wait now
    ASSERT_EQ(WaitForSingleObject(writing, 0), (DWORD)WAIT_TIMEOUT) << "the write did not wait for the lock";
    tsClearLog();
    HANDLE closing = CreateThread(nullptr, 0, closeMetaBase, nullptr, 0, nullptr);
    EXPECT_TRUE(tsWaitFor(5000, [] { return logHas("STATUS(qeliFsql): Closing Internal Threads"); })) << tsLogText();
    EXPECT_FALSE(tsWaitFor(1500, [] { return logHas("STATUS(qeliFsql): Closing Database"); }))
        << "closed under a call in flight: " << tsLogText();
    EXPECT_EQ(WaitForSingleObject(closing, 0), (DWORD)WAIT_TIMEOUT);

    other.release();
    // a hang detector
    ASSERT_EQ(WaitForSingleObject(writing, 30000), (DWORD)WAIT_OBJECT_0) << tsLogText();
    ASSERT_EQ(WaitForSingleObject(closing, 30000), (DWORD)WAIT_OBJECT_0) << tsLogText();
    CloseHandle(writing);
    CloseHandle(closing);
    EXPECT_EQ(held.result, 0);
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Closing Database"), 1) << tsLogText();
    EXPECT_EQ(sqlRows(path, "select iValue from \"Held?Play1$\" where MetaDataTag = 'HELD'"),
              (Rows{{"99"}}));
    EXPECT_EQ(qelMetaBaseSetTag(held.table.c_str(), "AFTER", "", 1, 2), -1); // closed now
}

namespace {

// Sets the file's journal mode from a connection of the test's own; the
// mode the engine answers.
std::string setJournalMode(const std::string &path, const char *mode)
{
    sqlite3 *db = nullptr;
    std::string answer;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        std::string sql = std::string("pragma journal_mode=") + mode;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            answer = (const char *)sqlite3_column_text(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return answer;
}

} // namespace

// Each write's statement succeeds and its commit fails (the file refuses
// writing): the write answers its failure value, the engine's message is
// in the log, no earlier row is lost and the next write stores again.
TEST_F(MetaBaseLoad, AFailedCommitAnswersTheWritesFailure)
{
    std::string path = mbMediaDir() + "Commit_" + mbToday() + ".db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    std::string p1 = "Commit?Play1$";
    for (const char *sub : {"Play1", "Gone"}) {
        char name[260] = "Commit";
        ASSERT_EQ(qelMetaBaseFileAdd(name, sub, 0, 1), 1);
    }
    ASSERT_EQ(qelMetaBaseSetTag(p1.c_str(), "A", "kept", 0, 1), 0);
    ASSERT_EQ(qelMetaBaseSetTag(p1.c_str(), "B", "", 7, 2), 0);
    mbEnableTrace();

    struct Case {
        const char *what;
        std::function<int32_t()> write;
        int32_t failure;
        // a failed commit of a journalled file fails every read after it
        // too; a mark writes twice, so its first failure is seen only where
        // the reads go on: the file logs ahead, and the log refuses writing
        bool logAhead;
    } cases[] = {
        {"insert a tag", [&] { return qelMetaBaseSetTag(p1.c_str(), "NEW", "x", 0, 1); }, -1, false},
        {"update a tag", [&] { return qelMetaBaseSetTag(p1.c_str(), "A", "changed", 0, 1); }, -1, false},
        {"add a table",
         [&] {
             char name[260] = "Commit";
             return qelMetaBaseFileAdd(name, "New", 0, 1);
         },
         0, false},
        {"remove a table", [&] { return qelMetaBaseFileRemove("Commit", "Gone", ""); }, -1, false},
        {"a default set", [&] { return qelMetaBaseZEMTags(p1.c_str()); }, -1, false},
        {"a replay mark",
         [&] {
             char tag[260] = "REPLAY";
             return qelMetaBaseSetReplayMark(p1.c_str(), tag, "", 1234);
         },
         -1, true},
    };
    const Rows before = sqlTagRows(path, p1);
    const std::vector<std::string> tables = sqlTables(path);
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string refusing = path;
        if (c.logAhead) {
            ASSERT_EQ(setJournalMode(path, "wal"), "wal");
            ASSERT_EQ(qelMetaBaseTagIndex(p1.c_str(), "A"), 0); // the library's connection takes the log up
            refusing = path + "-wal";
            ASSERT_NE(GetFileAttributesA(refusing.c_str()), INVALID_FILE_ATTRIBUTES);
        }
        tsClearLog();
        {
            Immutable frozen(refusing);
            std::string reason;
            if (!frozen.set(&reason))
                GTEST_SKIP() << "a commit cannot be made to fail here, so the writes' failure answers go unchecked: "
                             << reason;
            EXPECT_EQ(c.write(), c.failure);
        }
        // the library's connection goes on (and rolls back what the failed
        // commit left in the journal)
        EXPECT_EQ(qelMetaBaseTagIndex(p1.c_str(), "A"), 0);
        EXPECT_GE(tsLogCount("STATUS(qeliFsql): SQLITE_IOERR"), 1) << tsLogText();
        EXPECT_EQ(sqlTagRows(path, p1), before);
        EXPECT_EQ(sqlTables(path), tables);
    }
    // no transaction was left open: the next write is stored at once
    EXPECT_EQ(qelMetaBaseSetTag(p1.c_str(), "AFTER", "y", 0, 1), 0);
    EXPECT_EQ(sqlTagRows(path, p1).size(), before.size() + 1);
}
