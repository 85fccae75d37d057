// The pipe client through the library's exports, against a stand-in
// server on a thread of this process that keeps every message it gets.
#include "pipetest.h"
#include "koutil.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

const std::string kPipeName = QEL_PIPE_NAME;

class PipeClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        reply = ptEchoReply;
        // The lambda looks up the reply member at each request, so a test can change the answers
        // while the server runs. It does so between exchanges, when no connection thread is
        // calling the function.
        server.reset(new FakeServer([this](const std::string &req) { return reply(req); }));
        // Cleared just before qelInit so that the log a test reads starts with the search for the
        // pipe.
        tsClearLog();
        ASSERT_EQ(qelInit(), 0);
        ASSERT_EQ(qelIsInProcess(), 0);
    }
    void TearDown() override
    {
        // The client quits while its server is still there; the server is stopped afterwards.
        EXPECT_EQ(qelQuit(), 0);
        server.reset();
    }
    // Opens a channel and forgets its two probes.
    void open(int32_t channel)
    {
        ASSERT_EQ(qelOpen(channel), channel);
        server->clear();
    }
    // Declared before the server, so it is destroyed after it: the server's threads call this
    // function until they are joined.
    FakeServer::Reply reply;
    std::unique_ptr<FakeServer> server;
};

TEST(PipeClientNoServer, RunsInProcessAndSaysWhy)
{
    tsClearLog();
    ASSERT_EQ(qelInit(), 0);
    EXPECT_EQ(qelIsInProcess(), 1);
    // Code 2 is ERROR_FILE_NOT_FOUND: no instance of the pipe exists.
    EXPECT_EQ(tsLogCount("qelPipeClient:Could not open pipe (0x00000002) "), 1);
    EXPECT_EQ(tsLogCount("Using local QEL sub system."), 1);
    qelQuit();
}

TEST(PipeClientNoServer, InitialisedProcessStaysInProcessWhenAServerAppears)
{
    ASSERT_EQ(qelInit(), 0);
    ASSERT_EQ(qelIsInProcess(), 1);
    {
        FakeServer server(ptEchoReply);
        // This wait does not send a message, so the counts of 0 below still show that the library
        // sent nothing.
        ASSERT_TRUE(ptWaitForPipe(5000));
        tsClearLog();
        // the open-all calls qelInit again before its first walk
        EXPECT_EQ(qelInit(), 0);
        // The choice made by the first qelInit holds until qelQuit; a repeated call does not look
        // for the pipe again.
        EXPECT_EQ(qelIsInProcess(), 1);
        EXPECT_EQ(tsLogCount("Found named pipe"), 0);
        EXPECT_EQ(server.count(), 0u);
        Orvex r = tsOnChannel(0, tsRecord(ctGetState));
        EXPECT_EQ(qelCmd(qelOpen(0), &r), 0);
        EXPECT_EQ(server.count(), 0u);
    }
    qelQuit();
}

