// Tag tables and tag operations through the exports, read back with SQLite.
#include "mbtest.h"
#include <windows.h>
#include <regex>
#include <stdint.h>
#include <string.h>
#include "sqlite3.h"

// Runs the table and tag exports of the metabase on a database file that the fixture creates
// before each test, and checks them by their answers and by the rows SQLite finds in that file. A
// table name has the form name?sub$suffix; adding a file returns it, and the tag calls take it as
// their key. Some tests use a second SQLite connection to change the schema, refuse writes or
// store texts that are too long. The order of calls matters within a test, since later checks
// count the tables, rows and log lines left by earlier steps.
class MetaBaseTags : public MetaBaseTest {
protected:
    std::string path;
    void SetUp() override
    {
        MetaBaseTest::SetUp();
        path = mbMediaDir() + "T1_20120703.db";
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // database.
        ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    }
};

TEST_F(MetaBaseTags, SchemaAndTableNames)
{
    char name[260] = "Clip";
    // The name buffer goes in as "Clip" and comes back holding the full table name. A last
    // argument of 0 puts a GUID after the "$"; 1 leaves that part empty.
    ASSERT_EQ(qelMetaBaseFileAdd(name, "Cam", 0, 0), 1);
    EXPECT_TRUE(std::regex_match(std::string(name), std::regex("Clip\\?Cam\\$[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                               "[0-9A-F]{4}-[0-9A-F]{12}")))
        << name;
    // Each table_info row holds position, name, type, not-null, default and key, hence the columns
    // 1, 2 and 5 below. The table name must be quoted because it contains "?", "$" and hyphens.
    Rows cols = sqlRows(path, std::string("pragma table_info(\"") + name + "\")");
    ASSERT_EQ(cols.size(), 4u);
    const char *expected[4][2] = {{"MetaDataTag", "char(512)"}, {"sValue", "char(512)"}, {"iValue", "integer"},
                                  {"Type", "integer"}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(cols[(size_t)i][1], expected[i][0]);
        EXPECT_EQ(_stricmp(cols[(size_t)i][2].c_str(), expected[i][1]), 0) << cols[(size_t)i][2];
        EXPECT_EQ(cols[(size_t)i][5], "0"); // no key
    }
    // Without a key or unique index the database itself accepts two rows with one tag, so keeping
    // a tag to a single row is up to the code that writes it.
    EXPECT_TRUE(sqlRows(path, "select name from sqlite_master where type='index'").empty());
    Rows sql = sqlRows(path, std::string("select sql from sqlite_master where name = '") + name + "'");
    ASSERT_EQ(sql.size(), 1u);
    // SQLite keeps the text of the statement, so a change of column order, case or spacing fails
    // here even if the columns still match.
    EXPECT_EQ(sql[0][0], std::string("CREATE TABLE \"") + name +
                             "\" (MetaDataTag char(512), sValue char(512), iValue integer, Type integer)");

    // with a GUID every add makes a new table; without, the second add fails
    char again[260] = "Clip";
    EXPECT_EQ(qelMetaBaseFileAdd(again, "Cam", 0, 0), 1);
    EXPECT_STRNE(again, name);
    EXPECT_EQ(mbFileAdd("Clip", ""), "Clip?$");
    mbEnableTrace();
    tsClearLog();
    char dup[260] = "Clip";
    EXPECT_EQ(qelMetaBaseFileAdd(dup, "", 0, 1), 0);
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Clip?$\n"), 1) << tsLogText();
    // Two tables with a GUID and "Clip?$"; the refused add left nothing behind.
    EXPECT_EQ(sqlTables(path).size(), 3u);

    // names with ":" travel escaped through the interface, not here
    char tooLong[260];
    // 255 characters plus "?Play1$" make 262, more than the 259 and a zero that fit in a 260-byte
    // name buffer, so the add must refuse.
    memset(tooLong, 'x', 255);
    tooLong[255] = 0;
    EXPECT_EQ(qelMetaBaseFileAdd(tooLong, "Play1", 0, 1), 0);
}

TEST_F(MetaBaseTags, HostileNamesAreData)
{
    // The double quote would end a quoted identifier and the single quote in the tag below would
    // end a string literal. If either were pasted into SQL as it stands, the table "T1?Safe$" or
    // its row would disappear, which the checks below would notice.
    const char *clip = "x\"; drop table \"T1?Safe$\"; --";
    mbFileAdd("T1", "Safe");
    std::string table = mbFileAdd(clip, "y'z");
    const char *tag = "a'); delete from \"T1?Safe$\"; --";
    EXPECT_EQ(qelMetaBaseSetTag(table.c_str(), tag, "v\"'; drop", 5, 1), 0);
    EXPECT_EQ(qelMetaBaseSetTag("T1?Safe$", "KEEP", "1", 0, 1), 0);
    std::vector<std::string> tables = sqlTables(path);
    EXPECT_EQ(tables, (std::vector<std::string>{"T1?Safe$", std::string(clip) + "?y'z$"}));
    Rows rows = sqlTagRows(path, table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{tag, "v\"'; drop", "5", "1"}));
    EXPECT_EQ(sqlTagRows(path, "T1?Safe$").size(), 1u);
    char t[260], v[260] = "";
    // With index -1 the tag buffer is the search key. By position the same buffer receives the
    // tag, so it has to be writable.
    strcpy(t, tag);
    int32_t iv = 0, type = 0;
    EXPECT_EQ(qelMetaBaseGetTag(table.c_str(), -1, t, v, &iv, &type), 1);
    EXPECT_STREQ(v, "v\"'; drop");
    EXPECT_GE(qelMetaBaseFileRemove(clip, "y'z", ""), 0); // the connection's changed-row count
    EXPECT_EQ(sqlTables(path), std::vector<std::string>{"T1?Safe$"});
}

TEST_F(MetaBaseTags, WriteReadRoundTripsAndOrder)
{
    std::string t = mbFileAdd("T1", "Play1");
    EXPECT_EQ(qelMetaBaseSetTag(t.c_str(), "B", "", 5, 2), 0);
    EXPECT_EQ(qelMetaBaseSetTag(t.c_str(), "A", "x", 0, 1), 0);
    EXPECT_EQ(qelMetaBaseSetTag(t.c_str(), "_U", "12abc", 0, 1), 0);
    EXPECT_EQ(qelMetaBaseSetTag(t.c_str(), "lower", nullptr, 0, 1), 0);
    EXPECT_EQ(qelMetaBaseSetTag(t.c_str(), "A", "y", 0, 1), 0); // update, no second row
    Rows rows = sqlTagRows(path, t);
    ASSERT_EQ(rows.size(), 4u);
    // The rows were written as B, A, _U, lower. A is still second, so the update changed its row
    // in place; a delete and a new insert would have moved it to the end.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"A", "y", "0", "1"}));
    // A null value pointer is accepted and reads back as an empty text.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"lower", "", "0", "1"}));

    // tag order is byte order: upper case, then "_", then lower case
    EXPECT_EQ(qelMetaBaseTagIndex(t.c_str(), "A"), 0);
    EXPECT_EQ(qelMetaBaseTagIndex(t.c_str(), "B"), 1);
    EXPECT_EQ(qelMetaBaseTagIndex(t.c_str(), "_U"), 2);
    EXPECT_EQ(qelMetaBaseTagIndex(t.c_str(), "lower"), 3);
    // The lookup is case-sensitive, and a missing tag gives the same -1 as the missing table
    // below.
    EXPECT_EQ(qelMetaBaseTagIndex(t.c_str(), "a"), -1);
    EXPECT_EQ(qelMetaBaseTagIndex("T1?None$", "A"), -1);

    char list[QEL_MB_LIST_LEN] = "";
    EXPECT_EQ(qelMetaBaseGetAllTags(t.c_str(), list), 4);
    // Type 2 prints the integer (B=5) and type 1 the text, with "$" between the items. An empty
    // value still leaves its "=".
    EXPECT_STREQ(list, "A=y$B=5$_U=12abc$lower=");

    struct {
        int32_t index;
        const char *tag;
        const char *value;
        int32_t iv, type;
    } reads[] = {{0, "A", "y", 0, 1}, {1, "B", "-", 5, 2}, {2, "_U", "12abc", 12, 1}, {-1, "B", "-", 5, 2}};
    for (auto &c : reads) {
        char tag[260], value[260] = "-";
        strcpy(tag, c.index == -1 ? c.tag : "");
        int32_t iv = -7, type = -7;
        EXPECT_EQ(qelMetaBaseGetTag(t.c_str(), c.index, tag, value, &iv, &type), 1) << c.tag;
        EXPECT_STREQ(tag, c.tag);
        EXPECT_STREQ(value, c.value) << c.tag;
        EXPECT_EQ(iv, c.iv) << c.tag;
        EXPECT_EQ(type, c.type) << c.tag;
    }
    char tag[260] = "", value[260] = "keep";
    int32_t iv = -7, type = -7;
    // Four tags have positions 0 to 3, so 4 is the first one past the end. The outputs checked
    // below must keep their starting values.
    EXPECT_EQ(qelMetaBaseGetTag(t.c_str(), 4, tag, value, &iv, &type), 0);
    EXPECT_EQ(iv, -7);
    EXPECT_STREQ(value, "keep");
    EXPECT_EQ(qelMetaBaseSetTag("T1?None$", "A", "x", 0, 1), -1);

    // a stored value longer than the caller's buffer is cut to it
    std::string big(600, 'v');
    // SQLite does not enforce the length in char(512), so a column can hold more than its
    // declaration says and the reader has to do the cutting.
    EXPECT_EQ(qelMetaBaseSetTag(t.c_str(), "A", big.c_str(), 0, 1), 0);
    char guard[300];
    memset(guard, '#', sizeof(guard));
    strcpy(tag, "A");
    EXPECT_EQ(qelMetaBaseGetTag(t.c_str(), -1, tag, guard, &iv, &type), 1);
    EXPECT_EQ(strlen(guard), 259u);
    // 259 characters and the zero fill bytes 0 to 259, so byte 260 is the first one outside a
    // 260-byte buffer.
    EXPECT_EQ(guard[260], '#');
}

TEST_F(MetaBaseTags, TimecodeStartWritesStartTimeOrAsksForExport)
{
    std::string info = mbFileAdd("T1", "GameInfo");
    std::string p1 = mbFileAdd("T1", "Play1");
    std::string p2 = mbFileAdd("T1", "Play2");
    mbEnableTrace();
    tsClearLog();
    // GameInfo has no rows yet, so this first start time is copied there as START_TIME. The write
    // for Play2 must come after it, because it is answered differently once that row exists.
    EXPECT_EQ(qelMetaBaseSetTag(p1.c_str(), "_TIMECODE_START", "", 1234, 2), 0);
    Rows rows = sqlTagRows(path, info);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"START_TIME", "", "1234", "2"}));
    EXPECT_EQ(tsLogCount("Exporting clip now"), 0);

    EXPECT_EQ(qelMetaBaseSetTag(p2.c_str(), "_TIMECODE_START", "", 99, 2), 0);
    // The search text spans two log lines, so the play's name has to follow the message directly.
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Exporting clip now\nSTATUS(qeliFsql): Play2\n"), 1) << tsLogText();
    EXPECT_EQ(qelMetaBaseSetTag(info.c_str(), "_TIMECODE_START", "", 5, 2), 0);
    EXPECT_EQ(sqlTagRows(path, info).size(), 2u); // its own row only
    // The log was not cleared in between, so a count of 1 means that the write to GameInfo added
    // no export message.
    EXPECT_EQ(tsLogCount("Exporting clip now"), 1);
}

