// Replay marks through the record interface and the exports: naming and
// rows read back with SQLite, picture icons made from the recording, the
// record file lookup, picon deletion, and the threads' stop and restart.
#include "recorderenv.h"
#include "qelapi.h"
#include "qelmeta.h"
#include "koutil.h"
#include "imgcheck.h"
#include "recordfile.h"
#include "sqlite3.h"
#include "testsupport.h"
#include <gtest/gtest.h>

static int32_t setMark(const std::string &play, const std::string &tag, int32_t frame)
{
    Orvex r = tsRecord(ctSetValue, 0, gsMBReplayMark, play + "," + tag);
    r.dwPosition = frame;
    int32_t result = qelMetaBaseCmd(&r);
    EXPECT_EQ(r.dwPosition, result);
    return result;
}

static Orvex getMark(const std::string &play, const std::string &tag)
{
    Orvex r = tsRecord(ctGetValue, 0, gsMBReplayMark, play + "," + tag);
    qelMetaBaseCmd(&r);
    return r;
}

static std::vector<std::vector<std::string>> markRows(const std::string &table)
{
    return sqlRows(metabasePath(), "SELECT MetaDataTag, iValue, Type FROM \"" + table +
                                       "\" WHERE MetaDataTag LIKE 'REPLAY%' AND MetaDataTag <> 'REPLAY_COUNT' ORDER BY rowid");
}

static std::string intTag(const std::string &table, const std::string &tag)
{
    auto rows = sqlRows(metabasePath(), "SELECT iValue FROM \"" + table + "\" WHERE MetaDataTag = '" + tag + "'");
    return rows.size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " rows>";
}

// Starts recording on channel index 1 into the replay record file (value 172).
static void startRecording()
{
    Orvex r = tsRecord(ctSetValue, 0, gsMBCheckRecord, "");
    r.dwPosition = 0;
    ASSERT_EQ(qelMetaBaseCmd(&r), 0);
    waitRecording();
    ASSERT_EQ(qelGetState(1), ctRecord);
}

static void stopRecording()
{
    qelStop(1);
    Orvex r = tsRecord(ctSetValue, cfCmdAlt, gsRecordFile); // no record file any more
    qelOrvex(1, &r);
    DeleteFileA(recordHeader().c_str());
}

TEST(ReplayMarks, NamesAndRows)
{
    stopRecording(); // no icons: every request is dropped at once
    newGame("Game1");
    for (int n = 1; n <= 4; n++)
        addPlay("Game1", n);
    const std::string p1 = "Game1?Play1$", p2 = "Game1?Play2$", p3 = "Game1?Play3$", p4 = "Game1?Play4$";

    // a first mark keeps its name
    EXPECT_EQ(setMark(p1, "REPLAY1", 100), 100);
    EXPECT_EQ(setMark(p2, "REPLAY", 50), 50);
    // then the next free number, whatever was asked
    EXPECT_EQ(setMark(p1, "REPLAY1", 200), 200);
    EXPECT_EQ(setMark(p1, "REPLAY", 300), 300);
    auto rows = markRows(p1);
    std::vector<std::vector<std::string>> want = {
        {"REPLAY1", "100", "2"}, {"REPLAY1_REVIEWED", "0", "2"}, {"REPLAY2", "200", "2"},
        {"REPLAY2_REVIEWED", "0", "2"}, {"REPLAY3", "300", "2"}, {"REPLAY3_REVIEWED", "0", "2"}};
    EXPECT_EQ(rows, want);
    EXPECT_EQ(markRows(p2), (std::vector<std::vector<std::string>>{{"REPLAY", "50", "2"},
                                                                   {"REPLAY_REVIEWED", "0", "2"}}));

    // REPLAY10 after REPLAY9, not a second REPLAY1 or REPLAY2
    setMark(p3, "REPLAY1", 1);
    for (int i = 2; i <= 9; i++)
        setMark(p3, "REPLAY", i);
    setMark(p3, "REPLAY", 10);
    rows = markRows(p3);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[16], (std::vector<std::string>{"REPLAY9", "9", "2"}));
    EXPECT_EQ(rows[18], (std::vector<std::string>{"REPLAY10", "10", "2"}));

    // through the export: the tag buffer receives the name given
    char tag[260] = "REPLAY";
    EXPECT_EQ(qelMetaBaseSetReplayMark(p4.c_str(), tag, "", 7), 7);
    EXPECT_STREQ(tag, "REPLAY");
    EXPECT_EQ(qelMetaBaseSetReplayMark(p4.c_str(), tag, "", 8), 8);
    EXPECT_STREQ(tag, "REPLAY1");

    tsClearLog();
    EXPECT_EQ(setMark("Game1?Play9$", "REPLAY", 5), -1);
    EXPECT_GE(tsLogCount("Error while processing database request: Invalid table name"), 1);
    Orvex g = getMark("Game1?Play9$", "REPLAY");
    EXPECT_EQ(g.dwPosition, -1);
    EXPECT_GE(tsLogCount("qelMetaBaseGetReplayMark: failed, table doesn't exist"), 1);
}

