// Writers that race for the same new tag, default sets on a file the
// engine can only read, and damaged files: through the exports, the file
// read back with SQLite.
#include "mbtest.h"
#include "immutable.h"
#include <windows.h>
#include <atomic>
#include <functional>
#include <set>
#include <string.h>

typedef MetaBaseTest MetaBaseWriters;

namespace {

const int kWriters = 4, kTags = 50, kRounds = 3;

std::string roundTable(int round)
{
    return "Same?Round" + std::to_string(round) + "$";
}

struct SameTags {
    std::atomic<int> arrived{0};
    std::atomic<int> failed{0};
};

struct Writer {
    SameTags *shared;
    int n;
};

// Each round every writer waits for the others, then writes the round's
// new tags T0..T49 in the same order: half of them by the export, half by
// the text command.
DWORD WINAPI writeSameTags(void *p)
{
    Writer *w = (Writer *)p;
    for (int round = 1; round <= kRounds; round++) {
        w->shared->arrived++;
        while (w->shared->arrived < round * kWriters)
            YieldProcessor();
        std::string table = roundTable(round);
        for (int i = 0; i < kTags; i++) {
            std::string tag = "T" + std::to_string(i);
            int32_t value = (w->n + 1) * 1000 + i;
            int32_t rc;
            if (w->n % 2 == 0) {
                rc = qelMetaBaseSetTag(table.c_str(), tag.c_str(), "", value, 2);
            } else {
                Orvex r = tsRecord(ctSetValue, 0, gsMBSetTag, table + "," + tag + "=" + std::to_string(value));
                r.lSpeed = 2;
                rc = qelMetaBaseCmd(&r);
            }
            if (rc != 0)
                w->shared->failed++;
        }
    }
    return 0;
}

} // namespace

// Four threads write the same new tags at once: each tag is stored once,
// with one of the values written.
TEST_F(MetaBaseWriters, ConcurrentWritersOfOneNewTagLeaveOneRow)
{
    std::string path = mbMediaDir() + "Same_" + mbToday() + ".db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    for (int round = 1; round <= kRounds; round++) {
        char name[260] = "Same";
        ASSERT_EQ(qelMetaBaseFileAdd(name, ("Round" + std::to_string(round)).c_str(), 0, 1), 1);
    }
    SameTags shared;
    Writer writers[kWriters];
    HANDLE threads[kWriters];
    for (int i = 0; i < kWriters; i++) {
        writers[i] = {&shared, i};
        threads[i] = CreateThread(nullptr, 0, writeSameTags, &writers[i], 0, nullptr);
        ASSERT_TRUE(threads[i]);
    }
    ASSERT_EQ(WaitForMultipleObjects(kWriters, threads, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        CloseHandle(h);
    EXPECT_EQ(shared.failed, 0);

    for (int round = 1; round <= kRounds; round++) {
        SCOPED_TRACE(roundTable(round));
        Rows rows = sqlTagRows(path, roundTable(round));
        EXPECT_EQ(rows.size(), (size_t)kTags);
        std::set<std::string> seen;
        for (const std::vector<std::string> &row : rows) {
            EXPECT_TRUE(seen.insert(row[0]).second) << row[0] << " stored more than once";
            int n = atoi(row[0].c_str() + 1), value = atoi(row[2].c_str());
            EXPECT_TRUE(value % 1000 == n && value / 1000 >= 1 && value / 1000 <= kWriters)
                << row[0] << "=" << row[2];
            EXPECT_EQ(row[3], "2");
        }
    }
}

// On a file the engine opens for reading only (made immutable before the
// open) no row of a default set can be stored: both sets answer -1 and the
// log says why; rows already there stay. Writable, the same calls store
// the whole sets and answer 0.
TEST_F(MetaBaseWriters, DefaultSetsAnswerWhetherTheirRowsWereStored)
{
    std::string path = mbMediaDir() + "Sets_" + mbToday() + ".db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    for (auto table : {std::make_pair("Clip", ""), std::make_pair("Game", "GameInfo"), std::make_pair("Game", "Play1")}) {
        char name[260];
        strcpy(name, table.first);
        ASSERT_EQ(qelMetaBaseFileAdd(name, table.second, 0, 1), 1);
    }
    ASSERT_EQ(qelMetaBaseSetTag("Clip?$", "Kept", "here", 0, 1), 0);
    ASSERT_EQ(qelMetaBaseClose(), 0);

    struct Case {
        const char *table;
        std::function<int32_t()> fill;
        size_t rows;   // the set's rows
    } cases[] = {
        {"Clip?$",
         [] {
             char clip[260] = "Clip";
             return qelMetaBaseDefaultTags("Clip?$", clip);
         },
         146},
        {"Game?GameInfo$", [] { return qelMetaBaseZEMTags("Game?GameInfo$"); }, 30},
        {"Game?Play1$", [] { return qelMetaBaseZEMTags("Game?Play1$"); }, 37},
    };
    mbEnableTrace();
    {
        Immutable frozen(path);
        std::string reason;
        if (!frozen.set(&reason))
            GTEST_SKIP() << "no way to make the file read-only here: " << reason;
        char open[260];
        strcpy(open, path.c_str());
        ASSERT_EQ(qelMetaBaseOpen(open), 1);
        for (auto &c : cases) {
            SCOPED_TRACE(c.table);
            tsClearLog();
            EXPECT_EQ(c.fill(), -1);
            EXPECT_GE(tsLogCount("STATUS(qeliFsql): SQLITE_READONLY[8]: attempt to write a readonly database"), 1)
                << tsLogText();
        }
        ASSERT_EQ(qelMetaBaseClose(), 0);
    }
    EXPECT_EQ(sqlTagRows(path, "Clip?$"), (Rows{{"Kept", "here", "0", "1"}}));
    EXPECT_EQ(sqlTagRows(path, "Game?GameInfo$").size(), 0u);
    EXPECT_EQ(sqlTagRows(path, "Game?Play1$").size(), 0u);

    char open[260];
    strcpy(open, path.c_str());
    ASSERT_EQ(qelMetaBaseOpen(open), 1);
    for (auto &c : cases) {
        SCOPED_TRACE(c.table);
        size_t before = sqlTagRows(path, c.table).size();
        EXPECT_EQ(c.fill(), 0);
        EXPECT_EQ(sqlTagRows(path, c.table).size(), before + c.rows);
    }
}