TEST_F(MetaBaseTags, RemoveAndRename)
{
    char name[260] = "A1";
    ASSERT_EQ(qelMetaBaseFileAdd(name, "x", 0, 0), 1);
    mbFileAdd("A1", "Keep");
    EXPECT_EQ(qelMetaBaseFileRename("A1?x", "B2"), 1);
    // The new name replaces A1, the sub-name x stays, and the text searched for takes the place of
    // the GUID after the "$". Removing this table later therefore needs "A1?x" as the suffix.
    EXPECT_EQ(sqlTables(path), (std::vector<std::string>{"A1?Keep$", "B2?x$A1?x"}));
    EXPECT_EQ(qelMetaBaseFileRename("Nothing", "C"), 0);
    EXPECT_GE(qelMetaBaseFileRemove("A1", "Keep", ""), 0);
    // Removing a table that is gone answers -1, while a rename that finds nothing answers 0. The
    // closed metabase below gives the same two answers.
    EXPECT_EQ(qelMetaBaseFileRemove("A1", "Keep", ""), -1);
    EXPECT_GE(qelMetaBaseFileRemove("B2", "x", "A1?x"), 0);
    EXPECT_TRUE(sqlTables(path).empty());
    qelMetaBaseClose();
    EXPECT_EQ(qelMetaBaseFileRename("A1", "B2"), 0);
    EXPECT_EQ(qelMetaBaseFileRemove("A1", "Keep", ""), -1);
}