struct MarkCtx {
    std::string play, tag;
    Orvex reply;
};

static bool piconReady(MarkCtx &c)
{
    c.reply = getMark(c.play, c.tag);
    return c.reply.dwPosition != 0;
}

TEST(ReplayMarks, PiconFromTheRecording)
{
    newGame("Game1");
    addPlay("Game1", 1);
    addPlay("Game1", 2);
    startRecording();
    const std::string p1 = "Game1?Play1$";
    // a frame no other test marks, so no other request makes this icon
    std::string picon = mbMediaDir() + "picons\\00000700.picon.jpg";
    DeleteFileA(picon.c_str());

    ASSERT_EQ(setMark(p1, "REPLAY1", 700), 700);
    MarkCtx ctx{p1, "REPLAY1", {}};
    // pending until the picon exists
    Orvex first = getMark(p1, "REPLAY1");
    EXPECT_EQ(first.dwPosition, 0);
    EXPECT_EQ(first.dwStart, 700);
    EXPECT_EQ(first.lSpeed, 1);
    EXPECT_EQ(intTag(p1, "REPLAY_COUNT"), "0");
    advanceClock(26000); // the icon's frame 745 is recorded now
    Sleep(40);           // past the status cache's interval
    qelGetState(1); // the recorder writes the frames at its next command
    ASSERT_TRUE(tsWaitFor(8000, [&] { return piconReady(ctx); })) << tsLogText();
    EXPECT_EQ(ctx.reply.dwPosition, 1); // the play's number of marks
    EXPECT_EQ(std::string(ctx.reply.szFileName), picon);
    EXPECT_TRUE(ctx.reply.cfFlags & cfEnd);
    EXPECT_EQ(ctx.reply.dwEnd, 0); // REPLAY1_REVIEWED
    // written by the thread right after the icon
    EXPECT_TRUE(tsWaitFor(3000, [&] { return intTag(p1, "REPLAY_COUNT") == "1"; }));

    std::string bytes = tsReadFile(picon);
    EXPECT_TRUE(imgLooksJpeg(bytes));
    Decoded d = imgDecode(picon);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 360u);
    // taken 45 frames after the mark
    EXPECT_NEAR(d.green(2, d.height / 2), imgGreyOf(simRecordFileLuma(745)), 10);

    // a second request for an existing icon only counts the marks
    tsClearLog();
    const std::string p2 = "Game1?Play2$";
    ASSERT_EQ(setMark(p2, "REPLAY1", 700), 700);
    MarkCtx ctx2{p2, "REPLAY1", {}};
    ASSERT_TRUE(tsWaitFor(3000, [&] { return piconReady(ctx2); }));
    EXPECT_EQ(ctx2.reply.dwPosition, 1);
    EXPECT_TRUE(tsWaitFor(3000, [&] { return intTag(p2, "REPLAY_COUNT") == "1"; }));
    EXPECT_GE(tsLogCount("Create Picon Request (Picon already exists)."), 1);
    stopRecording();
}

TEST(ReplayMarks, HighFrameRateTakesTheFrameDoubled)
{
    SetEnvironmentVariableA("QEL_SIM_RECORD_RATE", "60000/1001");
    newGame("Game1");
    addPlay("Game1", 1);
    startRecording();
    SetEnvironmentVariableA("QEL_SIM_RECORD_RATE", nullptr);
    std::string picon = mbMediaDir() + "picons\\00000020.picon.jpg";
    DeleteFileA(picon.c_str());
    ASSERT_EQ(setMark("Game1?Play1$", "REPLAY1", 20), 20);
    advanceClock(5000);
    MarkCtx ctx{"Game1?Play1$", "REPLAY1", {}};
    ASSERT_TRUE(tsWaitFor(8000, [&] { return piconReady(ctx); })) << tsLogText();
    Decoded d = imgDecode(picon);
    ASSERT_TRUE(d.ok);
    EXPECT_NEAR(d.green(2, d.height / 2), imgGreyOf(simRecordFileLuma((20 + 45) * 2)), 10);
    stopRecording();
}

