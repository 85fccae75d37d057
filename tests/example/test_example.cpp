// The example client of examples/client, built with the README's compile
// line: run alone it drives the channels itself; run while a host serves
// the pipe it drives that host's channels.
#include "pipetest.h"
#include "testsupport.h"
#include "journal.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string.h>

namespace {

std::string runClient(int *rc)
{
    std::string out;
    *rc = tsRunChild(ptProgram("qelclient.exe"), 60000, &out);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

// What the client prints in either mode, in this order.
void expectSession(const std::string &out, const char *mode)
{
    const char *lines[] = {
        "All channels opened, READY\n",
        mode,
        "  0 internal Recorder A\n",
        "  3 internal Recorder D\n",
        "  4 sync     Sync\n",
        "channel 99: not in the table\n",
        "load CLIP0002: 0\n",
        "play: 0\n",
        "channel 0: Play (state 2) at frame ",
        ", clip \"CLIP0002\"\n",
        "stop: 0\n",
        "channel 0: Stop (state 0) at frame ",
        "Closing/Exiting..\n",
        "qelQuit: 0\n",
    };
    size_t at = 0;
    for (const char *line : lines) {
        size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << out;
        at = found + strlen(line);
    }
    EXPECT_EQ(tsCount(out, "All channels opened, READY"), 1) << out;
}

// The client's play of channel 0 and the stop after it, as the channel
// module received them: the process that ran the module for each.
std::vector<uint32_t> transportPids()
{
    std::vector<uint32_t> pids;
    for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd"))
        if (e.arg(0) == 0 && (e.record.ctCmd == (uint32_t)ctPlay || (!pids.empty() && e.record.ctCmd == (uint32_t)ctStop)))
            pids.push_back(e.pid);
    return pids;
}

TEST(ExampleClient, AloneRunsTheModulesItself)
{
    ASSERT_TRUE(ptWaitForNoPipe(3000)) << "another concentrator serves the pipe";
    tsJournalStart();
    int rc = 0;
    std::string out = runClient(&rc);
    EXPECT_EQ(rc, 0) << out;
    expectSession(out, "5 channels, in process\n");
    // the client's own module did the work
    std::vector<JournalEntry> inits = tsJournalFind("qelint.dll", "Init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_NE(inits[0].pid, GetCurrentProcessId());
    std::vector<uint32_t> pids = transportPids();
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_EQ(pids[0], inits[0].pid);
    EXPECT_EQ(pids[1], inits[0].pid);
}

TEST(ExampleClient, BesideAServingHostDrivesItsChannels)
{
    std::string stopName = "qelExampleStop" + std::to_string(GetCurrentProcessId());
    std::string serverLog = tsConfigDir() + "server.log";
    tsJournalStart();
    BackgroundChild server;
    server.start(ptProgram("pipehost.exe") + " serve --env KORVANE_CFG_KEY=" + tsCfgKey() +
                     "\\server --env KORVANE_LOG_FILE=" + serverLog + " --stop " + stopName + " --life 60000",
                 90000);
    ASSERT_TRUE(ptWaitForPipe(20000)) << server.output();
    std::vector<JournalEntry> serverInit = tsJournalFind("qelint.dll", "Init");
    ASSERT_EQ(serverInit.size(), 1u);
    tsJournalClear();

    int rc = 0;
    std::string out = runClient(&rc);
    ASSERT_TRUE(ptAskStop(stopName));
    EXPECT_EQ(server.wait(), 0) << server.output();
    EXPECT_TRUE(ptWaitForNoPipe(3000));

    EXPECT_EQ(rc, 0) << out;
    expectSession(out, "5 channels, as a pipe client\n");
    // the server's module did the work; the client loaded none
    std::vector<uint32_t> pids = transportPids();
    ASSERT_EQ(pids.size(), 2u) << out;
    EXPECT_EQ(pids[0], serverInit[0].pid);
    EXPECT_EQ(pids[1], serverInit[0].pid);
    EXPECT_TRUE(tsJournalFind("qelint.dll", "Init").empty()) << "the client loaded the modules itself";
}

} // namespace
