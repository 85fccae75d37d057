// The channel table: the open-all walk, resolution of indices and handles,
// and the table exports, through qel.dll and the modules' journal.
#include "apitest.h"
#include "koutil.h"
#include <string.h>

// Sub-channels a module was asked to open, in order.
static std::vector<int64_t> opens(const std::string &module)
{
    std::vector<int64_t> out;
    for (auto &e : tsJournalFind(module, "Open"))
        out.push_back(e.arg(0));
    return out;
}

typedef std::vector<int64_t> Subs;

class Table : public ApiTest {};

TEST_F(Table, FirstRequestOpensEveryChannelOnceThenSends)
{
    std::string out;
    if (!tsRunTestInChild(&out)) {
        // the walk, once; the second request finds the table
        EXPECT_EQ(tsCount(out, "All channels opened, READY"), 1) << out;
        return;
    }
    EXPECT_EQ(qelPause(2), 0);
    // internal 0-3 open, 4 fails and skips to 64; external 64-65 open, 66
    // fails and skips to 128; network 128 fails with no "Enabled": the end
    EXPECT_EQ(opens("qelint.dll"), (Subs{0, 1, 2, 3, 4}));
    EXPECT_EQ(opens("qelext.dll"), (Subs{0, 1, 2}));
    EXPECT_EQ(opens("qelnet2.dll"), (Subs{0}));
    EXPECT_EQ(tsJournalFind("ksync.dll", "Open").size(), 1u);

    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 2u);   // the sync channel's tc-type copy, then ours
    EXPECT_EQ(sent[1].ctCmd, (uint32_t)ctPause);
    EXPECT_EQ(sentHandles()[1], 2);

    // every Open came before the request
    auto all = tsJournalRead();
    size_t lastOpen = 0, pause = 0;
    for (size_t i = 0; i < all.size(); i++) {
        if (all[i].entry == "Open")
            lastOpen = i;
        if (all[i].entry == "Cmd" && all[i].record.ctCmd == ctPause)
            pause = i;
    }
    EXPECT_LT(lastOpen, pause);

    EXPECT_EQ(qelGetMaxChannels(), 7);   // 4 internal, 2 external, sync
    EXPECT_EQ(qelGetMaxInternalChannels(), 4);
    EXPECT_EQ(qelGetMaxNetworkChannels(), 0);

    tsJournalClear();
    EXPECT_EQ(qelPause(3), 0);
    EXPECT_EQ(qelStop(5), 0);
    EXPECT_TRUE(tsJournalFind("", "Open").empty());
    EXPECT_EQ(sentRecords("qelext.dll").size(), 1u);
}

TEST_F(Table, IndicesHandlesAndTheSyncRowLast)
{
    IN_CHILD();
    openAll();
    struct Case {
        int32_t channel;
        int64_t handle;
        int32_t type;
    } cases[] = {
        {0, 0, qelChannelTypeInternal},   {3, 3, qelChannelTypeInternal},
        {4, 64, qelChannelTypeExternal},  {5, 65, qelChannelTypeExternal},
        {64, -1, -1},   {65, -1, -1},   // below 128: an index, not a handle
        {6, qelChannelSync, qelChannelTypeSync},
        {qelChannelSync, qelChannelSync, qelChannelTypeSync},
        {7, -1, -1},   {100, -1, -1},   {128, -1, -1},   {-1, -1, -1},
    };
    for (auto &c : cases) {
        EXPECT_EQ(qelChannelToHandle(c.channel), c.handle) << c.channel;
        EXPECT_EQ(qelGetChannelType(c.channel), c.type) << c.channel;
    }
    EXPECT_EQ(qelHandleToChannel(0), 0);
    EXPECT_EQ(qelHandleToChannel(65), 5);
    EXPECT_EQ(qelHandleToChannel(qelChannelSync), 6);
    EXPECT_EQ(qelHandleToChannel(66), -1);

    EXPECT_EQ(qelPause(5), 0);
    EXPECT_EQ(sentHandles("qelext.dll"), (Subs{1}));
    // the sync handle goes to the sync module, by its number
    EXPECT_EQ(qelPause(qelChannelSync), 0);
    auto sync = tsJournalFind("ksync.dll", "Cmd");
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0].arg(0), qelChannelSync);
    EXPECT_EQ(sync[0].record.ctCmd, (uint32_t)ctPause);
    tsJournalClear();
    // unresolved arguments send nothing
    EXPECT_EQ(qelPause(7), -1);
    EXPECT_EQ(qelPause(65), -1);
    EXPECT_EQ(qelPause(128), -1);
    EXPECT_EQ(qelPause(-1), -1);
    EXPECT_EQ(cmdCount(), 0u);
}