TEST_F(MetaBaseTags, CountAndFindWithFilters)
{
    std::string p1 = mbFileAdd("T1", "Play1"), p2 = mbFileAdd("T1", "Play2"), hold = mbFileAdd("T1", "Hold");
    mbFileAdd("T1", "GameInfo");
    qelMetaBaseSetTag(p1.c_str(), "QTR", "", 2, 2);
    qelMetaBaseSetTag(p1.c_str(), "PLAY_TYPE", "Pass", 0, 1);
    qelMetaBaseSetTag(p2.c_str(), "QTR", "", 3, 2);
    qelMetaBaseSetTag(p2.c_str(), "PLAY_TYPE", "Long Run", 0, 1);
    qelMetaBaseSetTag(hold.c_str(), "PLAY_TYPE", "Run", 0, 1);
    std::string longItem = "NO_SUCH_TAG_" + std::string(100, 'z') + "=1";

    struct {
        const char *sub;
        std::string filter;
        int all;
        int count;
    } cases[] = {
        {"", "", 0, 4},
        {"Play", "", 1, 2},
        {"", "QTR=2", 1, 1},
        {"", "PLAY_TYPE=Run", 1, 2},             // contains
        {"", longItem + ",QTR=3,PLAY_TYPE=Pa", 1, 2},
        {"Play", "PLAY_TYPE=Run", 1, 1},
        {"Play", "PLAY_TYPE=Run", 0, 4},         // any one test: the name holds everywhere
    };
    // The flag joins the name, sub-name and filter tests: 1 needs all of them, 0 any one. The
    // items inside a filter are alternatives even with 1: "QTR=3,PLAY_TYPE=Pa" counts Play2 for
    // its quarter and Play1 for "Pass", and the unknown long item excludes neither.
    for (auto &c : cases)
        EXPECT_EQ(qelMetaBaseFileCount("T1", c.sub, "", c.filter.c_str(), c.all, 0), c.count)
            << c.sub << " " << c.filter << " " << c.all;
    // A game without a file answers -1, which keeps it apart from a count of zero.
    EXPECT_EQ(qelMetaBaseFileCount("Other", "", "", "", 1, 0), -1);
    EXPECT_EQ(qelMetaBaseFileCount("", "", "Hold", "", 1, 0), 1);

    // the search: tables in name order, string values must begin with the item
    std::vector<std::string> found;
    int32_t index = 0;
    // The limit ends the loop even if the search never returns a negative index.
    for (int guard = 0; guard < 10; guard++) {
        // These buffers carry the search in and the result out, so they are set afresh on each
        // pass. A sub-name left from the last hit would narrow the next search.
        char name[260] = "T1", sub[260] = "", suffix[260] = "";
        index = qelMetaBaseFileName(index, name, sub, suffix, "PLAY_TYPE=Run,QTR=2", 1, 0);
        if (index < 0)
            break;
        found.push_back(std::string(name) + "|" + sub + "|" + suffix);
    }
    // Hold matches by "Run" and Play1 by QTR 2. Play2 holds "Long Run", which contains the item
    // but does not begin with it, so the count above includes it and this search does not. The
    // suffix comes back with its "$".
    EXPECT_EQ(found, (std::vector<std::string>{"T1|Hold|$", "T1|Play1|$"}));
    char name[260] = "T1", sub[260] = "x", suffix[260] = "";
    EXPECT_EQ(qelMetaBaseFileName(4, name, sub, suffix, "", 0, 0), 4); // index = number of tables
    EXPECT_EQ(qelMetaBaseFileName(5, name, sub, suffix, "", 0, 0), -1);
    qelMetaBaseClose();
    EXPECT_EQ(qelMetaBaseFileName(0, name, sub, suffix, "", 0, 0), -1);
    // the count opens the game's file by name
    EXPECT_EQ(qelMetaBaseFileCount("T1", "Play", "", "", 1, 0), 2);
}

