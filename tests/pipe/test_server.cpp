// The pipe server with real processes: a server host in a child process
// with this process as its client, and this process as the server with
// raw clients and client processes.
#include "pipetest.h"
#include "testsupport.h"
#include "journal.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <string.h>
#include "sqlite3.h"

namespace {

std::string bytesOf(const Orvex &r, size_t size) { return std::string((const char *)&r, size); }

// Waits until the server's module has received n requests of a flood
// client (pipehost flood).
bool waitForFlood(size_t n, DWORD timeoutMs)
{
    return tsWaitFor(timeoutMs, [n] {
        size_t seen = 0;
        for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd"))
            if (strncmp(e.record.szFileName + 900, "flood #", 7) == 0)
                seen++;
        return seen >= n;
    });
}

// A client that never reads its replies: its third reply finds the pipe
// full and the server's write waits for room.
std::string floodCommand(DWORD holdMs)
{
    return ptProgram("pipehost.exe") + " flood --count 3 --hold " + std::to_string(holdMs);
}

// ---- a server host in another process, this process its client ---------

class ServerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        stopName = "qelPipeHostStop" + std::to_string(GetCurrentProcessId());
        serverLog = tsConfigDir() + "server.log";
        DeleteFileA(serverLog.c_str());
        tsJournalStart();
        tsSetModuleScript(script()); // the server inherits where it is
        std::string cmd = ptProgram("pipehost.exe") + " serve --env KORVANE_CFG_KEY=" + tsCfgKey() +
                          "\\server --env KORVANE_LOG_FILE=" + serverLog + " --stop " + stopName +
                          " --life 60000" + serveOptions();
        host.start(cmd, 90000);
        ASSERT_TRUE(ptWaitForPipe(20000)) << host.output();
        tsClearLog();
        ASSERT_EQ(qelInit(), 0);
        ASSERT_EQ(qelIsInProcess(), 0);
    }
    void TearDown() override
    {
        qelQuit();
        stopServer();
        tsSetModuleScript("");
    }
    void stopServer()
    {
        ptAskStop(stopName);
        output = host.output();
    }
    // Rules for the server's channel modules (never none: a test may rewrite
    // them while the server runs).
    virtual std::string script() { return "# no rules\n"; }
    // More options of "pipehost serve".
    virtual std::string serveOptions() { return ""; }
    std::string stopName, serverLog, output;
    BackgroundChild host;
};

// The same with an external module serving two channels and a sync module
// whose open fails.
class ScriptedServerProcess : public ServerProcess {
protected:
    std::string script() override { return "qelext.dll channels 2\nksync.dll Open return -1\n"; }
};