TEST_F(Table, EveryCoreChannelOpenFillsAllRowsAndTheSyncRow)
{
    IN_CHILD();
    tsSetModuleScript("qelint.dll channels 64\nqelext.dll channels 64\nqelnet2.dll channels 128\n");
    // 256 core rows and the sync row after them
    EXPECT_EQ(qelGetMaxChannels(), 257);
    // the walk's scratch rows held the sync row too: nothing was written
    // past a block of any heap
    HANDLE heaps[64];
    DWORD heapCount = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < heapCount && i < 64; i++)
        EXPECT_TRUE(HeapValidate(heaps[i], 0, NULL)) << "heap " << i;
    EXPECT_EQ(qelGetMaxInternalChannels(), 64);
    EXPECT_EQ(qelGetMaxNetworkChannels(), 128);
    EXPECT_EQ(opens("qelint.dll").size(), 64u);
    EXPECT_EQ(opens("qelext.dll").size(), 64u);
    EXPECT_EQ(opens("qelnet2.dll").size(), 128u);
    EXPECT_EQ(tsJournalFind("ksync.dll", "Open").size(), 1u);
    struct Case {
        int32_t channel;
        int64_t handle;
        int32_t type;
    } cases[] = {
        {63, 63, qelChannelTypeInternal},   {64, 64, qelChannelTypeExternal},
        {127, 127, qelChannelTypeExternal}, {255, 255, qelChannelTypeNetwork},
        {qelChannelSync, qelChannelSync, qelChannelTypeSync},
        {256, -1, -1},   // from 128 on an argument is a handle: no core channel 256
    };
    for (auto &c : cases) {
        EXPECT_EQ(qelChannelToHandle(c.channel), c.handle) << c.channel;
        EXPECT_EQ(qelGetChannelType(c.channel), c.type) << c.channel;
    }
    EXPECT_EQ(qelHandleToChannel(255), 255);
    EXPECT_EQ(qelHandleToChannel(qelChannelSync), 256);

    tsJournalClear();
    EXPECT_EQ(qelPause(255), 0);
    EXPECT_EQ(sentHandles("qelnet2.dll"), (Subs{63}));   // the module's own numbering
    EXPECT_EQ(qelPause(qelChannelSync), 0);
    auto sync = tsJournalFind("ksync.dll", "Cmd");
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0].arg(0), qelChannelSync);
}

TEST_F(Table, FailingInternalOpenEndsTheInternalRange)
{
    IN_CHILD();
    tsSetModuleScript("qelint.dll channels 8\nqelint.dll Open:3 return 5\nqelext.dll channels 1\n");
    EXPECT_EQ(qelGetMaxInternalChannels(), 3);
    EXPECT_EQ(opens("qelint.dll"), (Subs{0, 1, 2, 3}));
    EXPECT_EQ(opens("qelext.dll"), (Subs{0, 1}));
    EXPECT_EQ(qelGetMaxChannels(), 5);
    EXPECT_EQ(qelChannelToHandle(2), 2);
    EXPECT_EQ(qelChannelToHandle(3), 64);
}

class NetworkTable : public ApiTest {
protected:
    std::string script() const override
    {
        return "qelint.dll channels 2\nqelnet2.dll channels 4\nqelnet2.dll Open:2 return -1\n";
    }
    void enable(uint32_t value)
    {
        // after the initialisation, whose store probes may reset the store
        ASSERT_EQ(qelInit(), 0);
        ASSERT_EQ(qelStart(), 0);
        koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Network3", "Enabled", &value, KO_CFG_WRITE);
    }
};

