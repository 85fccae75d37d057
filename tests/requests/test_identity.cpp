// Identity texts, superimpose, GPI mode, the error log, picon names, the
// project commands and backups.
#include "requestfixture.h"

// Calls the qel and koGpi request functions and checks both ends: what the caller gets back, and
// the command records that cmds() reads from the journal. In those records ctCmd is 14 for a get
// and 15 for a set, and dwCmdAlt carries the code of the request. shape scripts the reply to one
// code on one channel, so a test can feed in answers the recorder would not give by itself.
// tsJournalClear restarts the journal, so the sizes and indexes checked after it cover just the
// calls made since.
class Identity : public RequestTest {};

TEST_F(Identity, VersionAndTypeTexts)
{
    char *v = qelGetQELVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "SimRec 4.2.0");
    // The returned text belongs to the caller, who hands it back through qelFreeString.
    qelFreeString(v);
    char *q = qelGetQNVersion();
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "Quorin 2.1");
    qelFreeString(q);
    char *t = qelGetQELType(3);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "SimRec channel 3");
    qelFreeString(t);
    auto c = cmds();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].arg(0), 0);          // index 0
    EXPECT_EQ(c[0].record.ctCmd, 14u);
    EXPECT_EQ(c[0].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 60000u);
    EXPECT_EQ(c[1].record.dwCmdAlt, 60001u);
    EXPECT_EQ(c[2].arg(0), 3);
    EXPECT_EQ(c[2].record.dwCmdAlt, 60002u);

    // An empty reply and a failed one stay distinguishable: empty text gives an allocated string
    // whose first byte is 0, while result=-1 gives a null pointer.
    shape(0, 60000, "text=''");
    v = qelGetQELVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 0);
    qelFreeString(v);
    shape(0, 60001, "result=-1");
    EXPECT_EQ(qelGetQNVersion(), nullptr);
    shape(3, 60002, "result=-1");
    EXPECT_EQ(qelGetQELType(3), nullptr);
    EXPECT_EQ(qelGetQELType(60), nullptr);
    // Null is accepted, so a caller may release the result of a failed query without checking it.
    qelFreeString(nullptr);
}

TEST_F(Identity, SuperImposeAndGpiMode)
{
    EXPECT_EQ(qelSetSuperImpose(4, 1), 0);
    EXPECT_EQ(qelGetSuperImpose(4), 1);
    EXPECT_EQ(qelGetSuperImpose(5), 0);
    // Both calls on index 60 answer 0 and send nothing, which is why five calls leave three
    // records. A 0 from the setter therefore does not prove that a record went out.
    EXPECT_EQ(qelGetSuperImpose(60), 0);
    EXPECT_EQ(qelSetSuperImpose(60, 1), 0);
    auto c = cmds();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].record.ctCmd, 15u);
    EXPECT_EQ(c[0].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 306u);
    EXPECT_EQ(c[0].record.dwPosition, 1);
    EXPECT_EQ(c[1].record.ctCmd, 14u);
    EXPECT_EQ(c[1].record.dwPosition, -1);

    // the GPI mode goes to the handle as given
    tsJournalClear();
    // A handle is not an index: external handles start at 64, so index kInternal + 1 becomes 65.
    int64_t h = qelChannelToHandle(kInternal + 1);     // the second external channel
    ASSERT_EQ(h, 65);
    EXPECT_EQ(koGpiSetModeD(h, 306, 7, 1, 1, 55), 1);
    // With -1 and 0 in the last two places the call becomes a get. This variant takes no start
    // argument, and its record carries 0 there.
    EXPECT_EQ(koGpiSetMode(h, 306, 9, -1, 0), 1);
    EXPECT_EQ(koGpiSetMode(-1, 306, 9, 1, 1), -1);
    c = cmds();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].module, "qelext.dll");
    EXPECT_EQ(c[0].record.ctCmd, 15u);
    EXPECT_EQ(c[0].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 306u);
    EXPECT_EQ(c[0].record.dwVideoChannels, 7u);
    EXPECT_EQ(c[0].record.dwAudioChannels, 0xFFFFFFFFu);
    EXPECT_EQ(c[0].record.dwPosition, 1);
    EXPECT_EQ(c[0].record.dwStart, 55);
    EXPECT_EQ(c[1].record.ctCmd, 14u);
    EXPECT_EQ(c[1].record.dwVideoChannels, 9u);
    EXPECT_EQ(c[1].record.dwStart, 0);
}