TEST_F(ServerProcess, ServesItsChannelsAndAnswersItsOwnRecords)
{
    std::string log = tsLogText();
    EXPECT_NE(log.find("Found named pipe " QEL_PIPE_NAME " "), std::string::npos);
    EXPECT_NE(log.find("Set named pipe " QEL_PIPE_NAME " 2"), std::string::npos);

    EXPECT_EQ(qelOpen(0), 0);
    EXPECT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    EXPECT_EQ(qelOpen(60), -1); // not opened by the server
    EXPECT_EQ(qelOpen(70), -1);

    Orvex r = tsOnChannel(0, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(0, &r), 0);
    EXPECT_EQ(r.dwChannel, 0);
    EXPECT_NE(r.dwPosition, -1);

    // its sync open succeeded: sync records reach the sync module
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctGetValue, 0, 7));
    s.dwPosition = 5;
    EXPECT_EQ(qelCmd(qelChannelSync, &s), 0);
    EXPECT_EQ(s.dwPosition, 0);
    bool sawSync = false;
    for (const JournalEntry &e : tsJournalFind("ksync.dll", "Cmd"))
        if (e.record.ctCmd == (uint32_t)ctGetValue && e.record.dwCmdAlt == 7u) {
            sawSync = true;
            EXPECT_EQ(e.arg(0), (int64_t)qelChannelSync);
        }
    EXPECT_TRUE(sawSync);

    Orvex ask = tsOnChannel(0, tsRecord(ctGetValue, 0, gsPipeService));
    EXPECT_EQ(qelCmd(0, &ask), 0);
    EXPECT_EQ(ask.dwPosition, 1);
    Orvex start = tsOnChannel(0, tsRecord(ctSetValue, 0, gsPipeService));
    start.dwPosition = 5; // start while running: nothing changes
    EXPECT_EQ(qelCmd(0, &start), 0);
    EXPECT_EQ(start.dwPosition, 5);
    Orvex other = tsOnChannel(0, tsRecord(ctPlay, 0, gsPipeService));
    EXPECT_EQ(qelCmd(0, &other), 0); // not routed, nothing happens
    EXPECT_EQ(other.ctCmd, (uint32_t)ctPlay);

    Orvex text = tsOnChannel(0, tsRecord(ctSetValue, 0, gsProcessText));
    char *area = (char *)&text + ORVEX_TEXT_OFFSET;
    strcpy(area, "proc text  \t  ");
    EXPECT_EQ(qelCmd(0, &text), 0);
    EXPECT_STREQ(area, "proc text");

    // what the server's module got: the stamp with this client's id and
    // the stripped text; the server's own records never reached it
    bool sawText = false;
    for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd")) {
        EXPECT_NE(e.pid, GetCurrentProcessId());
        EXPECT_NE(e.record.dwCmdAlt, gsPipeService);
        if (e.record.dwCmdAlt == gsProcessText) {
            sawText = true;
            EXPECT_EQ(e.record.dwInfoChannels, GetCurrentProcessId());
            EXPECT_TRUE(e.record.cfFlags & cfChannels);
            EXPECT_STREQ((const char *)&e.record + ORVEX_TEXT_OFFSET, "proc text");
            EXPECT_EQ(e.record.dwChannel, 0);
        }
    }
    EXPECT_TRUE(sawText);
}

TEST_F(ScriptedServerProcess, OpensRangesUpToTheFirstFailure)
{
    // the server opened 0-3 and 64-65, each range up to its first failure
    // (its first open also ran the open-all, which asks the same channels)
    std::set<int64_t> asked;
    for (const JournalEntry &e : tsJournalFind("qelext.dll", "Open"))
        asked.insert(e.arg(0));
    EXPECT_EQ(asked, (std::set<int64_t>{0, 1, 2}));
    EXPECT_EQ(qelOpen(1), 1);
    EXPECT_EQ(qelOpen(65), 65);
    EXPECT_EQ(qelOpen(66), -1);
    EXPECT_EQ(qelOpen(4), -1);

    // its sync open failed: sync records are answered -1, not routed
    ASSERT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctGetState));
    s.dwPosition = 5;
    EXPECT_EQ(qelCmd(qelChannelSync, &s), 0);
    EXPECT_EQ(s.dwPosition, -1);
    for (const JournalEntry &e : tsJournalFind("ksync.dll", "Cmd"))
        EXPECT_NE(e.record.ctCmd, (uint32_t)ctGetState); // only the open's timecode copy
}

TEST_F(ServerProcess, EndsWhileTheClientHoldsThePipe)
{
    ASSERT_EQ(qelOpen(0), 0);
    ASSERT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    stopServer();
    EXPECT_NE(output.find("serve: qelQuit 0"), std::string::npos) << output;
    Orvex r = tsOnChannel(0, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(0, &r), -1);
    EXPECT_EQ(tsLogCount("qelPipeClient:Transaction error ch=0 (0x"), 1) << tsLogText();
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctGetState));
    int32_t code = qelCmd(qelChannelSync, &s);
    EXPECT_GT(code, 0);
    EXPECT_NE(code, ERROR_MORE_DATA);
    // the server never had to give up on its listener
    EXPECT_EQ(tsReadFile(serverLog).find("Unable to close thread"), std::string::npos);
}

