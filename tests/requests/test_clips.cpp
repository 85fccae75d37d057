// Clip list, clip copy, metadata, the EDL walk, last-change times and the
// edit requests: each request's record as the channel module received it,
// and the answer unpacked from the simulated recorder's reply.
#include "requestfixture.h"

// The tests prepare clips or edits, clear the journal, make the requests, and then compare the
// answers with the records from cmds(). Without the clear, the preparing inserts would be counted
// too. What is inserted stays on the channel for the rest of the run, so a test that counts or
// walks clips depends on what earlier tests left there.
class Clips : public RequestTest {};

// Passed for a channel mask that is left out. 0 is a mask of its own and reaches the record as 0,
// as the "insert all" row below shows.
static const uint32_t kNone = 0xFFFFFFFFu;

TEST_F(Clips, WalkTheClipList)
{
    const int ch = 1;
    for (const char *id : {"CLIPA", "CLIPB", "CLIPC"})
        ASSERT_EQ(qelInsert(ch, id, "C:\\media\\a.avi", -1, 0, 50, kNone, kNone, kNone, 0), 0);
    tsJournalClear();

    std::vector<std::string> seen;
    char clip[9] = "";
    // Seven names and one empty answer take eight turns; the limit of 10 stops a walk that would
    // not end.
    for (int i = 0; i < 10; i++) {
        // Both sides are pointers, so this checks that the caller's own buffer comes back. The
        // name is written into it, and the next request starts from that name.
        ASSERT_EQ(qelGetNextClip(ch, clip), clip);
        if (!clip[0])
            break;
        seen.push_back(clip);
    }
    // the recorder's own clips, then the three inserted
    EXPECT_EQ(seen, (std::vector<std::string>{"CLIP0001", "CLIP0002", "CLIP0003", "PROMO001", "CLIPA   ",
                                              "CLIPB   ", "CLIPC   "}));
    auto c = cmds();
    // One request for each name and one that finds the end: 7 + 1 = 8.
    ASSERT_EQ(c.size(), 8u);
    const Orvex &first = c[0].record;
    EXPECT_EQ(c[0].arg(0), ch);
    EXPECT_EQ(first.ctCmd, (uint32_t)ctGetValue);
    EXPECT_EQ(first.cfFlags, 0x12000u);
    EXPECT_EQ(first.dwCmdAlt, 90u);
    // An empty id goes out as eight blanks and a terminator. The explicit length of 9 keeps the
    // final zero in the expected string.
    EXPECT_EQ(bytesAt(first, 76, 9), std::string("        \0", 9));
    EXPECT_EQ(first.lSpeed, 0x7FFFFFFF);
    EXPECT_EQ(first.dwPosition, -1);
    EXPECT_EQ(bytesAt(c[7].record, 76, 9), std::string("CLIPC   \0", 9));
}

TEST_F(Clips, NextClipEndsOnEachEndForm)
{
    const int ch = 1;
    struct Case { const char *rule; } cases[] = {
        {"id='CLIPA   '"},                 // the id it was given
        {"id='        '"},                 // 8 spaces
        {"id='CLIPQ   ' start=-1 end=-1"}, // no in and out point
        {"id='CLIPQ   ' result=-1"},       // a refused request
    };
    for (const Case &k : cases) {
        shape(ch, 90, k.rule);
        char clip[9] = "CLIPA   ";
        // The pointer is returned at the end of the list as well, so a caller's loop has to test
        // the first character, not the pointer.
        EXPECT_EQ(qelGetNextClip(ch, clip), clip);
        EXPECT_EQ(clip[0], 0) << k.rule;
    }
    // Both points must be -1 to end the walk: with start -1 and end 5 the clip is still returned.
    shape(ch, 90, "id='CLIPQ   ' start=-1 end=5");
    char clip[9] = "CLIPA   ";
    qelGetNextClip(ch, clip);
    EXPECT_STREQ(clip, "CLIPQ   ");

    tsJournalClear();
    EXPECT_EQ(qelGetNextClip(ch, nullptr), nullptr);
    // A refused channel gives a null pointer and leaves the buffer as it was. The Ex form answers
    // -1 on channel 1 but 0 on the refused channels, and nothing in this group reaches a module.
    char untouched[9] = "KEEP";
    EXPECT_EQ(qelGetNextClip(60, untouched), nullptr);
    EXPECT_STREQ(untouched, "KEEP");
    EXPECT_EQ(qelGetNextClipEx(ch), -1);
    EXPECT_EQ(qelGetNextClipEx(60), 0);
    EXPECT_EQ(qelGetNextClipEx(0x10000 + 5), 0);
    EXPECT_TRUE(cmds().empty());
}