TEST_F(Identity, ErrorLogEntries)
{
    // Clearing first makes the counts below exact: the two failing requests that follow must leave
    // two entries.
    EXPECT_EQ(qelSetErrorLog(2), 0);    // the recorder: 2 clears its log
    auto c = cmds();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].record.ctCmd, 15u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 10000u);
    EXPECT_EQ(c[0].record.dwPosition, 2);

    EXPECT_EQ(qelDelete(0, "NOPE", -1, -1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0), -1);
    EXPECT_EQ(qelCopyClip(0, "NONE", "X", -1, -1), -1);
    int32_t count = -5;
    EXPECT_EQ(qelGetNumberOfErrors(&count), 2);
    EXPECT_EQ(count, 2);
    // The count pointer is optional because the total is also the return value.
    EXPECT_EQ(qelGetNumberOfErrors(nullptr), 2);
    EXPECT_NE(qelGetErrorLogMs(), 0);

    // Entries count from 0, so the qelDelete failure is entry 0 and index 1 picks the qelCopyClip
    // failure.
    int32_t index = 1, len = 0;
    // The clip name is padded with spaces to eight characters, so the length is 23 + 8 = 31.
    std::string expectText = "CopyClip: no such clip NONE    ";
    EXPECT_EQ(qelGetErrorLength(&index, &len), (int32_t)expectText.size());
    EXPECT_EQ(len, (int32_t)expectText.size());
    int32_t value = 0;
    char text[1040];
    uint16_t p[7] = {};
    EXPECT_EQ(qelGetError(&index, &value, text, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6]), 1);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(text, expectText.c_str());
    EXPECT_NE(value, 0);
    const uint16_t expectParts[7] = {0x5100 | 15, 0, 96, 0, 1, 2, 0xFF};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(p[i], expectParts[i]) << i;
    // the queries after the two failing requests, all to index 0
    c = cmds();
    // One log set, two failing requests and five queries make 8 records, so the queries start at
    // index 3.
    ASSERT_EQ(c.size(), 8u);
    // Code 10005 with position -1 asks for the number of entries, and with an entry number for
    // that entry. Length and text are fetched by the same request.
    const struct {
        uint32_t code;
        int32_t position;
    } queries[] = {{10005, -1}, {10005, -1}, {10004, -1}, {10005, 1}, {10005, 1}};
    for (int i = 0; i < 5; i++) {
        const Orvex &q = c[3 + i].record;
        EXPECT_EQ(c[3 + i].arg(0), 0) << i;
        EXPECT_EQ(q.ctCmd, 14u) << i;
        EXPECT_EQ(q.cfFlags, 0x10000u) << i;
        EXPECT_EQ(q.dwCmdAlt, queries[i].code) << i;
        EXPECT_EQ(q.dwPosition, queries[i].position) << i;
        EXPECT_EQ(q.dwStart, -1) << i;
    }

    tsJournalClear();
    // the unpacking, one distinct half in each place
    shape(0, 10005, "pos=4 start=99 cmdalt=0x11112222 audio=0x33334444 video=0x55556666 "
                    "info=0x77778888 text='packed'");
    // cmdalt 0x11112222 splits into p[0] = 0x1111 and p[1] = 0x2222, and video and info fill p[3]
    // to p[6] the same way. Audio gives its low half alone: p[2] is 0x4444 and 0x3333 is dropped.
    index = 4;
    EXPECT_EQ(qelGetError(&index, &value, text, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6]), 4);
    EXPECT_EQ(value, 99);
    EXPECT_STREQ(text, "packed");
    EXPECT_EQ(p[0], 0x1111);
    EXPECT_EQ(p[1], 0x2222);
    EXPECT_EQ(p[2], 0x4444);
    EXPECT_EQ(p[3], 0x5555);
    EXPECT_EQ(p[4], 0x6666);
    EXPECT_EQ(p[5], 0x7777);
    EXPECT_EQ(p[6], 0x8888);

    // no such entry: the index output says -1, the text stays
    index = 9;
    strcpy(text, "untouched");
    // The shaped reply was used up by the query before, so the recorder's own log answers here.
    // The seven part pointers may be null.
    EXPECT_EQ(qelGetError(&index, &value, text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(index, -1);
    EXPECT_STREQ(text, "untouched");
    c = cmds();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].record.ctCmd, 14u);
    EXPECT_EQ(c[1].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[1].record.dwCmdAlt, 10005u);
    EXPECT_EQ(c[1].record.dwPosition, 9);

    tsJournalClear();
    EXPECT_EQ(qelGetErrorLength(nullptr, &len), -1);
    EXPECT_EQ(qelGetError(nullptr, &value, text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(cmds().empty());
}

TEST_F(Identity, PiconName)
{
    // The buffer is input and output at once: the clip name sits at offset 0, a second name at
    // offset 9, and the reply overwrites both.
    char buf[260];
    memset(buf, 0, sizeof(buf));
    strcpy(buf, "CLIP1");
    strcpy(buf + 9, "cam2");
    EXPECT_EQ(qelGetPiconName(buf), 0);
    EXPECT_STREQ(buf, "C:\\Media\\picons\\CLIP1_cam2.picon.jpg");
    auto c = cmds();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].arg(0), 0);
    EXPECT_EQ(c[0].record.ctCmd, 14u);
    EXPECT_EQ(c[0].record.cfFlags, 0x12040u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 1000000u);
    EXPECT_EQ(c[0].record.dwPosition, 0);
    // The buffer is carried from byte 76 of the record, which puts the second name at 76 + 9 = 85.
    EXPECT_EQ(bytesAt(c[0].record, 76, 6), std::string("CLIP1\0", 6));
    EXPECT_EQ(tsText(c[0].record, 85), "cam2");

    // a long reply fills the 260 bytes and no more
    shape(0, 1000000, "start=3 text='" + std::string(400, 'p') + "'");
    char big[300];
    // The fill makes an overrun visible: 259 characters and the terminator end at big[259], so
    // big[260] must still be 'Z'.
    memset(big, 'Z', sizeof(big));
    big[0] = 'A';
    big[1] = 0;
    // The result is the reply's start field, not a length.
    EXPECT_EQ(qelGetPiconName(big), 3);
    EXPECT_EQ(std::string(big), std::string(259, 'p'));
    EXPECT_EQ(big[260], 'Z');

    tsJournalClear();
    EXPECT_EQ(qelGetPiconName(nullptr), 260);
    EXPECT_TRUE(cmds().empty());
}

