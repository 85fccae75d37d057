// Before anything opened the channels: the requests that do not build the
// channel table answer their defaults and send nothing; the GPI mode goes
// straight to a handle; the first request that builds the table opens all.
#include "requestfixture.h"
#include "koutil.h"

class NoTable : public RequestTest {};

static const bool s_keepClosed = (g_requestsKeepClosed = true);

static int opens()
{
    int n = 0;
    for (const auto &e : tsJournalRead())
        if (e.entry == "Open")
            n++;
    return n;
}

TEST_F(NoTable, DefaultsOpenNothingThenTheTypeQueryOpensAll)
{
    uint32_t clips = 77;
    EXPECT_EQ(qelGetLastChangeXferMs(0), 0);
    EXPECT_EQ(qelGetLastChangeMs(0, -1, &clips), 0);
    EXPECT_EQ(clips, 77u);
    EXPECT_EQ(qelGetQELVersion(), nullptr);
    EXPECT_EQ(qelGetQNVersion(), nullptr);
    EXPECT_EQ(qelGetSuperImpose(0), 0);
    EXPECT_EQ(qelSetSuperImpose(0, 1), 0);
    EXPECT_EQ(qelSetErrorLog(1), 0);
    EXPECT_EQ(qelGetErrorLogMs(), 0);
    int32_t count = 5, index = 0, len = 9;
    EXPECT_EQ(qelGetNumberOfErrors(&count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(qelGetErrorLength(&index, &len), 0);
    char text[1040] = "keep";
    EXPECT_EQ(qelGetError(&index, &count, text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    char buf[260] = "CLIP";
    EXPECT_EQ(qelGetPiconName(buf), 0);
    EXPECT_EQ(qelGetPiconName(nullptr), 0);
    EXPECT_EQ(qelXMLProjectSave("C:\\p.xml"), 0);
    EXPECT_EQ(qelGetNumberOfBackUps(0, &count, 0), 0);
    EXPECT_EQ(qelSetBackUpNumber(0, 1, 0), -1);
    EXPECT_EQ(qelIsOpen(), 0);
    EXPECT_TRUE(tsJournalRead().empty());

    // GPI mode needs no table: a channel the core opened by itself
    uint32_t off = 1;
    koCFGDefaultQEL(KO_ROOT_PROGRAM);
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "DisableOpenAllChannels", &off, KO_CFG_WRITE);
    ASSERT_EQ(qelInit(), 0);
    ASSERT_EQ(qelStart(), 0);
    ASSERT_EQ(qelOpen(3), 3);
    tsJournalClear();
    EXPECT_EQ(koGpiSetModeD(3, 306, 1, 1, 1, 0), 1);   // the recorder's superimpose, set
    EXPECT_EQ(koGpiSetMode(3, 306, 1, -1, 0), 1);
    auto g = cmds();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].arg(0), 3);
    EXPECT_EQ(g[0].record.ctCmd, 15u);
    EXPECT_EQ(g[1].record.ctCmd, 14u);
    EXPECT_EQ(qelIsOpen(), 0);
    EXPECT_EQ(opens(), 0);

    // the type query builds the table first
    char *type = qelGetQELType(1);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type, "SimRec channel 1");
    qelFreeString(type);
    EXPECT_NE(qelIsOpen(), 0);
    EXPECT_GE(opens(), kInternal);

    // GPI mode: the sync handle names no row and still gets the record
    tsJournalClear();
    koGpiSetModeD(0x10000, 306, 1, 2, 1, 3);
    auto c = cmds();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].module, "ksync.dll");
    EXPECT_EQ(c[0].record.ctCmd, 15u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 306u);
    EXPECT_EQ(c[0].record.dwStart, 3);
}