TEST_F(NetworkTable, FailedNetworkOpenWithEnabledGoesOn)
{
    IN_CHILD();
    enable(1);
    EXPECT_EQ(qelGetMaxNetworkChannels(), 3);
    // 130 fails but is enabled; 132 fails and Network5 has no "Enabled"
    EXPECT_EQ(opens("qelnet2.dll"), (Subs{0, 1, 2, 3, 4}));
    EXPECT_EQ(qelGetMaxChannels(), 6);
    EXPECT_EQ(qelChannelToHandle(2), 128);
    EXPECT_EQ(qelChannelToHandle(4), 131);
    EXPECT_EQ(qelHandleToChannel(131), 4);
    EXPECT_EQ(qelGetChannelType(131), qelChannelTypeNetwork);
    EXPECT_EQ(qelChannelToHandle(5), qelChannelSync);
}

TEST_F(NetworkTable, FailedNetworkOpenWithoutEnabledEndsTheWalk)
{
    IN_CHILD();
    enable(0);
    EXPECT_EQ(qelGetMaxNetworkChannels(), 2);
    EXPECT_EQ(opens("qelnet2.dll"), (Subs{0, 1, 2}));
    EXPECT_EQ(qelGetMaxChannels(), 5);   // the sync row is still added
    EXPECT_EQ(qelChannelToHandle(4), qelChannelSync);
    // a quit and a new initialisation walk again from zero
    EXPECT_EQ(qelQuit(), 0);
    EXPECT_EQ(qelGetMaxChannels(), 5);
    EXPECT_EQ(qelGetMaxInternalChannels(), 2);
    EXPECT_EQ(qelGetMaxNetworkChannels(), 2);
    EXPECT_EQ(qelChannelToHandle(3), 129);
}