TEST(ReplayMarks, NoRecordSource)
{
    stopRecording();
    newGame("Game1");
    addPlay("Game1", 1);
    CreateDirectoryA((mbMediaDir() + "picons").c_str(), NULL);
    std::string stray = mbMediaDir() + "picons\\00000001.picon.jpg";
    tsWriteFile(stray, "x");
    EXPECT_EQ(setMark("Game1?Play1$", "REPLAY1", 1), 1); // the mark is kept
    Orvex g = getMark("Game1?Play1$", "REPLAY1");
    EXPECT_EQ(g.dwPosition, -1);
    EXPECT_EQ(tsText(g), "Unable to locate record file");
    char path[260] = "";
    int32_t frame = 1;
    EXPECT_EQ(qelMetaBaseGetReplayMark("Game1?Play1$", "", path, &frame), -1);
    EXPECT_STREQ(path, "Unable to locate record file");

    // nothing to delete without a record file
    Orvex del = tsRecord(ctSetValue, 0, gsMBReplayMark, "Game1?Play1$,REPLAY1");
    del.dwEnd = 1;
    EXPECT_EQ(qelMetaBaseCmd(&del), 0);
    EXPECT_TRUE(koOSFileExists(stray.c_str()));

    // a special clip as record source
    Orvex r = tsRecord(ctSetValue, cfCmdAlt, gsRecordFile);
    snprintf((char *)&r + ORVEX_TEXT_OFFSET, ORVEX_TEXT_LEN, "::Edit");
    qelOrvex(1, &r);
    EXPECT_EQ(qelMetaBaseGetReplayMark("Game1?Play1$", "", path, &frame), -1);
    EXPECT_STREQ(path, "Unable to create picon from special clip");
    stopRecording();
}

// The threads start before anything records: a recording begun later is
// found for the next mark, not only at the thread's start.
TEST(ReplayMarks, RecordFileFoundAfterTheThreadsStarted)
{
    stopRecording();
    newGame("Game1");
    addPlay("Game1", 1);
    // both threads start again and find no record file
    std::string path = metabasePath();
    ASSERT_EQ(qelMetaBaseClose(), 0);
    Orvex open = tsRecord(ctSetValue, 0, gsMBOpen, "x", path);
    ASSERT_EQ(qelMetaBaseCmd(&open), 1);
    Sleep(200); // their first passes (nothing outside shows them)
    startRecording();
    const std::string p1 = "Game1?Play1$";
    std::string picon = mbMediaDir() + "picons\\00000600.picon.jpg";
    DeleteFileA(picon.c_str());
    ASSERT_EQ(setMark(p1, "REPLAY1", 600), 600);
    advanceClock(24000); // the icon's frame 645 is recorded now
    Sleep(40);           // past the status cache's interval
    qelGetState(1);
    MarkCtx ctx{p1, "REPLAY1", {}};
    ASSERT_TRUE(tsWaitFor(8000, [&] { return piconReady(ctx); })) << tsLogText();
    EXPECT_EQ(ctx.reply.dwPosition, 1);
    EXPECT_EQ(std::string(ctx.reply.szFileName), picon);
    EXPECT_TRUE(imgLooksJpeg(tsReadFile(picon)));
    stopRecording();
}

TEST(ReplayMarks, DeletePiconsBesideTheRecordFile)
{
    newGame("Game1");
    startRecording();
    std::string dir = mbMediaDir() + "picons\\";
    CreateDirectoryA(dir.c_str(), NULL);
    tsWriteFile(dir + "00000005.picon.jpg", "a");
    tsWriteFile(dir + "00000006.picon.jpg", "b");
    tsWriteFile(dir + "keep.txt", "c");
    char before[260], after[260];
    GetCurrentDirectoryA(260, before);
    EXPECT_EQ(qelMetaBaseDeletePicons(), 0);
    GetCurrentDirectoryA(260, after);
    EXPECT_STREQ(before, after);
    EXPECT_FALSE(koOSFileExists((dir + "00000005.picon.jpg").c_str()));
    EXPECT_FALSE(koOSFileExists((dir + "00000006.picon.jpg").c_str()));
    EXPECT_TRUE(koOSFileExists((dir + "keep.txt").c_str()));
    stopRecording();
}

