// A channel module that takes seconds per request while a metabase call
// waits on it: a close queued behind that call, and every call after the
// close, wait only for engine calls, never for the module.
#include "recorderenv.h"
#include "qelapi.h"
#include "qelmeta.h"
#include "journal.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string.h>

namespace {

struct Timed {
    std::function<void()> call;
    DWORD tookMs = 0;
};

DWORD WINAPI runTimed(void *p)
{
    Timed *t = (Timed *)p;
    DWORD start = GetTickCount();
    t->call();
    t->tookMs = GetTickCount() - start;
    return 0;
}

HANDLE startTimed(Timed *t)
{
    return CreateThread(nullptr, 0, runTimed, t, 0, nullptr);
}

} // namespace

TEST(SlowModule, ACloseAndTheCallsAfterItDoNotWaitForTheModule)
{
    struct Case {
        const char *what;
        std::function<void()> slow;
    } cases[] = {
        {"record check",
         [] {
             Orvex r = tsRecord(ctSetValue, 0, gsMBCheckRecord, "");
             qelMetaBaseCmd(&r);
         }},
        {"replay mark read",
         [] {
             char picon[260] = "";
             int32_t frame = 100;
             qelMetaBaseGetReplayMark("Slow?Play1$", "REPLAY1", picon, &frame);
         }},
        {"report",
         [] {
             char game[260] = "Slow";
             qelOutputReport(game, 1);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        qelMetaBaseClose(); // the worker threads of earlier tests stop
        std::string path = mbMediaDir() + "Slow_" + mbToday() + ".db";
        ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
        char name[260] = "Slow";
        ASSERT_EQ(qelMetaBaseFileAdd(name, "Play1", 0, 1), 1);
        ASSERT_EQ(qelMetaBaseSetTag("Slow?Play1$", "QTR", "", 2, 2), 0);
        // the record file is looked up again, from the module
        DeleteFileA(recordHeader().c_str());
        DeleteFileA((mbMediaDir() + "Mirelake.yuv").c_str());

        tsJournalClear();
        tsSetModuleScript("qelint.dll Cmd sleep 4000\n");
        Timed slow{c.slow}, close{[] { qelMetaBaseClose(); }};
        HANDLE slowThread = startTimed(&slow);
        ASSERT_TRUE(slowThread);
        EXPECT_TRUE(tsWaitFor(5000, [] { return !tsJournalFind("qelint.dll", "Cmd").empty(); }))
            << "the call never reached the module";
        HANDLE closeThread = startTimed(&close);
        EXPECT_TRUE(closeThread);
        Sleep(200); // the close is queued (or done)
        EXPECT_EQ(WaitForSingleObject(slowThread, 0), (DWORD)WAIT_TIMEOUT) << "the call is no longer waiting";

        DWORD start = GetTickCount();
        char tag[260] = "QTR", value[260] = "";
        int32_t iv = 0, type = 0;
        qelMetaBaseGetTag("Slow?Play1$", -1, tag, value, &iv, &type);
        DWORD readMs = GetTickCount() - start;
        EXPECT_LT(readMs, 1000u) << "the read waited for the module";
        EXPECT_EQ(WaitForSingleObject(closeThread, 5000), WAIT_OBJECT_0) << "the close waited for the module";

        tsSetModuleScript("# no rules\n"); // the rest of the slow call goes quickly
        EXPECT_EQ(WaitForSingleObject(slowThread, 60000), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(closeThread, 60000), WAIT_OBJECT_0);
        CloseHandle(slowThread);
        CloseHandle(closeThread);
        EXPECT_LT(close.tookMs, 5000u);
    }
    tsSetModuleScript("");
    qelMetaBaseClose();
}