TEST_F(PipeClient, FoundServerAndSwitchedToMessageMode)
{
    std::string log = tsLogText();
    EXPECT_NE(log.find("Found named pipe " + kPipeName + " "), std::string::npos) << log;
    // The 2 is the value of PIPE_READMODE_MESSAGE, the mode that keeps replies apart.
    EXPECT_NE(log.find("Set named pipe " + kPipeName + " 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("Using local QEL sub system."), std::string::npos);
    // a pipe client starts and configures nothing
    EXPECT_EQ(qelStart(), 0);
    EXPECT_EQ(qelConfigure(0, 0), 0);
    EXPECT_EQ(server->count(), 0u);
}

TEST_F(PipeClient, OpenProbesTwiceOnceAndCounts)
{
    // The channel's count goes from 0 to 1 here and to 2 at the second open. The first close
    // leaves 1, so a command still travels; the second leaves 0 and shuts the channel.
    ASSERT_EQ(qelOpen(3), 3);
    auto probes = server->messages();
    ASSERT_EQ(probes.size(), 2u);
    for (const auto &p : probes) {
        ASSERT_EQ(p.size(), ORVEX_SIZE);
        Orvex r = ptAsRecord(p);
        EXPECT_EQ(r.dwMagic, ORVEX_MAGIC);
        EXPECT_EQ(r.ctCmd, (uint32_t)ctGetState);
        EXPECT_EQ(r.dwChannel, 3);
        EXPECT_EQ(r.lSpeed, qelSpeedNotSet);
        EXPECT_EQ(r.dwInfoChannels, qelMaskAll);
        EXPECT_EQ(r.dwStart, -1);
    }
    // the first probe is built with -1, the second carries the first reply
    EXPECT_EQ(ptAsRecord(probes[0]).dwPosition, -1);
    // The echo zeroes dwPosition, so a 0 here shows that the same record was sent again after
    // taking in the first reply.
    EXPECT_EQ(ptAsRecord(probes[1]).dwPosition, 0);

    server->clear();
    EXPECT_EQ(qelOpen(3), 3); // counted, nothing sent
    EXPECT_EQ(server->count(), 0u);

    Orvex r = tsOnChannel(3, tsRecord(ctPlay));
    EXPECT_EQ(qelClose(3), 0);
    EXPECT_EQ(qelCmd(3, &r), 0); // still open once
    EXPECT_EQ(server->count(), 1u);
    EXPECT_EQ(qelClose(3), 0);
    Orvex before = tsOnChannel(3, tsRecord(ctPlay));
    Orvex after = before;
    EXPECT_EQ(qelCmd(3, &after), 0); // the last close gates it
    EXPECT_EQ(server->count(), 1u);
    // A command on a closed channel reports success yet leaves each byte of the record as it was;
    // the return value alone does not tell that nothing was sent.
    EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
    EXPECT_EQ(qelClose(3), 0); // below zero it stays closed
}

TEST_F(PipeClient, OpenRefusedByEitherProbeLeavesChannelClosed)
{
    // the server refuses the channel, or the exchange fails with a reply
    // whose dwPosition alone would pass: too short, too long
    enum How { Refused, Short, Long };
    // Runs six cases, each kind of failure at the first and at the second probe.
    for (How how : {Refused, Short, Long}) {
        for (int refusedProbe = 1; refusedProbe <= 2; refusedProbe++) {
            SCOPED_TRACE(testing::Message() << "how " << how << " probe " << refusedProbe);
            int seen = 0;
            reply = [&](const std::string &req) {
                std::string out = ptEchoReply(req);
                // Spoils just the chosen probe. With refusedProbe 2 the first gets a good echo, so
                // the open must check both replies.
                if (++seen == refusedProbe) {
                    int32_t minus = -1;
                    if (how == Refused)
                        memcpy(&out[64], &minus, 4);
                    else if (how == Short)
                        out.resize(out.size() - 1);
                    else
                        out += std::string(100, 'L');
                }
                return out;
            };
            // Gives channels 11 and 12 for Refused, 13 and 14 for Short, 15 and 16 for Long, so no
            // case inherits another's open count.
            int32_t channel = 10 + 2 * how + refusedProbe; // each case its own
            server->clear();
            EXPECT_EQ(qelOpen(channel), -1);
            // A failed first probe ends the open at once, so the server sees one message; a failed
            // second makes two.
            EXPECT_EQ(server->count(), (size_t)refusedProbe);
            Orvex r = tsOnChannel(channel, tsRecord(ctPlay));
            EXPECT_EQ(qelCmd(channel, &r), 0);
            // The count has not moved: the command after the failed open stayed in the client.
            EXPECT_EQ(server->count(), (size_t)refusedProbe);
        }
    }
}

TEST_F(PipeClient, ChannelRanges)
{
    // The result 0 is not the channel number, which is what a successful open returns.
    EXPECT_EQ(qelOpen(300), 0);
    EXPECT_EQ(qelOpen(qelChannelSync2), 0);
    EXPECT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    EXPECT_EQ(server->count(), 0u); // none of them probes

    Orvex r = tsOnChannel(300, tsRecord(ctPlay));
    // A channel number out of range is an error, while channel 5, valid but never opened, is
    // skipped with result 0.
    EXPECT_EQ(qelCmd(300, &r), -1);
    Orvex never = tsOnChannel(5, tsRecord(ctPlay));
    Orvex copy = never;
    EXPECT_EQ(qelCmd(5, &never), 0);
    EXPECT_EQ(memcmp(&never, &copy, sizeof(copy)), 0);
    EXPECT_EQ(server->count(), 0u);

    Orvex s = tsOnChannel(-1, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(qelChannelSync, &s), 0);
    ASSERT_EQ(server->count(), 1u);
    // The record was built with channel -1; the library writes the channel given to qelCmd into it
    // before sending.
    EXPECT_EQ(ptAsRecord(server->messages()[0]).dwChannel, qelChannelSync);
}

TEST_F(PipeClient, SizeFixUpAndWhatTravels)
{
    open(3);
    struct Case {
        uint32_t size, flags, sent, after;
        int32_t result;
    } cases[] = {
        {0, 0, 85, 85, 0},           // nothing said: up to the clip id
        {40, 0, 40, 40, 0},          // short without a clip id
        {40, cfClipID, 85, 85, 0},   // short, the clip id goes too
        {200, 0, 200, 200, 0},       // as it stands
        {1116, 0, 1116, 1116, 0},
        {1117, 0, 0, 1117, -1},      // longer than the record: refused
        {20, 0, 0, 20, -1},          // shorter than the size field's end
    };
    long entersBefore = 0, entersAfter = 0;
    koOSCallCounts(&entersBefore, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        server->clear();
        Orvex r = tsOnChannel(-1, tsRecord(ctGetValue, 0, 4711));
        r.dwMagic = 0;
        r.dwSize = c.size;
        r.cfFlags = c.flags;
        r.dwPosition = 99;
        strcpy(r.arbID, "CLIP0001");
        r.szFileName[500] = 'X';
        EXPECT_EQ(qelCmd(3, &r), c.result);
        EXPECT_EQ(r.dwSize, c.after);
        EXPECT_EQ(r.dwChannel, 3);
        EXPECT_EQ(r.dwMagic, ORVEX_MAGIC);
        EXPECT_EQ(r.szFileName[500], 'X'); // past N: never touched
        if (c.sent == 0) {
            EXPECT_EQ(server->count(), 0u);
            EXPECT_EQ(r.dwPosition, 99);
            continue;
        }
        ASSERT_EQ(server->count(), 1u);
        std::string m = server->messages()[0];
        EXPECT_EQ(m.size(), c.sent);
        Orvex got = ptAsRecord(m);
        EXPECT_EQ(got.dwSize, c.sent);
        EXPECT_EQ(got.dwChannel, 3);
        EXPECT_EQ(got.dwMagic, ORVEX_MAGIC);
        // the reply came back over the first N bytes only
        EXPECT_EQ(r.dwPosition, c.sent >= 68 ? 0 : 99);
    }
    // the client's lock is the utility library's: one enter per exchange
    koOSCallCounts(&entersAfter, nullptr);
    EXPECT_GE(entersAfter - entersBefore, 5);
}

TEST_F(PipeClient, WrongReplyLengths)
{
    open(3);
    ASSERT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    Orvex r = tsOnChannel(3, tsRecord(ctGetState));

    // One byte short is still a complete message, so the read succeeds and only the comparison of
    // lengths can reveal the error.
    reply = [](const std::string &req) { return ptEchoReply(req).substr(0, req.size() - 1); };
    EXPECT_EQ(qelCmd(3, &r), -1);
    EXPECT_EQ(tsLogCount("qelPipeClient:Data Transmition Error "), 1);

    // an over-long reply is drained on every channel: the next reply is
    // the next request's own
    int n = 0;
    reply = [&](const std::string &req) {
        // Only the first reply after n is set to 0 is too long; the one after it is a plain echo.
        std::string out = ptEchoReply(req);
        if (n++ == 0)
            out += std::string(3000, 'L');
        return out;
    };
    EXPECT_EQ(qelCmd(3, &r), -1);
    // 0xEA is 234, ERROR_MORE_DATA: the reply did not fit the record's buffer.
    EXPECT_EQ(tsLogCount("qelPipeClient:Transaction error ch=3 (0x000000EA) "), 1);
    Orvex next = tsOnChannel(3, tsRecord(ctGetState));
    strcpy(next.arbID, "NEXT0001");
    EXPECT_EQ(qelCmd(3, &next), 0);
    // If the surplus bytes were still in the pipe, this call would read them instead of its own
    // echo and the clip id would not match.
    EXPECT_STREQ(next.arbID, "NEXT0001");

    // Starts the over-long case again for the sync channel, which returns the system's error code
    // where channel 3 gave -1.
    n = 0;
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctGetState));
    EXPECT_EQ(qelCmd(qelChannelSync, &s), ERROR_MORE_DATA);
    EXPECT_EQ(s.dwPosition, 0); // its first N bytes are there
    Orvex s2 = tsOnChannel(qelChannelSync, tsRecord(ctGetState));
    strcpy(s2.arbID, "SYNC0002");
    EXPECT_EQ(qelCmd(qelChannelSync, &s2), 0);
    EXPECT_STREQ(s2.arbID, "SYNC0002");
}