TEST_F(ServerProcess, ClientThatNeverReadsStallsNoOtherClient)
{
    ASSERT_EQ(qelOpen(0), 0);
    BackgroundChild flood;
    flood.start(floodCommand(10000), 30000);
    ASSERT_TRUE(waitForFlood(3, 10000)) << flood.output();

    // 200 requests spread over the 10 s the flood holds its connection
    const DWORD spacing = 45;
    DWORD start = GetTickCount(), slowest = 0;
    int wrong = 0;
    for (int i = 0; i < 200; i++) {
        Orvex r = tsOnChannel(0, tsRecord(ctGetState));
        DWORD sent = GetTickCount();
        if (qelCmd(0, &r) != 0 || r.dwPosition == -1)
            wrong++;
        slowest = std::max(slowest, GetTickCount() - sent);
        DWORD due = start + (i + 1) * spacing, now = GetTickCount();
        if ((int32_t)(due - now) > 0)
            Sleep(due - now);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(slowest, 1000u);

    // the flood's write gave up on it and only its connection was closed
    std::string out = flood.output();
    EXPECT_NE(out.find("flood: 3 sent, dropped after"), std::string::npos) << out;
    std::string log = tsReadFile(serverLog);
    EXPECT_EQ(tsCount(log, "qelPipeServer:WriteError(0x000005B4) "), 1) << log;
    Orvex r = tsOnChannel(0, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(0, &r), 0);
}

TEST_F(ServerProcess, ThrowingSyncModuleAnswersMinusOneAndServesOn)
{
    ASSERT_EQ(qelOpen(0), 0);
    ASSERT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    tsSetModuleScript("ksync.dll Cmd throw\n");
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctGetState));
    s.dwPosition = 5;
    EXPECT_EQ(qelCmd(qelChannelSync, &s), 0); // a whole reply
    EXPECT_EQ(s.dwPosition, -1);
    EXPECT_EQ(tsCount(tsReadFile(serverLog), "CAUTION(qelLOAD): CmdExp\n"), 1);

    tsSetModuleScript("# nothing thrown\n");
    Orvex r = tsOnChannel(0, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(0, &r), 0);
    EXPECT_NE(r.dwPosition, -1);
    Orvex again = tsOnChannel(qelChannelSync, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(qelChannelSync, &again), 0);
    EXPECT_EQ(again.ctCmd, (uint32_t)ctStop); // the sync module's answer
}

// ---- the server's metabase under load ----------------------------------