// An empty search text is in every name, a negative index before every
// table: neither may pick one.
TEST_F(MetaBaseTags, EmptySearchAndIndicesOutOfRange)
{
    mbFileAdd("A1", "x");
    mbFileAdd("A1", "y");
    const std::vector<std::string> tables = sqlTables(path);
    EXPECT_EQ(qelMetaBaseFileRename("", "Zz"), 0);
    EXPECT_EQ(sqlTables(path), tables);

    // Outside file mode the sub-name and suffix are tests too, so they go
    // in empty (both tables pass from position 0) and must come back so;
    // file mode writes only the name, and "keep" shows nothing else moved.
    struct {
        int32_t index;
        const char *name;
        int32_t fileMode;
        int32_t answer;
    } cases[] = {
        {-5, "A1", 0, -1}, {-1, "A1", 0, -1}, {INT32_MIN, "A1", 0, -1},
        {3, "A1", 0, -1},  {2, "A1", 0, 2}, // the table count itself answers the count
        {-1, "", 1, -1},   {5, "", 1, 1},   // file mode: the count of files, no name
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.index);
        const char *unchanged = c.fileMode ? "keep" : "";
        char name[260], sub[260], suffix[260];
        strcpy(name, c.name);
        strcpy(sub, unchanged);
        strcpy(suffix, unchanged);
        EXPECT_EQ(qelMetaBaseFileName(c.index, name, sub, suffix, "", 0, c.fileMode), c.answer);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(sub, unchanged);
        EXPECT_STREQ(suffix, unchanged);
    }
    // the same search from 0 finds the first table, so the rows above can fail
    char name[260] = "A1", sub[260] = "", suffix[260] = "";
    // The answer is the position to continue from: the table at 0 matched, so the next search
    // starts at 1.
    EXPECT_EQ(qelMetaBaseFileName(0, name, sub, suffix, "", 0, 0), 1);
    EXPECT_STREQ(sub, "x");
}