TEST_F(Clips, CopyClip)
{
    const int ch = 2;
    ASSERT_EQ(qelInsert(ch, "SRC", "C:\\media\\src.avi", -1, 10, 90, 1, 3, 0, 0), 0);
    tsJournalClear();
    EXPECT_EQ(qelCopyClip(ch, "SRC", "DST1", -1, -1), 0);
    EXPECT_EQ(qelCopyClip(ch, "SRC", "DST2", 20, 40), 0);
    EXPECT_EQ(qelCopyClip(ch, "NOSUCH", "DST3", -1, -1), -1);
    EXPECT_EQ(qelCopyClip(ch, nullptr, "DST4", -1, -1), -2);
    EXPECT_EQ(qelCopyClip(ch, "SRC", nullptr, -1, -1), -2);
    EXPECT_EQ(qelCopyClip(60, "SRC", "DST4", -1, -1), 0);
    auto c = cmds();
    // Six calls leave three records. The null ids (-2) and channel 60 (0) are turned away before
    // sending, while the unknown source is sent and then answered with -1.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].record.ctCmd, (uint32_t)ctSetValue);
    EXPECT_EQ(c[0].record.cfFlags, 0x2000u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 96u);
    EXPECT_EQ(bytesAt(c[0].record, 76, 9), std::string("SRC     \0", 9));
    // the router's text tidy strips the destination's trailing blanks
    EXPECT_EQ(bytesAt(c[0].record, 85, 5), std::string("DST1\0", 5));
    EXPECT_EQ(c[0].record.dwStart, -1);
    // Each point that is given adds a flag, 0x100 for the start and 0x400 for the end, so the copy
    // of 20 to 40 turns 0x2000 into 0x2500.
    EXPECT_EQ(c[1].record.cfFlags, 0x2500u);
    EXPECT_EQ(c[1].record.dwStart, 20);
    EXPECT_EQ(c[1].record.dwEnd, 40);

    // the recorder made the copy with the new points
    char clip[9] = "DST2";
    uint32_t start = 0, end = 0;
    char file[260];
    ASSERT_EQ(qelGetClipInfo(ch, clip, &start, &end, nullptr, nullptr, nullptr, file), 0);
    EXPECT_EQ(start, 20u);
    EXPECT_EQ(end, 40u);
    EXPECT_STREQ(file, "C:\\media\\src.avi");
}

TEST_F(Clips, ClipInfoFileNameIsCopiedAsABlock)
{
    const int ch = 10;
    // The first nine characters fill the clip id's bytes, so the file name begins at the first f.
    // The 300 that follow are more than the caller's 260 bytes can take.
    const std::string reply = "result=0 text='CLIPNAMEX" + std::string(300, 'f') + "'";
    char clip[9] = "CLIPNAME";
    // The spare bytes show whether the copy runs on: the one right behind the block must still be
    // x.
    char file[qelFileNameSize + 8];
    // a whole reply: 260 bytes, the last of them a terminator
    shape(ch, gsClipInfo, reply);
    memset(file, 'x', sizeof(file));
    ASSERT_EQ(qelGetClipInfo(ch, clip, nullptr, nullptr, nullptr, nullptr, nullptr, file), 0);
    EXPECT_EQ(std::string(file), std::string(qelFileNameSize - 1, 'f'));
    EXPECT_EQ(file[qelFileNameSize], 'x');
    // a short reply: its dwSize - 86 bytes, the rest of the buffer untouched
    shape(ch, gsClipInfo, "size=100 " + reply);
    memset(file, 'x', sizeof(file));
    ASSERT_EQ(qelGetClipInfo(ch, clip, nullptr, nullptr, nullptr, nullptr, nullptr, file), 0);
    // 100 - 86 = 14 bytes are copied and no terminator follows them, so a fixed 15 bytes are
    // compared instead of reading the buffer as a C string.
    EXPECT_EQ(std::string(file, 15), std::string(14, 'f') + "x");
}