TEST_F(PipeClient, QuitResetsCountsButNotTheSyncChannels)
{
    open(3);
    ASSERT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    EXPECT_EQ(qelQuit(), 0);
    ASSERT_EQ(qelInit(), 0);
    server->clear();
    Orvex r = tsOnChannel(3, tsRecord(ctPlay));
    EXPECT_EQ(qelCmd(3, &r), 0);
    // The command is dropped although the channel was open before qelQuit; the caller must open it
    // again after each new qelInit.
    EXPECT_EQ(server->count(), 0u); // channel 3 counts from 0 again
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctPlay));
    EXPECT_EQ(qelCmd(qelChannelSync, &s), 0);
    EXPECT_EQ(server->count(), 1u); // the sync channel is still open
    EXPECT_EQ(qelOpen(3), 3);
    // One sync command and the two probes of the new open make 3.
    EXPECT_EQ(server->count(), 3u); // probed again
}

TEST_F(PipeClient, ServerGoneFailsEveryExchange)
{
    open(3);
    ASSERT_EQ(qelOpen(qelChannelSync), qelChannelSync);
    server->dropConnections();
    // Gives the server's threads time to notice the disconnect and close their handles.
    Sleep(50);
    Orvex r = tsOnChannel(3, tsRecord(ctPlay));
    EXPECT_EQ(qelCmd(3, &r), -1);
    // The text stops after 0x so that the check does not depend on which error code the broken
    // pipe gives.
    EXPECT_EQ(tsLogCount("qelPipeClient:Transaction error ch=3 (0x"), 1);
    Orvex s = tsOnChannel(qelChannelSync, tsRecord(ctPlay));
    int32_t code = qelCmd(qelChannelSync, &s);
    EXPECT_GT(code, 0); // the system's own error code
}