// A server whose media folder holds the metabase "Load.db": tables Load?W..$
// that the writers add, and the integer tags of Load?Tags$ they set.
class MetaBaseServerProcess : public ServerProcess {
protected:
    void SetUp() override
    {
        media = tsConfigDir() + "media\\";
        CreateDirectoryA(media.c_str(), nullptr);
        path = media + "Load.db";
        DeleteFileA(path.c_str());
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "create table \"Load?Tags$\" (MetaDataTag char(512), sValue char(512), "
                               "iValue integer, Type integer);"
                               "insert into \"Load?Tags$\" values ('A', '', -1, 2), ('B', '', -1, 2);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ServerProcess::SetUp();
    }
    std::string serveOptions() override { return " --media " + media; }
    // The file as SQLite reads it: table name, or table|tag for each row.
    std::map<std::string, std::string> readBack()
    {
        std::map<std::string, std::string> found;
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            found[(const char *)sqlite3_column_text(st, 0)] = "table";
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "select MetaDataTag, iValue from \"Load?Tags$\"", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            found[std::string("Load?Tags$|") + (const char *)sqlite3_column_text(st, 0)] =
                (const char *)sqlite3_column_text(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return found;
    }
    std::string media, path;
};

// Two writer processes add tables and set tags through the pipe while this
// process closes and opens the server's metabase (SetValue 159 and 157):
// every request is answered, none waits for good, and every write that
// answered success is in the file.
TEST_F(MetaBaseServerProcess, CloseAndOpenWhileOthersWrite)
{
    ASSERT_EQ(qelOpen(0), 0);
    Orvex open = tsOnChannel(0, tsRecord(ctSetValue, 0, gsMBOpen));
    strcpy(open.szFileName, path.c_str());
    ASSERT_EQ(qelCmd(0, &open), 0);
    ASSERT_EQ(open.dwPosition, 1);

    BackgroundChild writers[2];
    const char *names[2] = {"A", "B"};
    for (int i = 0; i < 2; i++)
        writers[i].start(ptProgram("pipehost.exe") + " mbload --name " + names[i] + " --life 10000", 60000);
    DWORD start = GetTickCount(), slowest = 0;
    int cycles = 0;
    while (GetTickCount() - start < 10000) {
        for (uint32_t code : {gsMBClose, gsMBOpen}) {
            Orvex r = tsOnChannel(0, tsRecord(ctSetValue, 0, code));
            if (code == gsMBOpen)
                strcpy(r.szFileName, path.c_str());
            DWORD sent = GetTickCount();
            ASSERT_EQ(qelCmd(0, &r), 0);
            slowest = std::max(slowest, GetTickCount() - sent);
            Sleep(cycles % 5);
        }
        cycles++;
    }
    std::string out[2];
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(writers[i].wait(), 0) << writers[i].output();
        out[i] = writers[i].output();
    }
    // a hang detector: a close waits for the calls in flight, not 60 s
    EXPECT_LT(slowest, 20000u);
    EXPECT_GT(cycles, 10);
    Orvex close = tsOnChannel(0, tsRecord(ctSetValue, 0, gsMBClose));
    ASSERT_EQ(qelCmd(0, &close), 0);

    std::map<std::string, std::string> found = readBack();
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(out[i]);
        int tables = 0;
        size_t at = 0;
        while ((at = out[i].find("table ", at)) != std::string::npos) {
            size_t end = out[i].find_first_of("\r\n", at);
            std::string table = out[i].substr(at + 6, end - at - 6);
            EXPECT_EQ(found.count(table), 1u) << table << " answered added, not in the file";
            tables++;
            at = end;
        }
        EXPECT_GT(tables, 0);
        std::string last = "last " + std::string(names[i]) + " ";
        size_t l = out[i].find(last);
        ASSERT_NE(l, std::string::npos);
        std::string value = out[i].substr(l + last.size(), out[i].find_first_of("\r\n", l) - l - last.size());
        EXPECT_NE(value, "-1");
        EXPECT_EQ(found["Load?Tags$|" + std::string(names[i])], value) << "the last write that found its row";
    }
}

// ---- this process as the server ---------------------------------------

class ServiceHere : public ::testing::Test {
protected:
    void SetUp() override
    {
        tsClearLog();
        ASSERT_EQ(__qelInitService(), 0);
        ASSERT_TRUE(ptWaitForPipe(5000));
    }
    void TearDown() override
    {
        tsSetModuleScript("");
        EXPECT_EQ(__qelQuitService(), 0);
        qelQuit();
        EXPECT_TRUE(ptWaitForNoPipe(3000)); // no instance left behind
        EXPECT_EQ(tsLogCount("Unable to close thread"), 0);
    }
    // A request the server answers itself, to see that it is up.
    static bool answers(RawClient &c)
    {
        Orvex ask = tsOnChannel(0, tsRecord(ctGetValue, 0, gsPipeService));
        std::string reply = c.transact(ask, ORVEX_SIZE);
        return reply.size() == ORVEX_SIZE && ptAsRecord(reply).dwPosition == 1;
    }
};