TEST_F(Clips, MetaDataSetAndGet)
{
    const int ch = 3;
    ASSERT_EQ(qelInsert(ch, "META", "C:\\m.avi", -1, -1, -1, kNone, kNone, kNone, 0), 0);
    tsJournalClear();
    char text[1040] = "first value";
    // A set answers the number of entries the clip now has, 1 and then 2. A get answers the
    // entry's own number, 7 below, or -1 with the text emptied when there is no such entry.
    EXPECT_EQ(qelSetMetaData(ch, "META", 7, 12345, text), 1);   // one entry now
    EXPECT_STREQ(text, "first value");
    strcpy(text, "second");
    EXPECT_EQ(qelSetMetaData(ch, "META", 8, 0, text), 2);

    // More than a record's text can carry: of the 1500 characters 1028 arrive, as the last check
    // shows.
    std::string longText(1500, 'x');
    char out[1040];
    memset(out, 'Z', sizeof(out));
    EXPECT_EQ(qelGetMetaData(ch, "META    ", longText.c_str(), 7, out), 7);
    EXPECT_STREQ(out, "first value");
    EXPECT_EQ(qelGetMetaData(ch, "META    ", nullptr, 9, out), -1);   // no such entry
    EXPECT_STREQ(out, "");
    EXPECT_EQ(qelGetMetaData(60, "META    ", nullptr, 7, out), 0);
    EXPECT_EQ(qelSetMetaData(60, "META", 7, 0, text), 0);

    auto c = cmds();
    // Two sets and two gets, the one for the absent entry 9 included; the calls on channel 60 send
    // nothing. That makes c[2] the first get.
    ASSERT_EQ(c.size(), 4u);
    const Orvex &set = c[0].record;
    EXPECT_EQ(set.ctCmd, (uint32_t)ctSetValue);
    EXPECT_EQ(set.cfFlags, 0x12140u);
    EXPECT_EQ(set.dwCmdAlt, 150u);
    EXPECT_EQ(set.dwPosition, 7);
    EXPECT_EQ(set.dwStart, -1);
    EXPECT_EQ(bytesAt(set, 76, 5), std::string("META\0", 5));  // unpadded
    EXPECT_EQ(tsText(set, 85), "first value");
    const Orvex &get = c[2].record;
    EXPECT_EQ(get.ctCmd, (uint32_t)ctGetValue);
    EXPECT_EQ(get.cfFlags, 0x12140u);
    EXPECT_EQ(get.dwPosition, 7);
    EXPECT_EQ(get.dwStart, 7);
    EXPECT_EQ(bytesAt(get, 76, 9), std::string("META    \0", 9));
    EXPECT_EQ(tsText(get, 85), std::string(1028, 'x'));
}

