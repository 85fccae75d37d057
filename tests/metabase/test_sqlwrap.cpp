// The SQLite object layer against the real engine.
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <vector>
#include <string>
#include "sqlwrap/sqlwrap.h"
#include "testsupport.h"

// Exercises the SQLite wrapper classes against real files in the test configuration folder. Most
// tests take a path whose old file has just been deleted, open a connection on it and drive
// statements, cursors or whole tables through it. Failures arrive in two ways, as a
// CSQLite3Exception, which is turned into its text for comparison, or as a result of -1 from
// execDML. The last tests concern lifetime and locking: a connection closed under a live
// statement, and two connections competing for the write lock.
static std::string freshDb(const char *name)
{
    std::string path = tsConfigDir() + name;
    DeleteFileA(path.c_str());
    return path;
}

// Runs f and copies the exception's text into a string before the exception object goes. The
// marker "<no exception>" lets a caller assert success as well as failure. Other exception types
// pass through to the test framework.
static std::string messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (CSQLite3Exception &e) {
        return e.errorMessage();
    }
    return "<no exception>";
}

TEST(SqlWrap, ClosedConnectionRaisesDatabaseNotOpen)
{
    CSQLite3DataBase db;
    EXPECT_FALSE(db.isOpen());
    // execDML throws here, although on an open connection a bad statement makes it answer -1.
    EXPECT_EQ(messageOf([&] { db.execDML("select 1"); }), "CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ(messageOf([&] { db.execQuery("select 1"); }), "CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ(messageOf([&] { db.compileStatement("select 1"); }), "CPPSQLITE_ERROR[1000]: Database not open");
}

TEST(SqlWrap, OpenFailureKeepsObjectClosed)
{
    CSQLite3DataBase db;
    // SQLite creates a missing file but not missing folders, so this open has to fail.
    std::string path = tsConfigDir() + "no\\such\\folder\\x.db";
    try {
        db.open(path.c_str());
        FAIL() << "open succeeded";
    } catch (CSQLite3Exception &e) {
        EXPECT_EQ(e.errorCode(), SQLITE_CANTOPEN);
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the engine's wording free.
        EXPECT_EQ(std::string(e.errorMessage()).rfind("SQLITE_CANTOPEN[14]: ", 0), 0u) << e.errorMessage();
    }
    EXPECT_FALSE(db.isOpen());
}

// A failed compile carries the engine's text: on a file that is no
// database the code alone (26, which has no name) says nothing.
TEST(SqlWrap, CompileErrorCarriesTheEnginesText)
{
    std::string junk = freshDb("junk.db");
    tsWriteFile(junk, std::string(4096, '\x5a'));
    {
        CSQLite3DataBase bad;
        // The open succeeds even on junk, because SQLite reads the file header only when the first
        // statement needs it.
        bad.open(junk.c_str());
        EXPECT_EQ(messageOf([&] { bad.execScalar("select count(*) from sqlite_master;"); }),
                  "UNKNOWN_ERROR[26]: file is not a database");
    }
    CSQLite3DataBase db;
    db.open(freshDb("wrap1.db").c_str());
    EXPECT_EQ(messageOf([&] { db.execQuery("selec nothing"); }), "SQLITE_ERROR[1]: near \"selec\": syntax error");
    // execDML reports by result and leaves the connection usable
    EXPECT_EQ(db.execDML("insert into missing values (1)"), -1);
    EXPECT_EQ(db.execDML("create table t (a integer, b char(10))"), 0);
    EXPECT_EQ(db.execDML("insert into t values (1, 'x'), (2, NULL)"), 2);
    // a failing step reports the specific code and the engine's text
    db.execDML("create unique index u on t (a)");
    // Run through execQuery because it throws on a failing step, where execDML would answer only
    // -1. It also shows that execQuery already takes the first step.
    std::string msg = messageOf([&] { db.execQuery("insert into t values (1, 'y')"); });
    EXPECT_EQ(msg.rfind("SQLITE_CONSTRAINT[19]: ", 0), 0u) << msg;
    EXPECT_NE(msg.find("UNIQUE"), std::string::npos) << msg;
    EXPECT_EQ(db.execScalar("select count(*) from t"), 2);
}

TEST(SqlWrap, QueryCursorAndFieldAccess)
{
    CSQLite3DataBase db;
    db.open(freshDb("wrap2.db").c_str());
    db.execDML("create table t (a integer, b char(10))");
    db.execDML("insert into t values (7, 'x'), (NULL, NULL)");

    CSQLite3Query empty = db.execQuery("select * from t where a = 99");
    EXPECT_TRUE(empty.eof());
    // No row at all is an error for a scalar query, while a row holding NULL yields 0 below.
    EXPECT_EQ(messageOf([&] { db.execScalar("select a from t where a = 99"); }),
              "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    EXPECT_EQ(db.execScalar("select count(*) from t"), 2);
    EXPECT_EQ(db.execScalar("select a from t where a is null"), 0); // NULL has no text

    // SQLite sorts NULL below any number, so descending order gives the row with 7 first and the
    // NULL row second.
    CSQLite3Query q = db.execQuery("select a, b from t order by a desc");
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.numFields(), 2);
    EXPECT_EQ(q.getIntField(0, -5), 7);
    EXPECT_STREQ(q.getStringField(1, "none"), "x");
    EXPECT_EQ(q.fieldDataType(0), SQLITE_INTEGER);
    EXPECT_EQ(q.fieldIndex("b"), 1);
    // With two columns the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int bad : {2, -1})
        EXPECT_EQ(messageOf([&] { q.fieldValue(bad); }), "CPPSQLITE_ERROR[1000]: Invalid field index requested");
    EXPECT_EQ(messageOf([&] { q.fieldIndex("zz"); }), "CPPSQLITE_ERROR[1000]: Invalid field name requested");
    q.nextRow();
    ASSERT_FALSE(q.eof());
    // The same default of -5 was passed for the first row and ignored there; it comes back only
    // for NULL.
    EXPECT_EQ(q.getIntField(0, -5), -5);
    EXPECT_STREQ(q.getStringField(1, "none"), "none");
    EXPECT_TRUE(q.fieldIsNull(1));
    q.nextRow();
    EXPECT_TRUE(q.eof());
    q.finalize();
    EXPECT_EQ(messageOf([&] { q.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    q.finalize(); // twice: nothing happens

    // a copy takes the statement over; the source is left without it
    CSQLite3Query a = db.execQuery("select a from t");
    CSQLite3Query b(a);
    EXPECT_FALSE(b.eof());
    EXPECT_EQ(messageOf([&] { a.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST(SqlWrap, StatementsBindValues)
{
    CSQLite3DataBase db;
    db.open(freshDb("wrap3.db").c_str());
    db.execDML("create table t (a char(20), b integer, c real, d blob)");
    CSQLite3Statement st = db.compileStatement("insert into t values (?, ?, ?, ?)");
    const unsigned char blob[3] = {0, 1, 2};
    st.bind(1, "it's \"quoted\"");
    st.bind(2, 42);
    st.bind(3, 1.5);
    st.bind(4, blob, 3);
    EXPECT_EQ(st.execDML(), 1);
    // Bindings survive an execution, so only the first parameter changes: the second row is NULL,
    // 42, 1.5 and the same blob. Both rows therefore match b = 42 below.
    st.bindNull(1);
    EXPECT_EQ(st.execDML(), 1);
    EXPECT_EQ(messageOf([&] { st.bind(9, 1); }), "SQLITE_RANGE[25]: Error binding int param");
    EXPECT_TRUE(db.tableExists("t"));
    // The quotes must be taken as part of the name. Pasted raw into a quoted literal, they would
    // end it early and make the condition true.
    EXPECT_FALSE(db.tableExists("t' or '1'='1"));

    CSQLite3Statement sel = db.compileStatement("select a, b, c, d from t where b = ?");
    sel.bind(1, 42);
    CSQLite3Query q = sel.execQuery();
    ASSERT_FALSE(q.eof());
    EXPECT_STREQ(q.getStringField(0), "it's \"quoted\"");
    EXPECT_DOUBLE_EQ(q.getFloatField(2), 1.5);
    int len = 0;
    const unsigned char *got = q.getBlobField(3, len);
    ASSERT_EQ(len, 3);
    EXPECT_EQ(memcmp(got, blob, 3), 0);
    EXPECT_EQ(q.countRows(), 2);

    // Ascending order puts the row with NULL in a first, and the table starts on row 0 without a
    // setRow.
    CSQLite3Table table = db.getTable("select a, b from t order by a");
    EXPECT_EQ(table.numRows(), 2);
    EXPECT_EQ(table.numFields(), 2);
    EXPECT_TRUE(table.fieldIsNull(0));
    EXPECT_EQ(table.getIntField("b"), 42);
    EXPECT_EQ(messageOf([&] { table.setRow(2); }), "CPPSQLITE_ERROR[1000]: Invalid row index requested");
}

TEST(SqlWrap, ErrorNamesAndCopies)
{
    struct {
        int code;
        const char *name;
    } cases[] = {{0, "SQLITE_OK"},         {5, "SQLITE_BUSY"},  {14, "SQLITE_CANTOPEN"}, {19, "SQLITE_CONSTRAINT"},
                 {25, "SQLITE_RANGE"},     {100, "SQLITE_ROW"}, {101, "SQLITE_DONE"},    {1000, "CPPSQLITE_ERROR"},
                 {26, "UNKNOWN_ERROR"},    {-3, "UNKNOWN_ERROR"}};
    for (auto &c : cases)
        EXPECT_STREQ(CSQLite3Exception::errorCodeAsString(c.code), c.name) << c.code;
    CSQLite3Exception e(19, sqlite3_mprintf("%s", "dup"), true);
    CSQLite3Exception copy(e);
    EXPECT_STREQ(copy.errorMessage(), "SQLITE_CONSTRAINT[19]: dup");
    EXPECT_EQ(copy.errorCode(), 19);
}

TEST(SqlWrap, BinaryCodecRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; i++)
        all += (char)i;
    // The inputs are an empty string, a zero byte with a quote, each byte value once, and a run of
    // zeros. The explicit length 3 keeps the leading zero from ending the literal.
    for (const std::string &in : {std::string(), std::string("\0\1'", 3), all, std::string(300, '\0')}) {
        // Room for the worst case and the closing zero: 256 input bytes give 3 + 65792 / 254 =
        // 262. The result n excludes that zero, hence the strict comparison below.
        std::vector<unsigned char> enc(3 + (257 * in.size()) / 254);
        int n = CSQLite3Binary::encodeBinary((const unsigned char *)in.data(), (int)in.size(), enc.data());
        ASSERT_GE(n, 1);
        ASSERT_LT((size_t)n, enc.size());
        EXPECT_EQ(strlen((const char *)enc.data()), (size_t)n);
        EXPECT_EQ(memchr(enc.data(), '\'', (size_t)n), nullptr);
        // One spare byte gives decodeBinary a real buffer even when the input is empty.
        std::vector<unsigned char> dec(in.size() + 1);
        EXPECT_EQ(CSQLite3Binary::decodeBinary(enc.data(), dec.data()), (int)in.size());
        EXPECT_EQ(memcmp(dec.data(), in.data(), in.size()), 0);
    }
    // decodeBinary is given no length, so the array needs its closing zero. Undecodable input
    // answers -1 here, while getBinary below throws for it.
    const unsigned char bad[] = {5, 1, 9, 0};
    unsigned char out[8];
    EXPECT_EQ(CSQLite3Binary::decodeBinary(bad, out), -1);

    CSQLite3Binary bin;
    bin.setBinary((const unsigned char *)"ab\0c", 4);
    // Encoded text holds no zero byte, so it survives a C string even though the data has one in
    // the middle.
    std::string text((const char *)bin.getEncoded());
    CSQLite3Binary back;
    back.setEncoded((const unsigned char *)text.c_str());
    EXPECT_EQ(back.getBinaryLength(), 4);
    EXPECT_EQ(memcmp(back.getBinary(), "ab\0c", 4), 0);
    // setEncoded takes the text without complaint; the error appears only when getBinary decodes
    // it.
    back.setEncoded((const unsigned char *)"\x05\x01\x09");
    EXPECT_EQ(messageOf([&] { back.getBinary(); }), "CPPSQLITE_ERROR[1000]: Cannot decode binary");

    CSQLite3Buffer buf;
    EXPECT_STREQ(buf.format("%Q-%d", "it's", 3), "'it''s'-3");
}

// Closing while a statement is still alive (another thread has not
// finalised it yet): the connection is closed all the same once the
// statement goes, so the file is free to delete.
TEST(SqlWrap, CloseWithALiveStatementReleasesTheFile)
{
    std::string path = freshDb("wrapclose.db");
    CSQLite3DataBase db;
    db.open(path.c_str());
    db.execDML("create table t (a integer)");
    db.execDML("insert into t values (1)");
    {
        // Both objects outlive the close and are destroyed at the end of this block, which is what
        // finally lets the connection go.
        CSQLite3Statement st = db.compileStatement("select a from t");
        CSQLite3Query q = st.execQuery();
        EXPECT_FALSE(q.eof());
        db.close();
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(messageOf([&] { db.execDML("select 1"); }), "CPPSQLITE_ERROR[1000]: Database not open");
    }
    // SQLite opens its files on Windows without delete sharing, so the deletion succeeds only once
    // the handle is closed.
    EXPECT_TRUE(DeleteFileA(path.c_str())) << GetLastError();
}

// Another connection holds the write lock while this one has a read open:
// the engine answers busy at once there (no busy wait), and the begin waits
// it out itself; past the busy time-out it throws and no transaction is open.
TEST(SqlWrap, BeginImmediateWaitsOutAnotherWriterBesideAnOpenRead)
{
    std::string path = freshDb("wrapbusy.db");
    CSQLite3DataBase db, other;
    db.open(path.c_str());
    db.execDML("create table t (a integer)");
    db.execDML("insert into t values (1), (2)");
    other.open(path.c_str());
    other.execDML("begin immediate transaction;");

    // Left on its first row on purpose: the unfinished cursor keeps this connection's read open
    // through both begins.
    CSQLite3Query reading = db.execQuery("select a from t");
    ASSERT_FALSE(reading.eof());
    // The thread uses the other connection until it is waited for below, so the test leaves that
    // connection alone in between.
    HANDLE release = CreateThread(
        nullptr, 0,
        [](void *p) -> DWORD {
            Sleep(400);
            ((CSQLite3DataBase *)p)->execDML("rollback transaction;");
            return 0;
        },
        &other, 0, nullptr);
    DWORD start = GetTickCount();
    EXPECT_EQ(messageOf([&] { db.beginImmediate(); }), "<no exception>");
    // The bound is below the 400 ms sleep because the thread may start before the clock is read,
    // and ticks are coarse.
    EXPECT_GE(GetTickCount() - start, 300u) << "began while the other writer held the lock";
    EXPECT_TRUE(db.inTransaction());
    std::string error;
    EXPECT_EQ(db.execDML("insert into t values (3)", &error), 1) << error;
    EXPECT_GE(db.execDML("commit transaction;", &error), 0) << error;
    WaitForSingleObject(release, 5000);
    CloseHandle(release);

    // Nobody releases the lock this time, so the begin has to run into the 300 ms time-out. The
    // 5000 ms bound only catches a wait that ignores it.
    EXPECT_GE(other.execDML("begin immediate transaction;", &error), 0) << error;
    db.setBusyTimeout(300);
    start = GetTickCount();
    std::string message = messageOf([&] { db.beginImmediate(); });
    EXPECT_EQ(message.rfind("SQLITE_BUSY[5]: ", 0), 0u) << message;
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_FALSE(db.inTransaction());
    reading.finalize();
    EXPECT_GE(other.execDML("rollback transaction;", &error), 0) << error;
    int rows = 0;
    EXPECT_EQ(messageOf([&] { rows = db.execScalar("select count(*) from t"); }), "<no exception>");
    // Two original rows plus the committed 3; the begin that timed out added nothing.
    EXPECT_EQ(rows, 3);
}