TEST_F(ServiceHere, StartsTheService)
{
    std::string log = tsLogText();
    EXPECT_NE(log.find("Service Starting Version:  4.2.377\n"), std::string::npos);
    EXPECT_NE(log.find("Create named pipe " QEL_PIPE_NAME " "), std::string::npos);
    EXPECT_EQ(qelInit(), 0); // service mode: no probe, no client of itself
    EXPECT_EQ(qelIsInProcess(), 1);
    EXPECT_EQ(tsLogCount("qelPipeClient:"), 0);

    // a second start while it runs opens nothing again
    tsJournalStart();
    EXPECT_EQ(__qelInitService(), 0);
    EXPECT_TRUE(tsJournalFind("", "Open").empty());
    RawClient c;
    ASSERT_TRUE(c.connect());
    EXPECT_TRUE(answers(c));
}

TEST_F(ServiceHere, MalformedMessagesLeaveItServing)
{
    RawClient c;
    ASSERT_TRUE(c.connect());
    ASSERT_TRUE(c.send("", 0));
    ASSERT_TRUE(c.send("0123456789", 10));
    Orvex r = tsOnChannel(0, tsRecord(ctGetValue, 0, gsPipeService));
    ASSERT_TRUE(answers(c)); // neither of those got a reply

    struct Case {
        uint32_t claimed, sent, replyLength;
    } cases[] = {
        {2000, 100, 100},   // claims more than it sent
        {1116, 40, 40},
        {40, 300, 40},      // sent more than it claims
        {5000, 1500, 1116}, // longer than any record
        {0, 32, 0},         // claims less than its own header: no reply
        {31, 600, 0},
        {32, 32, 32},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.claimed);
        std::string msg = bytesOf(r, ORVEX_SIZE);
        msg.resize(k.sent, 'Z');
        memcpy(&msg[28], &k.claimed, 4);
        ASSERT_TRUE(c.send(msg.data(), (DWORD)msg.size()));
        if (k.replyLength == 0) {
            EXPECT_TRUE(answers(c)); // the next reply is that request's
            continue;
        }
        std::string reply = c.receive();
        ASSERT_EQ(reply.size(), k.replyLength);
        Orvex back = ptAsRecord(reply);
        EXPECT_EQ(back.dwSize, k.replyLength);
        if (k.replyLength >= 68) {
            EXPECT_EQ(back.dwPosition, 1);
        }
    }

    // channels it never opened, the metabase's -1 among them, and a sync
    // channel it does not serve
    for (int32_t channel : {60, 70, 300, -1, (int32_t)qelChannelSync2}) {
        SCOPED_TRACE(channel);
        Orvex q = tsOnChannel(channel, tsRecord(ctGetState));
        q.dwPosition = 12;
        Orvex back = ptAsRecord(c.transact(q, ORVEX_SIZE));
        EXPECT_EQ(back.dwPosition, -1);
    }
    EXPECT_TRUE(answers(c));
    RawClient again;
    ASSERT_TRUE(again.connect());
    EXPECT_TRUE(answers(again));
}