TEST(WorkerThreads, StopAndRestartLoseNoMark)
{
    newGame("Game1");
    addPlay("Game1", 1);
    startRecording();
    std::string path = metabasePath();
    tsClearLog();
    long closedBefore = 0, closedAfter = 0;
    koOSCallCounts(nullptr, &closedBefore);
    int marks = 0;
    for (int round = 0; round < 4; round++) {
        EXPECT_EQ(setMark("Game1?Play1$", "REPLAY", 1000 + round), 1000 + round);
        marks++;
        DWORD t0 = GetTickCount();
        EXPECT_EQ(qelMetaBaseClose(), 0); // the replay thread is waiting on its first attempt
        EXPECT_LT(GetTickCount() - t0, 600u);
        EXPECT_EQ(qelMetaBaseClose(), 0); // a second stop finds no thread
        // opening starts both threads again
        Orvex open = tsRecord(ctSetValue, 0, gsMBOpen, "x", path);
        EXPECT_EQ(qelMetaBaseCmd(&open), 1);
    }
    EXPECT_EQ(tsLogCount("Unable to close thread, terminating"), 0);
    EXPECT_EQ(tsLogCount("Shutting down named thread (ReplayMarkThread)"), 4);
    EXPECT_EQ(tsLogCount("Shutting down named thread (RecordStateThread)"), 4);
    koOSCallCounts(nullptr, &closedAfter);
    EXPECT_EQ(closedAfter - closedBefore, 8) << "each thread's handle closed through the utility library";
    EXPECT_GE(tsLogCount("Starting replay mark thread"), 4);
    EXPECT_GE(tsLogCount("Starting record state thread"), 4);
    auto rows = markRows("Game1?Play1$");
    EXPECT_EQ(rows.size(), 2u * marks);
    EXPECT_EQ(rows[6][0], "REPLAY3");
    // every mark, each queued just before a stop, still gets its picon
    advanceClock(40000);
    for (const char *tag : {"REPLAY", "REPLAY1", "REPLAY2", "REPLAY3"}) {
        MarkCtx ctx{"Game1?Play1$", tag, {}};
        EXPECT_TRUE(tsWaitFor(8000, [&] { return piconReady(ctx); })) << tag;
        EXPECT_EQ(ctx.reply.dwPosition, 4) << tag;
    }
    stopRecording();
}

// A pass whose write fails (a trigger refuses the play's REPLAY_COUNT)
// is logged and dropped; the same thread serves the next mark.
static bool passFailed()
{
    return tsLogCount("ReplayMarkThread(); error while making a picon, request dropped") >= 1;
}

