// Quits, stops and unloads with real processes on the real pipe: a server
// that quits while a module is busy, a pipe client that quits and goes on,
// the metabase of a pipe client, and stops that come at once.
#include "pipetest.h"
#include "testsupport.h"
#include "journal.h"
#include "qelapi.h"
#include "qelmeta.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "sqlite3.h"

namespace {

// A server host in a child process (pipehost serve); this process is its
// client.
class HostProcess {
public:
    // A host that crashed is held by the debugger until the watchdog ends
    // it: limitMs is kept near what the test needs.
    explicit HostProcess(const std::string &tag, const std::string &options = "", DWORD limitMs = 90000)
    {
        stopName = "qelQuitHostStop" + std::to_string(GetCurrentProcessId()) + tag;
        log = tsConfigDir() + "server" + tag + ".log";
        DeleteFileA(log.c_str());
        host.start(ptProgram("pipehost.exe") + " serve --env KORVANE_CFG_KEY=" + tsCfgKey() + "\\server" + tag +
                       " --env KORVANE_LOG_FILE=" + log + " --stop " + stopName + " --life 60000" + options,
                   limitMs);
    }
    ~HostProcess() { stop(); }
    bool up() { return ptWaitForPipe(20000); }
    // Sets its stop event; its output once it ended.
    void askStop()
    {
        ptAskStop(stopName);
    }
    int stop()
    {
        askStop();
        int rc = host.wait();
        output = host.output();
        return rc;
    }
    std::string stopName, log, output;
    BackgroundChild host;
};

// The ms a "serve: <quit> <result> in <ms> ms" line of the output gives;
// -1 when there is none with result 0.
long quitMs(const std::string &output, const std::string &quit)
{
    std::string line = "serve: " + quit + " 0 in ";
    size_t at = output.find(line);
    return at == std::string::npos ? -1 : atol(output.c_str() + at + line.size());
}

// ---- a quit while a module's Cmd runs -----------------------------------

// A client's GetState is inside the server's module for 5 s (or 12 s) when
// the server quits: the server does not crash, neither while it quits nor
// while it runs on; the quit is bounded; the client gets its reply or a
// clean pipe error. A call that outlasts every wait of the quit keeps its
// module loaded, and the log says so.
TEST(QuitWhileBusy, ModuleCallOutlivesTheJoin)
{
    struct Case {
        const char *quit;
        int cmdMs;
        bool leftLoaded;
    } cases[] = {
        {"qelQuit", 5000, false},
        {"__qelQuitService", 5000, false},
        {"qelQuit", 12000, true},
    };
    for (const Case &k : cases) {
        const char *quit = k.quit;
        SCOPED_TRACE(std::string(quit) + " " + std::to_string(k.cmdMs));
        tsSetModuleScript("# no rules\n");
        tsJournalStart();
        HostProcess server(quit + std::to_string(k.cmdMs), std::string(" --linger 3000") +
                                     (strcmp(quit, "qelQuit") == 0 ? "" : " --quit service"),
                           40000);
        ASSERT_TRUE(server.up()) << server.host.output();
        ASSERT_EQ(qelInit(), 0);
        ASSERT_EQ(qelIsInProcess(), 0);
        ASSERT_EQ(qelOpen(0), 0);

        tsSetModuleScript("qelint.dll Cmd sleep " + std::to_string(k.cmdMs) + "\n");
        int32_t rc = 99;
        Orvex r = tsOnChannel(0, tsRecord(ctGetState));
        std::thread client([&] { rc = qelCmd(0, &r); });
        Sleep(500);
        DWORD asked = GetTickCount();
        EXPECT_EQ(server.stop(), 0) << server.output; // no crash, not even afterwards
        client.join();
        DWORD replied = GetTickCount() - asked;

        long took = quitMs(server.output, quit);
        EXPECT_GE(took, 0) << server.output;
        EXPECT_LT(took, 13000) << server.output;
        std::string log = tsReadFile(server.log);
        EXPECT_EQ(tsCount(log, "CAUTION(qelLOAD): Module <Direct> still in a call, left loaded"), k.leftLoaded ? 1 : 0)
            << log;
        EXPECT_NE(server.output.find("serve: still running"), std::string::npos) << server.output;
        EXPECT_TRUE(rc == 0 || rc == -1) << rc;
        if (rc == 0)
            EXPECT_NE(r.dwPosition, -1); // the module's answer
        EXPECT_LT(replied, 20000u);
        // channel 0 was not closed while the call was inside it
        std::vector<JournalEntry> calls = tsJournalRead();
        size_t woke = calls.size(), closed = calls.size();
        for (size_t i = 0; i < calls.size(); i++) {
            if (calls[i].is("qelint.dll", "CmdWoke") && woke == calls.size())
                woke = i;
            if (calls[i].is("qelint.dll", "Close") && calls[i].arg(0) == 0 && closed == calls.size())
                closed = i;
        }
        if (closed < calls.size())
            EXPECT_LT(woke, closed);
        qelQuit();
        tsSetModuleScript("");
    }
}

// ---- a pipe client that quits and goes on --------------------------------

// A pipe client whose metabase threads run quits and frees qel.dll (or
// frees it without a quit): no thread of the library is left to run in
// its former image.
TEST(PipeClientQuit, FreeLibraryAfterQuitWithMetabaseThreads)
{
    std::string media = tsConfigDir() + "unload\\";
    CreateDirectoryA(media.c_str(), nullptr);
    std::string file = media + "Unload.db";
    DeleteFileA(file.c_str());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_close(db);

    HostProcess server("unload");
    ASSERT_TRUE(server.up()) << server.host.output();
    for (const char *how : {"", " noquit"}) {
        SCOPED_TRACE(how);
        std::string out;
        int rc = tsRunChild(ptProgram("qelunload.exe") + " " + file + how, 30000, &out);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("qelunload: qelInit 0 inprocess 0"), std::string::npos) << out;
        EXPECT_NE(out.find("qelunload: open 1"), std::string::npos) << out;
        EXPECT_NE(out.find("qelunload: unloaded 1"), std::string::npos) << out;
        EXPECT_NE(out.find("qelunload: done"), std::string::npos) << out;
    }
}