TEST_F(Table, WithoutInternalChannelsEveryRequestWalksAgain)
{
    std::string out;
    if (!tsRunTestInChild(&out)) {
        EXPECT_EQ(tsCount(out, "All channels opened, READY"), 6) << out;   // every walk
        return;
    }
    tsSetModuleScript("qelint.dll channels 0\nqelext.dll channels 1\n");
    // the request resolves twice (its own check and the dispatch): two walks
    EXPECT_EQ(qelPause(0), 0);   // index 0 is the external channel
    EXPECT_EQ(opens("qelint.dll"), (Subs{0, 0}));
    EXPECT_EQ(qelChannelToHandle(0), 64);
    EXPECT_EQ(qelGetMaxInternalChannels(), 0);
    EXPECT_EQ(qelPause(0), 0);
    EXPECT_EQ(opens("qelint.dll"), (Subs{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sentRecords("qelext.dll").size(), 2u);
}

TEST_F(Table, EnableChannelsMakesTheNextResolvingCallRebuild)
{
    IN_CHILD();
    openAll();
    EXPECT_EQ(qelEnableChannels(1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(qelIsOpen(), 1);
    EXPECT_EQ(qelGetMaxChannels(), 7);   // a count is returned as it is
    EXPECT_TRUE(tsJournalFind("ksync.dll", "Open").empty());
    EXPECT_EQ(qelGetMaxInternalChannels(), 4);   // walked again
    EXPECT_EQ(tsJournalFind("ksync.dll", "Open").size(), 1u);
    EXPECT_EQ(qelGetMaxChannels(), 7);
}

TEST_F(Table, ReleaseAndQuitLeaveNoTableAndDoNotDoubleTheCounts)
{
    IN_CHILD();
    openAll();
    EXPECT_EQ(qelReleaseChannels(), 0);
    EXPECT_EQ(qelIsOpen(), 0);
    EXPECT_EQ(qelHandleToChannel(0), -1);
    EXPECT_EQ(qelGetState(0), ctError);   // the no-table answer
    EXPECT_EQ(qelGetMaxInternalChannels(), 4);   // kept by the release
    EXPECT_EQ(qelGetMaxChannels(), 7);           // builds again
    EXPECT_EQ(qelQuit(), 0);
    EXPECT_EQ(qelIsOpen(), 0);
    EXPECT_EQ(qelGetMaxChannels(), 7);
    EXPECT_EQ(qelGetMaxInternalChannels(), 4);
    EXPECT_EQ(qelGetMaxNetworkChannels(), 0);
}

TEST_F(Table, NamesFromTheModuleOrByTypeAndNumber)
{
    IN_CHILD();
    openAll();
    char name[qelChannelNameSize];
    struct Case {
        int32_t channel;
        const char *name;
    } cases[] = {{1, "Recorder B"}, {4, "Ext 64"}, {5, "Ext 65"}, {6, "Sync"}, {qelChannelSync, "Sync"}};
    for (auto &c : cases) {
        memset(name, 'x', sizeof(name));
        EXPECT_EQ(qelGetChannelName(c.channel, name), 0);
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_EQ(qelGetChannelName(9, name), -1);

    // the simulated recorder's next-reply shaping: the next name it gives
    auto nextName = [](int32_t ch, const std::string &text) {
        Orvex next = tsNextReply(gsChannelName, "text='" + text + "'");
        ASSERT_EQ(qelOrvex(ch, &next), 0);
    };
    // an internal channel whose module gives no name
    nextName(3, "");
    memset(name, 'x', sizeof(name));
    EXPECT_EQ(qelGetChannelName(3, name), 0);
    EXPECT_STREQ(name, "Int 3");

    // a longer name from the module is cut to the caller's buffer
    nextName(1, std::string(100, 'n'));
    char longName[qelChannelNameSize + 8];
    memset(longName, 'x', sizeof(longName));
    EXPECT_EQ(qelGetChannelName(1, longName), 0);
    EXPECT_EQ(std::string(longName), std::string(qelChannelNameSize - 1, 'n'));
    EXPECT_EQ(longName[qelChannelNameSize], 'x');

    tsJournalClear();
    EXPECT_EQ(qelGetChannelName(2, nullptr), qelChannelNameSize);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);   // asked all the same
    Orvex want = tsRecord(ctGetValue, 0, gsChannelName);
    EXPECT_RECORD(want, sent[0]);
}

TEST_F(Table, ConfigDialogGoesToTheChannelsModule)
{
    IN_CHILD();
    openAll();
    EXPECT_EQ(qelShowConfigDialog(1, 0x1234), 0);
    auto conf = tsJournalFind("qelint.dll", "Configure");
    ASSERT_EQ(conf.size(), 1u);
    EXPECT_EQ(conf[0].arg(0), 1);
    EXPECT_EQ(conf[0].arg(1), 0x1234);
    EXPECT_EQ(qelShowConfigDialog(12, 0), -1);
}

TEST_F(Table, AbsoluteTimecodeSwitchStoresAndReturns)
{
    IN_CHILD();
    EXPECT_EQ(qelSetUseAbsoluteTC(2u), 2u);
    EXPECT_EQ(qelSetUseAbsoluteTC(0u), 0u);
    qelFreeString(nullptr);
}

TEST_F(Table, FailingModuleStartLeavesNoTableAndSendsNothing)
{
    IN_CHILD();
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Start return 3\n");
    EXPECT_EQ(qelPause(0), -1);
    EXPECT_EQ(qelIsOpen(), 0);
    EXPECT_EQ(cmdCount(), 0u);
    EXPECT_TRUE(tsJournalFind("qelint.dll", "Open").empty());
}

static DWORD WINAPI countChannels(void *result)
{
    *(int32_t *)result = qelGetMaxChannels();
    return 0;
}

TEST_F(Table, ConcurrentFirstRequestsOpenEveryChannelOnce)
{
    std::string out;
    if (!tsRunTestInChild(&out)) {
        EXPECT_EQ(tsCount(out, "All channels opened, READY"), 1) << out;
        return;
    }
    int32_t results[4] = {0, 0, 0, 0};
    HANDLE threads[4];
    for (int i = 0; i < 4; i++)
        threads[i] = CreateThread(nullptr, 0, countChannels, &results[i], 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 30000), WAIT_OBJECT_0);
    for (int i = 0; i < 4; i++) {
        CloseHandle(threads[i]);
        EXPECT_EQ(results[i], 7) << i;
    }
    EXPECT_EQ(opens("qelint.dll"), (Subs{0, 1, 2, 3, 4}));
    EXPECT_EQ(tsJournalFind("ksync.dll", "Open").size(), 1u);
}