TEST_F(Clips, EdlWalkOverTwoEdits)
{
    const int ch = 4;
    // 9 + 600 + 4 = 613 characters, so that the returned text has to be cut.
    std::string longName = "C:\\media\\" + std::string(600, 'n') + ".avi";
    ASSERT_EQ(qelInsert(ch, "EDIT1", "C:\\media\\one.avi", 0, 10, 60, 1, 3, 0, 0), 0);
    ASSERT_EQ(qelInsert(ch, "EDIT2", longName.c_str(), 50, 5, 25, 1, 0xC, 0, 0), 0);
    tsJournalClear();

    // A reset only rewrites the cursor kept for the channel. The recorder first sees the new
    // cursor in the next qelEDLGetEdit.
    EXPECT_EQ(qelEDLResetToStart(ch), 0);
    EXPECT_TRUE(cmds().empty());

    uint32_t in = 0, pin = 0, pout = 0, v = 0, a = 0, i = 0;
    char clip[9] = "KEEPCLIP";
    char text[300];
    memset(text, 'Z', sizeof(text));
    // One call makes two requests: 94 reads the edit at the cursor, and 93 moves the cursor on.
    // The result 0 says that another edit follows. The clip argument is not written, which is why
    // KEEPCLIP survives.
    EXPECT_EQ(qelEDLGetEdit(ch, &in, &pin, &pout, &v, &a, &i, clip, text, 0), 0);
    EXPECT_EQ(in, 0u);
    EXPECT_EQ(pin, 10u);
    EXPECT_EQ(pout, 60u);
    EXPECT_EQ(a, 3u);
    EXPECT_STREQ(text, "C:\\media\\one.avi");
    EXPECT_STREQ(clip, "KEEPCLIP");

    auto c = cmds();
    ASSERT_EQ(c.size(), 2u);
    const Orvex &edit = c[0].record;    // a copy of the cursor as reset
    EXPECT_EQ(edit.dwMagic, ORVEX_MAGIC);
    EXPECT_EQ(edit.dwSize, 1116u);
    EXPECT_EQ(edit.ctCmd, 14u);
    EXPECT_EQ(edit.dwCmdAlt, 94u);
    EXPECT_EQ(edit.cfFlags, 0x10560u);
    EXPECT_EQ(edit.lSpeed, 0x7FFFFFFF);
    EXPECT_EQ(edit.dwVideoChannels, 0u);
    EXPECT_EQ(edit.dwAudioChannels, 0u);
    EXPECT_EQ(edit.dwInfoChannels, 0u);
    EXPECT_EQ(edit.dwPosition, 0);
    EXPECT_EQ(edit.dwStart, 0);
    EXPECT_EQ(edit.dwEnd, -1);
    const Orvex &next = c[1].record;    // the stored cursor itself
    EXPECT_EQ(next.dwCmdAlt, 93u);
    EXPECT_EQ(next.cfFlags, 0x2560u);
    EXPECT_EQ(next.dwPosition, 0);

    // the last edit: outputs written, -1; its text cut to the 260 bytes
    tsJournalClear();
    memset(text, 'Z', sizeof(text));
    // The -1 comes together with a valid edit here, so a caller that stops on -1 before using the
    // outputs would lose the last one.
    EXPECT_EQ(qelEDLGetEdit(ch, &in, &pin, &pout, &v, &a, &i, clip, text, 0), -1);
    EXPECT_EQ(in, 50u);
    EXPECT_EQ(pin, 5u);
    EXPECT_EQ(pout, 25u);
    EXPECT_EQ(a, 0xCu);
    EXPECT_EQ(std::string(text), longName.substr(0, 259));
    EXPECT_EQ(text[260], 'Z');
    c = cmds();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].record.dwPosition, 50);  // the cursor as the channel moved it
    EXPECT_EQ(c[0].record.dwStart, 5);

    // without a reset the cursor stays past the end
    tsJournalClear();
    in = 777;
    EXPECT_EQ(qelEDLGetEdit(ch, &in, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(in, 777u);
    c = cmds();
    // With the cursor at -1 the read is sent but the step to the next edit is not, which leaves
    // one record instead of two.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].record.dwPosition, -1);

    // the walk ends too when the cursor's play-in alone comes back -1:
    // the first edit's outputs stand
    ASSERT_EQ(qelEDLResetToStart(ch), 0);
    shape(ch, gsEDLNext, "start=-1");
    in = 777;
    EXPECT_EQ(qelEDLGetEdit(ch, &in, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(in, 0u);
    c = cmds();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].record.dwCmdAlt, (uint32_t)gsEDLNext);

    // an index past the table, and the sync channel, which names no row:
    // no cursor, nothing sent, outputs untouched
    for (int32_t none : {60, 0x10000}) {
        tsJournalClear();
        in = 777;
        memset(text, 'Z', sizeof(text));
        // Both calls answer 0, the same value as an edit with more to follow, so the untouched
        // outputs and the empty journal are what tell the cases apart.
        EXPECT_EQ(qelEDLResetToStart(none), 0) << none;
        EXPECT_EQ(qelEDLGetEdit(none, &in, &pin, nullptr, nullptr, nullptr, nullptr, clip, text, 0), 0) << none;
        EXPECT_EQ(in, 777u) << none;
        EXPECT_EQ(text[0], 'Z') << none;
        EXPECT_TRUE(cmds().empty()) << none;
    }
}

TEST_F(Clips, EdlCursorNeverSetUpIsSentAllZero)
{
    // No other test may reset the cursor of channel 5 before this one runs, or the record would
    // carry the magic, the size and the end of -1 that the walk above expects after a reset.
    const int ch = 5;
    uint32_t in = 9;
    EXPECT_EQ(qelEDLGetEdit(ch, &in, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
    auto c = cmds();
    ASSERT_GE(c.size(), 1u);
    Orvex expect;
    // The comparison below covers every byte of the record, any padding included, so the whole
    // record is cleared before its fields are filled in.
    memset(&expect, 0, sizeof(expect));
    expect.ctCmd = 14;
    expect.dwCmdAlt = 94;
    expect.cfFlags = 0x10560;
    expect.dwChannel = c[0].record.dwChannel;   // the core stamps the channel
    EXPECT_EQ(memcmp(&c[0].record, &expect, sizeof(Orvex)), 0);
}

TEST_F(Clips, ExtendedInfo)
{
    const int ch = 6;
    char text[1040] = "ext text";
    EXPECT_EQ(qelEDLSetExtendedInfo(ch, 3, 100, -1, text, 200), 0);
    EXPECT_STREQ(text, "ext text");
    uint32_t end = 0;
    char out[1040] = "";
    // Here -1 is the stored start and not a refusal; the text and the end show that the entry was
    // found.
    EXPECT_EQ(qelEDLGetExtendedInfo(ch, 3, 100, out, &end), -1);   // the start as set
    EXPECT_STREQ(out, "ext text");
    EXPECT_EQ(end, 200u);
    auto c = cmds();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].record.ctCmd, 15u);
    EXPECT_EQ(c[0].record.cfFlags, 0x12550u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 97u);
    EXPECT_EQ(c[0].record.lSpeed, 3);
    EXPECT_EQ(c[0].record.dwPosition, 100);
    EXPECT_EQ(c[0].record.dwStart, -1);
    EXPECT_EQ(c[0].record.dwEnd, 200);
    EXPECT_EQ(tsText(c[0].record, 85), "ext text");
    EXPECT_EQ(c[1].record.ctCmd, 14u);
    EXPECT_EQ(c[1].record.cfFlags, 0x12050u);
    EXPECT_EQ(c[1].record.lSpeed, 3);
    EXPECT_EQ(c[1].record.dwPosition, 100);
    EXPECT_EQ(qelEDLSetExtendedInfo(60, 3, 100, -1, text, 200), 0);
    EXPECT_EQ(qelEDLGetExtendedInfo(60, 3, 100, out, &end), 0);
}

TEST_F(Clips, LastChangeTimes)
{
    const int ch = 7;
    ASSERT_EQ(qelInsert(ch, "LC1", "f", -1, -1, -1, kNone, kNone, kNone, 0), 0);
    ASSERT_EQ(qelInsert(ch, "LC2", "f", -1, -1, -1, kNone, kNone, kNone, 0), 0);
    tsJournalClear();
    uint32_t clips = 0;
    int32_t ms = qelGetLastChangeMs(ch, -1, &clips);
    EXPECT_NE(ms, 0);
    EXPECT_EQ(clips, 6u);   // four of the recorder's own and two
    EXPECT_EQ(qelGetLastChangeXferMs(ch), 0x7FFFFFFF);     // left untouched
    // Taken before shape, which clears the journal. c keeps the first two requests, and the later
    // count sees the shaped one alone because channel 60 sends nothing.
    auto c = cmds();
    shape(ch, 1100001, "speed=4242");
    EXPECT_EQ(qelGetLastChangeXferMs(ch), 4242);
    EXPECT_EQ(qelGetLastChangeMs(60, -1, &clips), 0);
    EXPECT_EQ(qelGetLastChangeXferMs(60), 0);
    EXPECT_EQ(cmds().size(), 1u);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].record.cfFlags, 0x10040u);
    EXPECT_EQ(c[0].record.dwCmdAlt, 0x10004u);
    EXPECT_EQ(c[0].record.dwPosition, -1);
    EXPECT_EQ(c[1].record.cfFlags, 0x10000u);
    EXPECT_EQ(c[1].record.dwCmdAlt, 1100001u);
}