// Play on channel 0 through the channel interface, quit, play again: each
// play reaches the server, with or without qelInit in between, and after
// the server itself was stopped and started again.
TEST(PipeClientQuit, ChannelsWorkAgainAfterQuit)
{
    tsJournalStart();
    auto plays = [] {
        size_t n = 0;
        for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd"))
            // (the second probe of an open carries the first one's reply,
            // whose ctCmd is the channel's state)
            if (e.record.ctCmd == (uint32_t)ctPlay && e.record.dwChannel == 0 && e.record.cfFlags == 0)
                n++;
        return n;
    };
    auto playsAndReads = [&](size_t expected) {
        EXPECT_EQ(qelIsInProcess(), 0);
        EXPECT_EQ(qelStop(0), 0);
        EXPECT_EQ(qelPlay(0), 0);
        EXPECT_EQ(plays(), expected);
        EXPECT_TRUE(tsWaitFor(2000, [] { return qelGetState(0) == ctPlay; })) << qelGetState(0);
    };
    {
        HostProcess server("play1");
        ASSERT_TRUE(server.up()) << server.host.output();
        ASSERT_EQ(qelInit(), 0);
        {
            SCOPED_TRACE("first play");
            playsAndReads(1);
        }
        qelQuit();
        ASSERT_EQ(qelInit(), 0);
        {
            SCOPED_TRACE("after quit and init");
            playsAndReads(2);
        }
        qelQuit();
        {
            SCOPED_TRACE("after quit alone");
            playsAndReads(3);
        }
        server.stop();
    }
    // the server went and came back: the client is dead until its quit
    HostProcess again("play2");
    ASSERT_TRUE(again.up()) << again.host.output();
    EXPECT_NE(qelPlay(0), 0);
    qelQuit();
    {
        SCOPED_TRACE("after the server restarted and a quit");
        playsAndReads(4);
    }
    qelQuit();
}

// ---- the metabase of a pipe client ----------------------------------------