TEST_F(Identity, ProjectCommands)
{
    std::string path = tsConfigDir() + "project.xml";
    shape(0, 1100005, "result=7");
    EXPECT_EQ(qelXMLProjectSave(path.c_str()), 7);
    auto c = cmds();
    // Saving takes three records: two without text, then 1100005 with the path. The shaped reply
    // belongs to the third, so the 7 returned is its answer.
    ASSERT_EQ(c.size(), 3u);
    for (const auto &e : c) {
        EXPECT_EQ(e.arg(0), 0);
        EXPECT_EQ(e.record.ctCmd, 15u);
    }
    EXPECT_EQ(c[0].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 100005u);
    EXPECT_EQ(c[0].record.dwPosition, -1);
    EXPECT_EQ(tsText(c[0].record, 76), "");
    EXPECT_EQ(c[1].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[1].record.dwCmdAlt, 100006u);
    EXPECT_EQ(tsText(c[1].record, 76), "");
    EXPECT_EQ(c[2].record.cfFlags, 0x12040u);
    EXPECT_EQ(c[2].record.dwCmdAlt, 1100005u);
    EXPECT_EQ(c[2].record.dwPosition, 6);
    EXPECT_EQ(tsText(c[2].record, 76), path);

    tsJournalClear();
    EXPECT_EQ(qelXMLProjectCheckOpen(path.c_str()), -1);   // not there yet
    ASSERT_TRUE(tsWriteFile(path, "<project/>"));
    EXPECT_EQ(qelXMLProjectCheckOpen(path.c_str()), 0);
    EXPECT_EQ(qelXMLProjectOpen(path.c_str(), 8), 0);
    for (int option : {0, 1, 9})
        EXPECT_EQ(qelXMLProjectOpen(path.c_str(), option), 0);
    c = cmds();
    ASSERT_EQ(c.size(), 6u);
    // The position selects the step: 7 checks, 8 opens with option 8, and 9 opens with the other
    // options tried. Saving used 6.
    const int32_t steps[6] = {7, 7, 8, 9, 9, 9};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(c[i].record.cfFlags, 0x12040u);
        EXPECT_EQ(c[i].record.dwCmdAlt, 1100005u);
        EXPECT_EQ(c[i].record.dwPosition, steps[i]) << i;
        EXPECT_EQ(tsText(c[i].record, 76), path);
    }
    tsJournalClear();
    // A null path also holds back the first two records of a save, although those carry no path.
    EXPECT_EQ(qelXMLProjectSave(nullptr), 260);
    EXPECT_EQ(qelXMLProjectCheckOpen(nullptr), 260);
    EXPECT_EQ(qelXMLProjectOpen(nullptr, 8), 260);
    EXPECT_TRUE(cmds().empty());
}

TEST_F(Identity, BackUps)
{
    int32_t n = -5;
    EXPECT_EQ(qelSetBackUpNumber(10, 4, 1), 0);
    // The count comes through the pointer and the return value is a status. A count set with 1 as
    // the last argument is read back here with 3.
    EXPECT_EQ(qelGetNumberOfBackUps(10, &n, 3), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(qelGetNumberOfBackUps(10, nullptr, 3), 0);
    auto c = cmds();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].record.ctCmd, 15u);
    EXPECT_EQ(c[0].record.cfFlags, 0x10140u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 0x10009u);
    EXPECT_EQ(c[0].record.dwPosition, 4);
    EXPECT_EQ(c[0].record.dwStart, 1);
    EXPECT_EQ(c[1].record.ctCmd, 14u);
    EXPECT_EQ(c[1].record.cfFlags, 0x10140u);
    EXPECT_EQ(c[1].record.dwPosition, 0);
    EXPECT_EQ(c[1].record.dwStart, 3);
    n = -5;
    // On index 60 the getter still answers 0 but leaves n alone, so a preset value such as -5 is
    // what shows that no count arrived. The setter answers -1.
    EXPECT_EQ(qelGetNumberOfBackUps(60, &n, 3), 0);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(qelSetBackUpNumber(60, 4, 1), -1);
}