// Each edit request's record: command, flags, speed, clip id bytes and the
// argument fields.
TEST_F(Clips, EditRequestRecords)
{
    const int ch = 8;
    // The flags add up from the arguments that are given: 0x20 for a channel mask, 0x40 for a
    // position, 0x100 for a start, 0x400 for an end and 0x200000 when the last argument is 1.
    // "insert all" has them all on top of its base 0x2000, which makes 0x202560. A relative trim
    // uses 0x200 and 0x800 for its two points instead, so its row reads 0x200000 + 0x800 + 0x200 +
    // 0x40 + 0x20 = 0x200A60.
    struct Case {
        const char *what;
        int32_t (*call)(int);
        uint32_t cmd, flags;
        int32_t speed;
        std::string id;   // 9 bytes at +76
        int32_t pos, start, end;
        uint32_t v, a, i;
    };
    const std::string zero(9, '\0');
    // Blank differs from its neighbours in two ways. Its speed field is 1 without a clip id and 0
    // with one, and an empty id counts as none, while delete turns an empty id into eight blanks.
    const Case cases[] = {
        {"insert bare", [](int c) { return qelInsert(c, "INS", "C:\\f.avi", -1, -1, -1, kNone, kNone, kNone, 0); },
         7, 0x2000, 0x7FFFFFFF, std::string("INS     \0", 9), -1, -1, -1, kNone, kNone, kNone},
        {"insert all", [](int c) { return qelInsert(c, "INS2", "C:\\f.avi", 500, 0, 50, 1, 3, 0, 1); },
         7, 0x202560, 0x7FFFFFFF, std::string("INS2    \0", 9), 500, 0, 50, 1, 3, 0},
        {"insert one mask", [](int c) { return qelInsert(c, "INS3", "C:\\f.avi", -1, -1, -1, kNone, 2, kNone, 0); },
         7, 0x2020, 0x7FFFFFFF, std::string("INS3    \0", 9), -1, -1, -1, kNone, 2, kNone},
        {"blank no clip", [](int c) { return qelBlank(c, nullptr, -1, -1, kNone, kNone, kNone, 0); },
         8, 0x2030, 1, zero, -1, -1, -1, kNone, kNone, kNone},
        {"blank empty clip", [](int c) { return qelBlank(c, "", 1000, -1, kNone, kNone, kNone, 0); },
         8, 0x2130, 1, zero, -1, 1000, -1, kNone, kNone, kNone},
        {"blank clip ripple", [](int c) { return qelBlank(c, "INS2", 5, 9, 1, kNone, kNone, 1); },
         8, 0x202530, 0, std::string("INS2    \0", 9), -1, 5, 9, 1, kNone, kNone},
        {"blank all", [](int c) { return qelBlankAllClipIds(c); },
         8, 0x3510, 0, std::string("AllClips\0", 9), -1, 0, -1, kNone, kNone, kNone},
        {"delete empty id", [](int c) { return qelDelete(c, "", -1, -1, kNone, kNone, kNone, 0); },
         9, 0x2000, 0x7FFFFFFF, std::string("        \0", 9), -1, -1, -1, kNone, kNone, kNone},
        {"delete no clip", [](int c) { return qelDelete(c, nullptr, 10, 20, kNone, kNone, 4, 1); },
         9, 0x202520, 0x7FFFFFFF, zero, -1, 10, 20, kNone, kNone, 4},
        {"trim nothing", [](int c) { return qelTrim(c, -1, -1, -1, kNone, kNone, kNone, 0); },
         10, 0, 0x7FFFFFFF, zero, -1, -1, -1, kNone, kNone, kNone},
        {"trim relative", [](int c) { return qelTrim(c, 500, 5, -3, kNone, 1, kNone, 1); },
         10, 0x200A60, 0x7FFFFFFF, zero, 500, 5, -3, kNone, 1, kNone},
    };
    // The rows run in turn on one channel and only the record is judged, so a row may name a clip
    // or an edit that is not there.
    for (const Case &k : cases) {
        tsJournalClear();
        k.call(ch);
        auto c = cmds();
        ASSERT_EQ(c.size(), 1u) << k.what;
        const Orvex &r = c[0].record;
        EXPECT_EQ(r.ctCmd, k.cmd) << k.what;
        EXPECT_EQ(r.cfFlags, k.flags) << k.what << std::hex << " 0x" << r.cfFlags;
        EXPECT_EQ(r.lSpeed, k.speed) << k.what;
        EXPECT_EQ(bytesAt(r, 76, 9), k.id) << k.what;
        EXPECT_EQ(r.dwPosition, k.pos) << k.what;
        EXPECT_EQ(r.dwStart, k.start) << k.what;
        EXPECT_EQ(r.dwEnd, k.end) << k.what;
        EXPECT_EQ(r.dwVideoChannels, k.v) << k.what;
        EXPECT_EQ(r.dwAudioChannels, k.a) << k.what;
        EXPECT_EQ(r.dwInfoChannels, k.i) << k.what;
        EXPECT_EQ(r.dwCmdAlt, 0u) << k.what;
        if (k.cmd == 7) {
            EXPECT_EQ(tsText(r, 85), "C:\\f.avi") << k.what;
        }
    }

    tsJournalClear();
    // A missing id and a missing file name have answers of their own, -2 and 260. A channel
    // outside the table gives 0 for all five requests, and none of these calls sends a record.
    EXPECT_EQ(qelInsert(ch, nullptr, "C:\\f.avi", -1, -1, -1, kNone, kNone, kNone, 0), -2);
    EXPECT_EQ(qelInsert(ch, "X", nullptr, -1, -1, -1, kNone, kNone, kNone, 0), 260);
    for (int bad : {60, -1})
        EXPECT_EQ(qelInsert(bad, "X", "f", -1, -1, -1, kNone, kNone, kNone, 0) +
                      qelBlank(bad, "X", -1, -1, kNone, kNone, kNone, 0) + qelBlankAllClipIds(bad) +
                      qelDelete(bad, "X", -1, -1, kNone, kNone, kNone, 0) +
                      qelTrim(bad, -1, -1, -1, kNone, kNone, kNone, 0),
                  0) << bad;
    EXPECT_TRUE(cmds().empty());
    // the sync channel resolves: its records go to the sync module
    qelTrim(0x10000, -1, -1, -1, kNone, kNone, kNone, 0);
    for (const auto &e : cmds())
        EXPECT_NE(e.module, "qelint.dll");
}