// The metabase runs in the caller's process: its answers do not depend on
// whether that process is a pipe client.
TEST(PipeClientMetaBase, FileCountAsInProcess)
{
    std::string file = tsConfigDir() + "Counted.db";
    DeleteFileA(file.c_str());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table \"Counted?Play1$\" (MetaDataTag char(512), sValue char(512), "
                           "iValue integer, Type integer);"
                           "create table \"Counted?Play2$\" (MetaDataTag char(512), sValue char(512), "
                           "iValue integer, Type integer);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    char path[260];
    snprintf(path, sizeof(path), "%s", file.c_str());

    auto counts = [&] {
        std::vector<int32_t> n;
        n.push_back(qelMetaBaseFileCount("Counted", "Play1", "", "", 1, 0));
        n.push_back(qelMetaBaseFileCount("Counted", "", "", "", 0, 0));
        n.push_back(qelMetaBaseFileCount("Other", "", "", "", 0, 0));
        return n;
    };
    // no server yet: in process
    ASSERT_EQ(qelInit(), 0);
    ASSERT_EQ(qelIsInProcess(), 1);
    ASSERT_EQ(qelMetaBaseOpen(path), 1);
    std::vector<int32_t> inProcess = counts();
    EXPECT_EQ(inProcess, (std::vector<int32_t>{1, 2, -1}));
    qelMetaBaseClose();
    qelQuit();

    HostProcess server("count");
    ASSERT_TRUE(server.up()) << server.host.output();
    ASSERT_EQ(qelInit(), 0);
    ASSERT_EQ(qelIsInProcess(), 0);
    snprintf(path, sizeof(path), "%s", file.c_str());
    ASSERT_EQ(qelMetaBaseOpen(path), 1);
    EXPECT_EQ(counts(), inProcess);
    qelMetaBaseClose();
    qelQuit();
}

// ---- two stops at once ------------------------------------------------------

TEST(PipeStop, TwoAtOnceAnswerAtOnce)
{
    tsClearLog();
    ASSERT_EQ(__qelInitService(), 0);
    ASSERT_TRUE(ptWaitForPipe(5000));
    RawClient clients[2];
    for (RawClient &c : clients)
        ASSERT_TRUE(c.connect());
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, NULL);
    DWORD took[2] = {0, 0};
    size_t sizes[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; i++) {
        threads.emplace_back([&, i] {
            Orvex stop = tsOnChannel(0, tsRecord(ctSetValue, 0, gsPipeService));
            stop.dwPosition = 0;
            WaitForSingleObject(go, INFINITE);
            DWORD start = GetTickCount();
            sizes[i] = clients[i].transact(stop, ORVEX_SIZE).size();
            took[i] = GetTickCount() - start;
        });
    }
    Sleep(50);
    SetEvent(go);
    for (auto &t : threads)
        t.join();
    CloseHandle(go);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(sizes[i], ORVEX_SIZE) << i;
        EXPECT_LT(took[i], 1000u) << i;
    }
    EXPECT_TRUE(ptWaitForNoPipe(2000));
    EXPECT_EQ(tsLogCount("did not end"), 0) << tsLogText();
    EXPECT_EQ(__qelQuitService(), 0);
    qelQuit();
}

} // namespace

// A pipe client's quit while its record-state thread waits on the server
// for a slow module: the quit waits for that exchange instead of ending the
// thread inside it (which left the pipe's lock taken: the quit and every
// later request hung), and the process goes on working.
TEST(PipeClientQuit, QuitWhileAMetabaseThreadWaitsOnTheServer)
{
    std::string file = tsConfigDir() + "SlowWorker.db";
    DeleteFileA(file.c_str());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_close(db);
    tsSetModuleScript("# no rules\n");
    HostProcess server("slowworker", "", 60000);
    ASSERT_TRUE(server.up()) << server.host.output();
    ASSERT_EQ(qelInit(), 0);
    ASSERT_EQ(qelIsInProcess(), 0);
    qelGetState(1); // the channel table
    Orvex open = tsRecord(ctSetValue, 0, gsMBOpen, "x", file);
    ASSERT_EQ(qelMetaBaseCmd(&open), 1); // starts the worker threads
    Sleep(300);
    tsSetModuleScript("qelint.dll Cmd sleep 3000\n");
    Sleep(1200); // the record-state thread's status request is in the module now
    volatile LONG done = 0;
    DWORD start = GetTickCount();
    HANDLE quit = CreateThread(
        nullptr, 0,
        [](void *p) -> DWORD {
            qelQuit();
            InterlockedExchange((volatile LONG *)p, 1);
            return 0;
        },
        (void *)&done, 0, nullptr);
    ASSERT_TRUE(quit);
    bool ended = tsWaitFor(15000, [&] { return done != 0; });
    tsSetModuleScript("");
    if (!ended) {
        ADD_FAILURE() << "the quit hung";
        fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 7); // its lock is lost for good
    }
    WaitForSingleObject(quit, 5000);
    CloseHandle(quit);
    EXPECT_LT(GetTickCount() - start, 10000u);
    // no lock left taken: the next exchange goes through
    ASSERT_EQ(qelInit(), 0);
    EXPECT_EQ(qelIsInProcess(), 0);
    qelQuit();
    EXPECT_EQ(server.stop(), 0) << server.output;
}