// Runs SQL on a connection of its own, as another program would, waiting up to busyMs for a lock.
// The result of the statement is kept so that the connection can be closed before returning.
static int execOther(const std::string &path, const char *sql, int busyMs = 2000)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, busyMs);
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

TEST_F(MetaBaseTags, SchemaChangedByAnotherConnection)
{
    mbFileAdd("T1", "Play1");
    ASSERT_EQ(execOther(path, "create table \"T1?Other$\" (MetaDataTag char(512), sValue char(512), "
                              "iValue integer, Type integer)"),
              SQLITE_OK);
    // This table was not added through the exports, so a table list remembered from the earlier
    // add would miss it.
    EXPECT_EQ(qelMetaBaseSetTag("T1?Other$", "A", "x", 0, 1), 0);
    EXPECT_EQ(sqlTagRows(path, "T1?Other$").size(), 1u);
}

TEST_F(MetaBaseTags, AFailedWriteStillEndsItsTransaction)
{
    std::string bad = mbFileAdd("T1", "Bad"), good = mbFileAdd("T1", "Good");
    // raise(abort) undoes only the failing statement and leaves the surrounding transaction open,
    // so the engine has to end it itself after the error.
    ASSERT_EQ(execOther(path, "create trigger refuse before insert on \"T1?Bad$\" "
                              "begin select raise(abort, 'refused'); end"),
              SQLITE_OK);
    EXPECT_EQ(qelMetaBaseTagIndex(bad.c_str(), "A"), -1);
    EXPECT_EQ(qelMetaBaseSetTag(bad.c_str(), "A", "x", 0, 1), -1);
    // no transaction is left open: another connection can write at once
    EXPECT_EQ(execOther(path, "begin immediate; commit;", 200), SQLITE_OK);
    EXPECT_EQ(qelMetaBaseSetTag(good.c_str(), "B", "y", 0, 1), 0);
    EXPECT_EQ(sqlTagRows(path, good).size(), 1u);
    EXPECT_EQ(sqlTagRows(path, bad).size(), 0u);
}