// A file of random bytes and a metabase cut short do not open: 0, the
// metabase that was open is closed and nothing is open, the engine's own
// message is in the log; the next good file opens and reads.
TEST_F(MetaBaseWriters, DamagedFilesDoNotOpen)
{
    std::string good = mbMediaDir() + "Good_" + mbToday() + ".db";
    ASSERT_EQ(qelMetaBaseCreate(good.c_str()), 1);
    {
        char name[260] = "Good";
        ASSERT_EQ(qelMetaBaseFileAdd(name, "Play1", 0, 1), 1);
    }
    ASSERT_EQ(qelMetaBaseSetTag("Good?Play1$", "QTR", "", 3, 2), 0);

    // random bytes
    std::string junk = mbMediaDir() + "Junk_" + mbToday() + ".db";
    std::string bytes(8192, '\0');
    uint32_t seed = 12345;
    for (char &b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = (char)(seed >> 16);
    }
    ASSERT_TRUE(tsWriteFile(junk, bytes));
    // a metabase of several pages cut to half its length
    std::string cut = mbMediaDir() + "Cut_" + mbToday() + ".db";
    ASSERT_EQ(qelMetaBaseCreate(cut.c_str()), 1);
    for (int i = 0; i < 8; i++) {
        char name[260] = "Cut";
        ASSERT_EQ(qelMetaBaseFileAdd(name, ("Play" + std::to_string(i + 1)).c_str(), 1, 1), 1);
    }
    ASSERT_EQ(qelMetaBaseClose(), 0);
    std::string whole = tsReadFile(cut);
    ASSERT_GT(whole.size(), 16384u);
    ASSERT_TRUE(tsWriteFile(cut, whole.substr(0, whole.size() / 2)));

    struct Case {
        std::string path;
        const char *message;
    } cases[] = {
        {junk, "STATUS(qeliFsql): UNKNOWN_ERROR[26]: file is not a database"},
        {cut, "STATUS(qeliFsql): SQLITE_CORRUPT[11]: database disk image is malformed"},
    };
    mbEnableTrace();
    for (auto &c : cases) {
        SCOPED_TRACE(c.path);
        char open[260];
        strcpy(open, good.c_str());
        ASSERT_EQ(qelMetaBaseOpen(open), 1);
        tsClearLog();
        strcpy(open, c.path.c_str());
        EXPECT_EQ(qelMetaBaseOpen(open), 0);
        EXPECT_GE(tsLogCount(c.message), 1) << tsLogText();
        // and as an error of the library, which needs no debug switch
        EXPECT_EQ(tsLogCount(("ERROR(qeliFsql): Cannot open " + c.path + ": " +
                              (strstr(c.message, "): ") + 3)).c_str()), 1)
            << tsLogText();
        EXPECT_EQ(tsLogCount("]: \n"), 0) << "an engine error without its text: " << tsLogText();
        // the good file was closed first and nothing is open now
        char name[260] = "";
        EXPECT_EQ(qelMetaBaseGetName(name), 0);
        EXPECT_EQ(qelMetaBaseSetTag("Good?Play1$", "QTR", "", 4, 2), -1);
        char file[260] = "Cut";
        EXPECT_EQ(qelMetaBaseFileAdd(file, "Play9", 0, 1), -1);
    }
    char open[260];
    strcpy(open, good.c_str());
    ASSERT_EQ(qelMetaBaseOpen(open), 1);
    char tag[260] = "QTR", value[260] = "";
    int32_t iv = 0, type = 0;
    EXPECT_EQ(qelMetaBaseGetTag("Good?Play1$", -1, tag, value, &iv, &type), 1);
    EXPECT_EQ(iv, 3);
    // the damaged files are as they were
    EXPECT_EQ(tsReadFile(junk), bytes);
    EXPECT_EQ(tsReadFile(cut).size(), whole.size() / 2);
}