TEST(WorkerThreads, AFailedPassIsLoggedAndTheThreadGoesOn)
{
    newGame("Game1");
    addPlay("Game1", 1);
    addPlay("Game1", 2);
    startRecording();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(metabasePath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    for (const char *when : {"insert", "update"}) {
        std::string sql = std::string("create trigger refuse_") + when + " before " + when +
                          " on \"Game1?Play1$\" when new.MetaDataTag = 'REPLAY_COUNT' and new.iValue > 0 "
                          "begin select raise(abort, 'refused'); end";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << when;
    }
    sqlite3_close(db);
    DeleteFileA((mbMediaDir() + "picons\\00000610.picon.jpg").c_str());
    DeleteFileA((mbMediaDir() + "picons\\00000620.picon.jpg").c_str());
    tsClearLog();

    const std::string p1 = "Game1?Play1$", p2 = "Game1?Play2$";
    ASSERT_EQ(setMark(p1, "REPLAY1", 610), 610);
    advanceClock(24000); // frames 655 and 665 are recorded now
    Sleep(40);           // past the status cache's interval
    qelGetState(1);
    ASSERT_TRUE(tsWaitFor(8000, passFailed)) << tsLogText();
    EXPECT_EQ(intTag(p1, "REPLAY_COUNT"), "0");

    tsClearLog();
    ASSERT_EQ(setMark(p2, "REPLAY1", 620), 620);
    MarkCtx ctx{p2, "REPLAY1", {}};
    ASSERT_TRUE(tsWaitFor(8000, [&] { return piconReady(ctx); })) << tsLogText();
    EXPECT_EQ(ctx.reply.dwPosition, 1);
    EXPECT_TRUE(tsWaitFor(3000, [&] { return intTag(p2, "REPLAY_COUNT") == "1"; }));
    EXPECT_EQ(tsLogCount("Starting replay mark thread"), 0) << tsLogText(); // the same thread served it
    stopRecording();
}

TEST(ReplayMarks, OpenTheGamesFileOfToday)
{
    stopRecording();
    newGame("Game1");
    addPlay("Game1", 1);
    std::string path = metabasePath();
    EXPECT_EQ(qelMetaBaseClose(), 0);
    // the game's dated file of today is opened for the mark
    EXPECT_EQ(setMark("Game1?Play1$", "REPLAY1", 42), 42);
    EXPECT_EQ(metabasePath(), path);
    EXPECT_EQ(intTag("Game1?Play1$", "REPLAY1"), "42");

    EXPECT_EQ(qelMetaBaseClose(), 0);
    tsClearLog();
    EXPECT_EQ(setMark("NoGame?Play1$", "REPLAY1", 1), -1);
    char picon[260] = "";
    int32_t frame = 1;
    EXPECT_EQ(qelMetaBaseGetReplayMark("NoGame?Play1$", "", picon, &frame), -1);
    EXPECT_GE(tsLogCount("qelMetaBaseGetReplayMark: failed, database not open"), 1);
}

static DWORD WINAPI markTen(void *)
{
    for (int i = 0; i < 10; i++) {
        char tag[260] = "REPLAY";
        qelMetaBaseSetReplayMark("Game1?Play1$", tag, "", 100 + i);
    }
    return 0;
}

TEST(ReplayMarks, TwoThreadsNeverShareANumber)
{
    stopRecording();
    newGame("Game1");
    addPlay("Game1", 1);
    HANDLE t[2];
    for (HANDLE &h : t)
        h = CreateThread(NULL, 0, markTen, NULL, 0, NULL);
    ASSERT_EQ(WaitForMultipleObjects(2, t, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE h : t)
        CloseHandle(h);
    auto rows = sqlRows(metabasePath(), "SELECT count(*), count(DISTINCT MetaDataTag) FROM \"Game1?Play1$\" "
                                        "WHERE MetaDataTag LIKE 'REPLAY%' AND MetaDataTag NOT LIKE '%_REVIEWED' "
                                        "AND MetaDataTag <> 'REPLAY_COUNT'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "20");
    EXPECT_EQ(rows[0][1], "20");
}

static DWORD WINAPI closeMetaBase(void *)
{
    qelMetaBaseClose();
    return 0;
}

// The record-state thread waits in the engine (another connection holds the
// file locked) when the metabase is closed: the close lets it finish that
// call instead of terminating it there, and the library goes on afterwards.
TEST(WorkerThreads, ACloseWaitsForAThreadInsideAMetabaseCall)
{
    newGame("Game1");
    addPlay("Game1", 1);
    startRecording();
    char path[260];
    snprintf(path, sizeof(path), "%s", metabasePath().c_str());
    // threads stopped, the file open again: the record-state thread's first
    // pass will look for the first play's table
    ASSERT_EQ(qelMetaBaseClose(), 0);
    ASSERT_EQ(qelMetaBaseOpen(path), 1);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path, &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    tsClearLog();
    Orvex start = tsRecord(ctSetValue, 0, gsMBReplayMark, ""); // starts the threads, touches no table
    start.dwEnd = 1;
    ASSERT_EQ(qelMetaBaseCmd(&start), 0);
    Sleep(500); // the thread's pass is in its busy wait now

    DWORD t0 = GetTickCount();
    HANDLE closing = CreateThread(nullptr, 0, closeMetaBase, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(closing, 1500), (DWORD)WAIT_TIMEOUT); // waits for the thread's call
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // a hang detector: a terminated call would keep the engine's lock
    ASSERT_EQ(WaitForSingleObject(closing, 30000), (DWORD)WAIT_OBJECT_0) << tsLogText();
    CloseHandle(closing);
    EXPECT_GE(GetTickCount() - t0, 1400u);
    EXPECT_EQ(tsLogCount("Unable to close thread, terminating"), 0) << tsLogText();
    EXPECT_EQ(tsLogCount("Shutting down named thread (RecordStateThread)"), 1);

    ASSERT_EQ(qelMetaBaseOpen(path), 1);
    EXPECT_EQ(qelMetaBaseSetTag("Game1?Play1$", "AFTER", "", 1, 2), 0);
    EXPECT_EQ(intTag("Game1?Play1$", "AFTER"), "1");
    stopRecording();
}