TEST_F(MetaBaseTags, ThreadsShareTheConnection)
{
    // kTags is used in the thread function without being captured, which works only while it is a
    // constant known at compile time. A lambda with a capture could not be passed to CreateThread.
    const int kThreads = 4, kTags = 40;
    std::vector<std::string> tables;
    for (int t = 0; t < kThreads; t++)
        tables.push_back(mbFileAdd("T1", ("Play" + std::to_string(t + 1)).c_str()));
    struct Job {
        std::string table;
        int failures;
    };
    // All jobs are added before the first thread starts, because each thread keeps a pointer to
    // its element and a growing vector would move them.
    std::vector<Job> jobs;
    for (auto &t : tables)
        jobs.push_back({t, 0});
    std::vector<HANDLE> threads;
    for (auto &job : jobs) {
        threads.push_back(CreateThread(
            nullptr, 0,
            [](void *p) -> DWORD {
                Job *j = (Job *)p;
                for (int i = 0; i < kTags; i++) {
                    std::string tag = "TAG_" + std::to_string(i);
                    // Each thread counts failures in its own job, and the test reads the counts
                    // only after the wait, so they need no lock.
                    if (qelMetaBaseSetTag(j->table.c_str(), tag.c_str(), "", i, 2) != 0)
                        j->failures++;
                    char name[260], value[260] = "";
                    strcpy(name, tag.c_str());
                    // The starting value -1 matches none of the expected 0 to 39, so a read that
                    // leaves it unset counts as a failure.
                    int32_t iv = -1, type = 0;
                    if (qelMetaBaseGetTag(j->table.c_str(), -1, name, value, &iv, &type) != 1 || iv != i)
                        j->failures++;
                }
                return 0;
            },
            &job, 0, nullptr));
    }
    ASSERT_EQ(WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, 120000), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        CloseHandle(h);
    for (auto &job : jobs) {
        EXPECT_EQ(job.failures, 0) << job.table;
        EXPECT_EQ(sqlTagRows(path, job.table).size(), (size_t)kTags) << job.table;
    }
}

// Texts stored longer than the callers' buffers (written by another
// program): every copy out stops at its buffer, 259 characters and a zero
// for the 260-byte ones, the list at QEL_MB_LIST_LEN.
TEST_F(MetaBaseTags, LongStoredTextsStayInTheirBuffers)
{
    std::string sub(300, 's'), longTag(400, 'G');
    std::string table = "T1?" + sub + "$" + std::string(300, 'x');
    std::string create = "CREATE TABLE \"" + table +
                         "\" (MetaDataTag char(512), sValue char(512), iValue integer, Type integer)";
    // The table is created directly in SQLite because its name has 3 + 300 + 1 + 300 = 604
    // characters, far more than a caller's 260-byte buffer holds.
    ASSERT_EQ(execOther(path, create.c_str()), SQLITE_OK);
    std::string row = "insert into \"" + table + "\" values ('" + longTag + "', '" + std::string(500, 'v') +
                      "', 0, 1)";
    // The same tag can be stored four times because the table has no key. In full the list would
    // need 4 * (400 + 1 + 500) characters plus 3 separators, 3607 in all.
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(execOther(path, row.c_str()), SQLITE_OK);

    struct Buf {
        char b[QEL_MB_LIST_LEN + 64];
        // The zero in front makes each buffer an empty text when it is passed in, and the "#"
        // bytes behind it show any write past the allowed size.
        Buf() { memset(b, '#', sizeof(b)); b[0] = 0; }
    };
    Buf tag, value, name, subName, suffix, list;
    int32_t iv = 0, type = 0;
    ASSERT_EQ(qelMetaBaseGetTag(table.c_str(), 0, tag.b, value.b, &iv, &type), 1);
    ASSERT_EQ(qelMetaBaseFileName(0, name.b, subName.b, suffix.b, "", 0, 0), 1);
    EXPECT_STREQ(name.b, "T1");
    EXPECT_GE(qelMetaBaseGetAllTags(table.c_str(), list.b), 0);
    struct { const char *what; Buf *buf; size_t size; } outs[] = {
        {"tag", &tag, 260}, {"value", &value, 260}, {"subName", &subName, 260},
        {"suffix", &suffix, 260}, {"list", &list, QEL_MB_LIST_LEN}};
    for (auto &o : outs) {
        // strnlen stops at the end of the buffer, so a missing final zero fails the check instead
        // of reading on into other memory.
        EXPECT_LE(strnlen(o.buf->b, sizeof(o.buf->b)), o.size - 1) << o.what;
        EXPECT_EQ(o.buf->b[o.size], '#') << o.what;
    }
    EXPECT_EQ(strlen(tag.b), 259u);
    EXPECT_EQ(std::string(subName.b), sub.substr(0, 259));
}