// The edits in numbers: A lies at 0 to 100 and B at 100 to 150. The 30 frames of C move them to 30
// and 130. The trim changes A's points from 0 and 100 to 10 and 80 and leaves its position at 30.
// Deleting C without ripple leaves its place empty, so nothing moves back, and the walk finds {30,
// 10, 80} and {130, 0, 50}.
TEST_F(Clips, EditsChangeTheTimeline)
{
    const int ch = 9;
    ASSERT_EQ(qelInsert(ch, "A", "a", 0, 0, 100, kNone, kNone, kNone, 0), 0);
    ASSERT_EQ(qelInsert(ch, "B", "b", 100, 0, 50, kNone, kNone, kNone, 0), 0);
    // a ripple insert at 0 pushes both on by its length
    ASSERT_EQ(qelInsert(ch, "C", "c", 0, 0, 30, kNone, kNone, kNone, 1), 0);
    // a relative trim of the edit at 30 (A): in +10, out -20
    ASSERT_EQ(qelTrim(ch, 30, 10, -20, kNone, kNone, kNone, 0), 0);
    ASSERT_EQ(qelDelete(ch, "C", -1, -1, kNone, kNone, kNone, 0), 0);
    EXPECT_EQ(qelDelete(ch, "NOPE", -1, -1, kNone, kNone, kNone, 0), -1);

    qelEDLResetToStart(ch);
    std::vector<std::vector<uint32_t>> edits;
    for (int n = 0; n < 5; n++) {
        uint32_t in = 0, pin = 0, pout = 0;
        int32_t r = qelEDLGetEdit(ch, &in, &pin, &pout, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        // The last edit arrives together with -1, so it is stored before the loop ends. This test
        // keeps a -1 that repeats the previous position from being stored a second time.
        if (r == -1 && !edits.empty() && edits.back()[0] == in)
            break;
        edits.push_back({in, pin, pout});
        if (r == -1)
            break;
    }
    EXPECT_EQ(edits, (std::vector<std::vector<uint32_t>>{{30, 10, 80}, {130, 0, 50}}));
}