// What the module gets from a short request: the bytes sent, dwSize
// clamped to them, and zeros after them, never the tail of an earlier,
// longer request; reads that are too short reach no module at all.
TEST_F(ServiceHere, ShortRequestsReachTheModulePaddedWithZeros)
{
    tsJournalStart();
    RawClient c;
    ASSERT_TRUE(c.connect());
    Orvex full = tsOnChannel(0, tsRecord(ctGetState));
    memset(full.arbID, 'A', sizeof(full.arbID));
    memset(full.szFileName, 'B', sizeof(full.szFileName));
    ASSERT_EQ(c.transact(full, ORVEX_SIZE).size(), ORVEX_SIZE);

    struct Case {
        uint32_t claimed, sent;
    } cases[] = {
        {1116, 100}, // claims more than it sent
        {40, 300},   // sent more than it claims
        {5000, 1500},
    };
    for (const Case &k : cases) {
        std::string msg = bytesOf(full, ORVEX_SIZE);
        msg.resize(k.sent, 'Z');
        memcpy(&msg[28], &k.claimed, 4);
        ASSERT_TRUE(c.send("", 0));
        ASSERT_TRUE(c.send("0123456789", 10));
        ASSERT_TRUE(c.send(msg.data(), (DWORD)msg.size()));
        ASSERT_FALSE(c.receive().empty()) << k.claimed;
    }

    auto cmds = tsJournalFind("qelint.dll", "Cmd");
    ASSERT_EQ(cmds.size(), 1 + sizeof(cases) / sizeof(cases[0])); // nothing for 0 or 10 bytes
    const char *first = (const char *)&cmds[0].record;
    EXPECT_EQ(cmds[0].record.dwSize, ORVEX_SIZE);
    EXPECT_EQ(std::string(first + 76, ORVEX_SIZE - 76), bytesOf(full, ORVEX_SIZE).substr(76));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        const Case &k = cases[i];
        SCOPED_TRACE(k.claimed);
        uint32_t valid = std::min<uint32_t>({k.claimed, k.sent, ORVEX_SIZE});
        const Orvex &got = cmds[i + 1].record;
        EXPECT_EQ(got.dwSize, valid);
        EXPECT_EQ(got.dwChannel, 0);
        EXPECT_EQ(got.ctCmd, (uint32_t)ctGetState);
        const char *bytes = (const char *)&got;
        EXPECT_EQ(std::string(bytes + valid, ORVEX_SIZE - valid), std::string(ORVEX_SIZE - valid, '\0'));
    }
}

TEST_F(ServiceHere, ClientThatSendsNothing)
{
    {
        RawClient quiet;
        ASSERT_TRUE(quiet.connect());
    }
    tsWaitFor(3000, [] { return tsLogCount("Thread Closed") > 0; });
    EXPECT_EQ(tsLogCount("Pipe disconnected.  Exiting"), 1);
    EXPECT_EQ(tsLogCount("Thread Closed"), 1);
    RawClient next;
    ASSERT_TRUE(next.connect());
    EXPECT_TRUE(answers(next));
}