TEST_F(PipeClient, ThreadsNeverShareAnExchange)
{
    open(3);
    const int kThreads = 6, kEach = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kEach; i++) {
                Orvex r = tsOnChannel(3, tsRecord(ctGetState));
                // Each request carries its own text, which the server echoes; a reply handed to
                // the wrong thread would show another number.
                snprintf(r.szFileName, 40, "thread %d request %d", t, i);
                char expect[40];
                strcpy(expect, r.szFileName);
                if (qelCmd(3, &r) != 0 || strcmp(r.szFileName, expect) != 0)
                    wrong++;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // 6 threads with 40 requests each make 240 messages, so none was lost or sent twice.
    EXPECT_EQ(server->count(), (size_t)(kThreads * kEach));
}

TEST_F(PipeClient, ProcessIdStampTravels)
{
    open(3);
    Orvex r = tsOnChannel(3, tsRecord(ctGetValue, 0, gsProcessText));
    // Zero asks for the stamp: the library puts in the caller's process id and raises cfChannels.
    // A value already set, like the 7 below, travels unchanged.
    r.dwInfoChannels = 0;
    EXPECT_EQ(qelCmd(3, &r), 0);
    Orvex kept = tsOnChannel(3, tsRecord(ctGetValue, 0, gsProcessText));
    kept.dwInfoChannels = 7;
    EXPECT_EQ(qelCmd(3, &kept), 0);
    auto m = server->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(ptAsRecord(m[0]).dwInfoChannels, GetCurrentProcessId());
    EXPECT_TRUE(ptAsRecord(m[0]).cfFlags & cfChannels);
    EXPECT_EQ(ptAsRecord(m[1]).dwInfoChannels, 7u);
}

} // namespace