TEST_F(ServiceHere, SeveralClientsAtOnce)
{
    RawClient idle; // holds a connection and never speaks
    ASSERT_TRUE(idle.connect());

    BackgroundChild a, b;
    a.start(ptProgram("pipehost.exe") + " client --count 30", 60000);
    b.start(ptProgram("pipehost.exe") + " client --count 30 --channel 1", 60000);

    const int kRaw = 4, kEach = 50;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kRaw; t++) {
        threads.emplace_back([t, &wrong] {
            RawClient c;
            if (!c.connect()) {
                wrong += kEach;
                return;
            }
            for (int i = 0; i < kEach; i++) {
                // channel 60 is not served: the record comes back as sent
                // but for dwPosition
                Orvex r = tsOnChannel(60, tsRecord(ctGetState));
                snprintf(r.szFileName, 40, "raw %d request %d", t, i);
                Orvex back = ptAsRecord(c.transact(r, ORVEX_SIZE));
                if (strcmp(back.szFileName, r.szFileName) != 0 || back.dwPosition != -1)
                    wrong++;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(a.wait(), 0) << a.output();
    EXPECT_EQ(b.wait(), 0) << b.output();
    EXPECT_TRUE(answers(idle));
}

TEST_F(ServiceHere, StopThroughThePipeAndServeAgain)
{
    // clients busy on channel 0 while the stop comes, each command held
    // inside the module for a while
    tsJournalStart();
    tsSetModuleScript("qelint.dll Cmd sleep 40\n");
    std::atomic<bool> busy{true};
    std::atomic<int> served{0};
    std::vector<std::thread> hammers;
    for (int t = 0; t < 3; t++) {
        hammers.emplace_back([&] {
            RawClient h;
            if (!h.connect())
                return;
            while (busy) {
                Orvex r = tsOnChannel(0, tsRecord(ctGetState));
                if (h.transact(r, ORVEX_SIZE).size() != ORVEX_SIZE)
                    break;
                served++;
            }
        });
    }
    tsWaitFor(30000, [&] { return served >= 6; });

    RawClient c;
    ASSERT_TRUE(c.connect());
    Orvex stop = tsOnChannel(0, tsRecord(ctSetValue, 0, gsPipeService));
    stop.dwPosition = 0;
    std::string reply = c.transact(stop, ORVEX_SIZE);
    ASSERT_EQ(reply.size(), ORVEX_SIZE); // the reply still arrives
    EXPECT_EQ(ptAsRecord(reply).dwPosition, 0);
    DWORD stopped = GetTickCount();
    busy = false;
    for (auto &h : hammers)
        h.join();
    EXPECT_TRUE(ptWaitForNoPipe(2000));
    EXPECT_EQ(tsLogCount("\n[qel] StopService() "), 1);
    // every connection was done before the first channel was closed: no
    // command entered or was still inside a module once they began to close
    tsSetModuleScript("");
    std::vector<JournalEntry> calls = tsJournalRead();
    size_t firstClose = calls.size(), lastCmd = 0;
    for (size_t i = 0; i < calls.size(); i++) {
        if (calls[i].entry == "Close" && firstClose == calls.size())
            firstClose = i;
        if (calls[i].entry == "Cmd" || calls[i].entry == "CmdWoke")
            lastCmd = i;
    }
    ASSERT_LT(firstClose, calls.size()) << "the stop closed no channel";
    EXPECT_LT(lastCmd, firstClose);
    EXPECT_EQ(tsJournalFind("qelint.dll", "CmdWoke").size(), tsJournalFind("qelint.dll", "Cmd").size());

    // the listener was woken, not terminated: a new start serves at once
    ASSERT_EQ(__qelInitService(), 0);
    RawClient next;
    ASSERT_TRUE(next.connect(2000));
    EXPECT_TRUE(answers(next));
    EXPECT_LT(GetTickCount() - stopped, 2000u);

    BackgroundChild client;
    client.start(ptProgram("pipehost.exe") + " client --count 5", 30000);
    EXPECT_EQ(client.wait(), 0) << client.output();
}

TEST_F(ServiceHere, StopEndsIdleAndNonReadingConnectionsAtOnce)
{
    tsJournalStart();
    RawClient idle;
    ASSERT_TRUE(idle.connect());
    BackgroundChild flood;
    flood.start(floodCommand(1500), 30000);
    ASSERT_TRUE(waitForFlood(3, 10000)) << flood.output();
    Sleep(100); // its third reply now waits for room

    RawClient c;
    ASSERT_TRUE(c.connect());
    Orvex stop = tsOnChannel(0, tsRecord(ctSetValue, 0, gsPipeService));
    stop.dwPosition = 0;
    DWORD start = GetTickCount();
    std::string reply = c.transact(stop, ORVEX_SIZE);
    DWORD took = GetTickCount() - start;
    ASSERT_EQ(reply.size(), ORVEX_SIZE);
    EXPECT_LT(took, 1000u);
    EXPECT_TRUE(ptWaitForNoPipe(2000));
    // the waiting write was given up by the stop, and every connection
    // ended without being waited out
    EXPECT_EQ(tsLogCount("qelPipeServer:WriteError(0x000003E3) "), 1) << tsLogText();
    EXPECT_EQ(tsLogCount("Connection thread did not end"), 0);
}

// ---- the main job as two processes -------------------------------------

TEST(MainJob, ServerAndClientProcesses)
{
    std::string stopName = "qelMainJobStop" + std::to_string(GetCurrentProcessId());
    BackgroundChild server;
    server.start(ptProgram("qelhost.exe") + " --serve " + stopName, 90000);
    ASSERT_TRUE(ptWaitForPipe(20000)) << server.output();
    std::string out;
    int rc = tsRunChild(ptProgram("qelhost.exe") + " --client", 60000, &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("pipe client"), std::string::npos) << out;
    ASSERT_TRUE(ptAskStop(stopName));
    EXPECT_EQ(server.wait(), 0) << server.output();
    EXPECT_TRUE(ptWaitForNoPipe(3000));
}

} // namespace
