// Transport requests: the exact record each export sends, the refusals
// that send nothing, the absolute-timecode switch, transfers and the
// record-stop file name.
#include "apitest.h"
#include <functional>
#include <string.h>

// Drives the transport exports in a child process and compares the records that reach the modules'
// journal, field by field, with records built by hand. The fixture opens the channel table before
// a test body runs, so a call resolves its channel at once and the journal holds just what that
// call sent. Most tests are tables of cases whose loop clears the journal, makes one call and then
// reads the journal back; without the clearing, the counts and the index 0 would refer to earlier
// rows. Settings, positions and module scripts stay in force from one call to the next within a
// test, so the order of statements matters.
class Transport : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // The test bodies run in the child, so the parent has no use for a table and does not open
        // one here.
        if (tsIsTestChild())
            openAll();
    }
};

// Builds an expected record: tsRecord supplies the defaults for the command and flags, then fill
// overwrites single fields. A field that fill leaves alone keeps its default and is still part of
// the expectation, so a row names only what differs.
static Orvex with(uint32_t command, uint32_t flags, std::function<void(Orvex &)> fill = nullptr)
{
    Orvex r = tsRecord(command, flags);
    // An empty std::function throws when called, and rows such as with(ctPlay, 0) pass none.
    if (fill)
        fill(r);
    return r;
}

static void clipId(Orvex &r, const char *id)
{
    CopyClipName(r.arbID, id);
}

// One row of the request table. The expected record is built while the array is initialised, but
// call runs later, in the loop, after the journal has been cleared.
struct RecordCase {
    const char *what;
    // Must give 0 on success. The timed exports return a position instead, so their rows turn any
    // result from 0 up into 0 and a negative one into 1.
    std::function<int32_t()> call;
    Orvex expected;
};

// Pins the flag word and the fields of each request. A start or end of -1 normally means not given
// and drops its flag: PlayFromTo with -1, -1 is the same bare record as Play. RecordAtMs differs,
// sending 0x10506 with both range flags even for -1, -1, and Seek keeps 0x40 for -1.
TEST_F(Transport, EachRequestSendsItsRecord)
{
    IN_CHILD();
    const int32_t ch = 1;
    // The flags add up from the fields carried: 0x40 goes with dwPosition, 0x100 with dwStart,
    // 0x400 with dwEnd, 0x2000 with the clip id and 0x10000 with dwCmdAlt. PlayClipFromTo from 10
    // without an end is therefore 0x2000 + 0x100 + 0x40 = 0x2140, and to 20 without a start,
    // deferred, 0x2000 + 0x400 + 1 = 0x2401.
    RecordCase cases[] = {
        {"Play", [] { return qelPlay(1); }, with(ctPlay, 0)},
        {"PlayFromTo not given", [] { return qelPlayFromTo(1, -1, -1, 0, 0); }, with(ctPlay, 0)},
        {"PlayFromTo all", [] { return qelPlayFromTo(1, 10, 20, 1, 1); },
         with(ctPlay, 0x400501, [](Orvex &r) { r.dwPosition = 10, r.dwStart = 10, r.dwEnd = 20; })},
        {"PlayAtSpeed", [] { return qelPlayAtSpeed(1, 32760, -1); },
         with(ctPlay, 0x20010, [](Orvex &r) { r.lSpeed = 32760; })},
        {"PlayAtSpeed end", [] { return qelPlayAtSpeed(1, -65520, 500); },
         with(ctPlay, 0x20410, [](Orvex &r) { r.lSpeed = -65520, r.dwEnd = 500; })},
        {"FastForward", [] { return qelFastForward(1); }, with(ctPlay, 0x10, [](Orvex &r) { r.lSpeed = 655200; })},
        {"FastRewind", [] { return qelFastRewind(1); }, with(ctPlay, 0x10, [](Orvex &r) { r.lSpeed = -655200; })},
        {"Pause", [] { return qelPause(1); }, with(ctPause, 0)},
        {"Stop", [] { return qelStop(1); }, with(ctStop, 0)},
        {"Seek", [] { return qelSeek(1, 1800); }, with(ctPause, 0x40, [](Orvex &r) { r.dwPosition = 1800; })},
        {"Seek -1", [] { return qelSeek(1, -1); }, with(ctPause, 0x40)},
        {"SeekRelative", [] { return qelSeekRelative(1, -5); },
         with(ctPause, 0x800C0, [](Orvex &r) { r.dwPosition = -5; })},
        {"LoadClip at 0", [] { return qelLoadClip(1, "CLIP0001", -1); },
         with(ctPause, 0x2040, [](Orvex &r) { r.dwPosition = 0, clipId(r, "CLIP0001"); })},
        {"LoadClip at 30", [] { return qelLoadClip(1, "CLIP0001", 30); },
         with(ctPause, 0x2040, [](Orvex &r) { r.dwPosition = 30, clipId(r, "CLIP0001"); })},
        {"SwitchClip", [] { return qelSwitchClip(1, "AB", -1, 0); },
         with(ctSwitchClip, 0x2000, [](Orvex &r) { clipId(r, "AB"); })},
        {"SwitchClip at", [] { return qelSwitchClip(1, "AB", 5, 0); },
         with(ctSwitchClip, 0x2040, [](Orvex &r) { r.dwPosition = 5, clipId(r, "AB"); })},
        {"SwitchClip absolute", [] { return qelSwitchClip(1, "AB", 5, 1); },
         with(ctSwitchClip, 0x82040, [](Orvex &r) { r.dwPosition = 5, clipId(r, "AB"); })},
        {"PlayClip", [] { return qelPlayClip(1, "CLIP0002", 0); },
         with(ctPlay, 0x2000, [](Orvex &r) { clipId(r, "CLIP0002"); })},
        {"PlayClip deferred", [] { return qelPlayClip(1, "CLIP0002", 1); },
         with(ctPlay, 0x2001, [](Orvex &r) { clipId(r, "CLIP0002"); })},
        {"PlayClipFromTo from", [] { return qelPlayClipFromTo(1, "CLIP0003", 10, -1, 0); },
         with(ctPlay, 0x2140, [](Orvex &r) { r.dwPosition = 10, r.dwStart = 10, clipId(r, "CLIP0003"); })},
        {"PlayClipFromTo to", [] { return qelPlayClipFromTo(1, "CLIP0003", -1, 20, 1); },
         with(ctPlay, 0x2401, [](Orvex &r) { r.dwEnd = 20, clipId(r, "CLIP0003"); })},
        {"PlayAtMs", [] { return qelPlayAtMs(1, 5000) >= 0 ? 0 : 1; },
         with(ctPlay, 0x10006, [](Orvex &r) { r.dwCmdAlt = 5000; })},
        {"PlayFromToAtMs", [] { return qelPlayFromToAtMs(1, 6000, -1, 500) >= 0 ? 0 : 1; },
         with(ctPlay, 0x10406, [](Orvex &r) { r.dwCmdAlt = 6000, r.dwEnd = 500; })},
        {"PlayFromToAtMs both", [] { return qelPlayFromToAtMs(1, 6000, 7, 500) >= 0 ? 0 : 1; },
         with(ctPlay, 0x10506, [](Orvex &r) { r.dwCmdAlt = 6000, r.dwStart = 7, r.dwEnd = 500; })},
        {"RecordAtMs", [] { return qelRecordAtMs(1, 7000, -1, -1) >= 0 ? 0 : 1; },
         with(ctRecord, 0x10506, [](Orvex &r) { r.dwCmdAlt = 7000; })},
        {"RecordAtMs both", [] { return qelRecordAtMs(1, 7000, 10, 20) >= 0 ? 0 : 1; },
         with(ctRecord, 0x10506, [](Orvex &r) { r.dwCmdAlt = 7000, r.dwStart = 10, r.dwEnd = 20; })},
        {"Record", [] { return qelRecord(1); }, with(ctRecord, 0)},
        {"RecordFromTo", [] { return qelRecordFromTo(1, 100, -1); },
         with(ctRecord, 0x100, [](Orvex &r) { r.dwStart = 100; })},
        {"RecordFromTo both", [] { return qelRecordFromTo(1, 100, 200); },
         with(ctRecord, 0x500, [](Orvex &r) { r.dwStart = 100, r.dwEnd = 200; })},
        {"RecordStop bare", [] { return qelRecordStop(1, nullptr, -1); }, with(ctRecordStop, 0)},
        {"RecordStop clip", [] { return qelRecordStop(1, "TAKE\x01X", 900); },
         with(ctRecordStop, 0x2400, [](Orvex &r) { r.dwEnd = 900, clipId(r, "TAKE X"); })},
        {"SetRecordPresets", [] { return qelSetRecordPresets(1, 1, 3, -1); },
         with(ctChanSelect, 0x20, [](Orvex &r) { r.dwVideoChannels = 1, r.dwAudioChannels = 3; })},
        {"Eject", [] { return qelEject(1); }, with(ctEject, 0)},
        {"CleanRecordWipeDrive wipe", [] { return qelCleanRecordWipeDrive(1, 7); },
         with(ctSetValue, 0x10540,
              [](Orvex &r) {
                  // The argument is reduced to a yes or no: 7 is sent as dwPosition 1. The guards
                  // are cast because dwStart and dwEnd are signed fields.
                  r.dwCmdAlt = gsSysWipeDrive, r.dwPosition = 1, r.dwStart = (int32_t)kWipeGuard1,
                  r.dwEnd = (int32_t)kWipeGuard2;
              })},
        {"CleanRecordWipeDrive clean", [] { return qelCleanRecordWipeDrive(1, 0); },
         with(ctSetValue, 0x10540,
              [](Orvex &r) {
                  // Cleaning carries the same value code, flags and guards as wiping; dwPosition 0
                  // is the only difference between the two records.
                  r.dwCmdAlt = gsSysWipeDrive, r.dwPosition = 0, r.dwStart = (int32_t)kWipeGuard1,
                  r.dwEnd = (int32_t)kWipeGuard2;
              })},
    };
    for (auto &c : cases) {
        tsJournalClear();
        EXPECT_EQ(c.call(), 0) << c.what;
        auto sent = sentRecords();
        // Has to be an ASSERT: the lines below index element 0, which does not exist if nothing
        // was sent.
        ASSERT_EQ(sent.size(), 1u) << c.what;
        // For internal channels the index, the handle and the module's own number are equal, so
        // channel 1 arrives as 1.
        EXPECT_EQ(sentHandles()[0], ch) << c.what;
        EXPECT_RECORD(c.expected, sent[0]) << c.what;
    }
}

// The timed exports return the dwPosition of the record after the call. That gives three outcomes:
// the position from the reply, -1 when the channel refuses and the field keeps its initial value,
// and 0 for an unresolved channel. A 0 alone does not tell a start at 0 from a bad channel.
TEST_F(Transport, TimedRequestsReturnTheReplysPosition)
{
    IN_CHILD();
    // The seek parks the channel at a known position, which the timed play must then report. It is
    // asserted because the next expectation depends on it.
    ASSERT_EQ(qelSeek(2, 250), 0);
    // the recorder answers where the timed play or record starts
    EXPECT_EQ(qelPlayAtMs(2, 100), 250);
    // Uses another channel, as channel 2 has been told to play and its position need no longer be
    // the one sought.
    ASSERT_EQ(qelSeek(3, 40), 0);
    EXPECT_EQ(qelRecordAtMs(3, 100, -1, -1), 40);
    // a refusing channel leaves the template's -1
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:2 return -1\n");
    EXPECT_EQ(qelPlayFromToAtMs(2, 100, 1, 2), -1);
    // an unresolved channel answers 0 and sends nothing
    tsJournalClear();
    // With the default modules the table has rows 0 to 6, so -1 and 9 both miss it, and the last
    // call uses a number above the sync handle.
    EXPECT_EQ(qelPlayAtMs(-1, 100), 0);
    EXPECT_EQ(qelPlayFromToAtMs(9, 100, 1, 2), 0);
    EXPECT_EQ(qelRecordAtMs(qelChannelSync + 5, 100, 1, 2), 0);
    EXPECT_EQ(cmdCount(), 0u);
}

// Two refusal codes are kept apart: -1 for a channel or record that cannot be used, -2 for a
// missing clip. Which check comes first is part of the contract: LoadClip with both faults gives
// -1, as it resolves the channel first, while Transfer with both gives -2, as it looks at the clip
// first.
TEST_F(Transport, RefusalsSendNothing)
{
    IN_CHILD();
    // A valid record despite its name. The lambdas hold it by reference, copy it and spoil one
    // field of the copy, so each refusal has a single cause and the rows do not affect one
    // another.
    Orvex bad = tsRecord(ctPlay);
    struct Case {
        const char *what;
        std::function<int32_t()> call;
        int32_t result;
    } cases[] = {
        {"Play unresolved", [] { return qelPlay(-1); }, -1},
        {"PlayFromTo unresolved", [] { return qelPlayFromTo(50, 1, 2, 0, 0); }, -1},
        {"Pause unresolved", [] { return qelPause(7); }, -1},
        {"Seek unresolved", [] { return qelSeek(200, 1); }, -1},
        {"Record sync row handle", [] { return qelRecord(0x10001); }, -1},
        {"LoadClip no clip", [] { return qelLoadClip(1, nullptr, 0); }, -2},
        {"LoadClip unresolved first", [] { return qelLoadClip(-1, nullptr, 0); }, -1},
        {"SwitchClip no clip", [] { return qelSwitchClip(1, nullptr, 1, 0); }, -2},
        {"PlayClip no clip", [] { return qelPlayClip(1, nullptr, 0); }, -2},
        {"PlayClipFromTo no clip", [] { return qelPlayClipFromTo(1, nullptr, 1, 2, 0); }, -2},
        {"RecordStopFileName no clip", [] { return qelRecordStopFileName(1, nullptr, "x", -1); }, -2},
        {"Transfer no clip", [] { return qelTransfer(1, 2, 0, 0, 10, -1, -1, -1, nullptr, 0); }, -2},
        {"Transfer no clip, bad channel", [] { return qelTransfer(-1, 2, 0, 0, 10, -1, -1, -1, nullptr, 0); }, -2},
        {"Transfer unresolved target", [] { return qelTransfer(1, 9, 0, 0, 10, -1, -1, -1, "CLIP0001", 0); }, -1},
        {"Orvex null", [] { return qelOrvex(1, nullptr); }, -1},
        {"Orvex no magic", [&] { Orvex r = bad; r.dwMagic = 0; return qelOrvex(1, &r); }, -1},
        {"Orvex size 7", [&] { Orvex r = bad; r.dwSize = 7; return qelOrvex(1, &r); }, -1},
        {"Orvex unresolved", [&] { Orvex r = bad; return qelOrvex(8, &r); }, -1},
    };
    for (auto &c : cases) {
        tsJournalClear();
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(cmdCount(), 0u) << c.what;
    }
}

// The raw export passes on what it does not understand: a filled reserved field and an unknown
// flag must arrive as they were given.
TEST_F(Transport, RawRecordGoesOutUnchangedAndTheReplyComesBack)
{
    IN_CHILD();
    Orvex r = tsRecord(ctGetState);
    r.qwReserved[1] = 0x1122334455667788ull;
    // Eight is accepted, whereas the refusal test shows that 7 is turned down.
    r.dwSize = 8;
    r.cfFlags = 0x8000;   // a bit nothing here interprets
    // The copy must be taken before the call, because the reply is written over r.
    Orvex before = r;
    EXPECT_EQ(qelOrvex(3, &r), 0);
    auto sent = sentRecords("qelint.dll", true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_RECORD(before, sent[0]);
    EXPECT_EQ(sentHandles("qelint.dll", true)[0], 3);
    EXPECT_EQ(r.ctCmd, (uint32_t)ctStop);   // the channel's answer
}

// The switch adds 0x80000 to requests that carry a position, turning a seek's 0x40 into 0x80040.
// Value 2 covers seek, load and play-from but leaves SwitchClip alone; value 1 covers SwitchClip
// too. A load without a position does not get the flag under any of the three values, and a
// relative seek has it under all of them.
TEST_F(Transport, AbsoluteTimecodeSwitch)
{
    IN_CHILD();
    auto flagsOf = [](std::function<int32_t()> call) {
        tsJournalClear();
        call();
        auto sent = sentRecords();
        // The all-ones value matches no expected flag word, so a call that sent nothing fails the
        // comparison instead of reading an empty vector.
        return sent.empty() ? 0xFFFFFFFFu : sent[0].cfFlags;
    };
    auto seek = [] { return qelSeek(1, 10); };
    auto load = [] { return qelLoadClip(1, "CLIP0001", 10); };
    auto loadAt0 = [] { return qelLoadClip(1, "CLIP0001", -1); };
    auto playFrom = [] { return qelPlayClipFromTo(1, "CLIP0001", 10, -1, 0); };
    // This sw is the SwitchClip call; the sw inside Case is the value of the absolute-timecode
    // switch.
    auto sw = [] { return qelSwitchClip(1, "CLIP0001", 10, 0); };
    auto rel = [] { return qelSeekRelative(1, 10); };
    struct Case {
        uint32_t sw;
        uint32_t seek, load, loadAt0, playFrom, switchClip, relative;
    } cases[] = {
        {0, 0x40, 0x2040, 0x2040, 0x2140, 0x2040, 0x800C0},
        {2, 0x80040, 0x82040, 0x2040, 0x82140, 0x2040, 0x800C0},
        {1, 0x80040, 0x82040, 0x2040, 0x82140, 0x82040, 0x800C0},
    };
    for (auto &c : cases) {
        // The setting holds until it is set again, so each row sets it before its six calls.
        qelSetUseAbsoluteTC(c.sw);
        EXPECT_EQ(flagsOf(seek), c.seek) << c.sw;
        EXPECT_EQ(flagsOf(load), c.load) << c.sw;
        EXPECT_EQ(flagsOf(loadAt0), c.loadAt0) << c.sw;
        EXPECT_EQ(flagsOf(playFrom), c.playFrom) << c.sw;
        EXPECT_EQ(flagsOf(sw), c.switchClip) << c.sw;
        EXPECT_EQ(flagsOf(rel), c.relative) << c.sw;
    }
}

// The request goes to the higher of the two channels, whichever way round they are given, and
// dwCmdAlt names the lower one. So 3 to 1 and 1 to 3 send the same record to channel 3 with
// partner 1.
TEST_F(Transport, TransferGoesToTheLargerChannelWithThePartnersHandle)
{
    IN_CHILD();
    // All the field flags are set whatever the arguments: 0x10000 + 0x2000 + 0x400 + 0x100 + 0x40
    // + 0x20 = 0x12560. The rows share this record, and only dwCmdAlt changes between them.
    Orvex want = with(ctTransfer, 0x12560, [](Orvex &r) {
        r.dwPosition = 100, r.dwStart = 0, r.dwEnd = 899;
        r.dwVideoChannels = 1, r.dwAudioChannels = 0, r.dwInfoChannels = (uint32_t)-1;
        clipId(r, "TAKE0001");
        strcpy(r.szFileName, "take one");
    });
    // One buffer carries two strings: the clip id, its zero, then the file name.
    static const char name[] = "TAKE0001\0take one";
    struct Case {
        int32_t channel, target;
        const char *module;
        int64_t moduleHandle;
        uint32_t partner;
    } cases[] = {
        {3, 1, "qelint.dll", 3, 1},
        {1, 3, "qelint.dll", 3, 1},
        {1, 4, "qelext.dll", 0, 1},   // index 4 is core channel 64
        {5, 0, "qelext.dll", 1, 0},
    };
    for (auto &c : cases) {
        tsJournalClear();
        EXPECT_EQ(qelTransfer(c.channel, c.target, 100, 0, 899, 1, 0, -1, name, 0), 0);
        auto sent = sentRecords(c.module);
        ASSERT_EQ(sent.size(), 1u) << c.channel << "->" << c.target;
        // Counts the commands of all modules, which shows that the partner's module was not sent a
        // second one.
        EXPECT_EQ(cmdCount(), 1u);
        EXPECT_EQ(sentHandles(c.module)[0], c.moduleHandle);
        want.dwCmdAlt = c.partner;
        EXPECT_RECORD(want, sent[0]) << c.channel << "->" << c.target;
    }

    // to tape without a clip name; a short id never reads past its zero
    tsJournalClear();
    // A null clip is accepted here because the last argument asks for tape; with 0 there the same
    // null gives -2.
    EXPECT_EQ(qelTransfer(2, 2, -1, -1, -1, -1, -1, -1, nullptr, 1), 0);
    // The z bytes lie where a file name would start behind an eight-character id, at offset 9.
    // None of them may turn up in the record.
    static const char shortId[] = "AB\0\0zzzzzzzzz";
    EXPECT_EQ(qelTransfer(2, 2, -1, -1, -1, -1, -1, -1, shortId, 0), 0);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 2u);
    // Tape adds 0x10000000 to the usual flags, and 0x2000 stays set although no clip id is given.
    Orvex tape = with(ctTransfer, 0x10012560, [](Orvex &r) { r.dwCmdAlt = 2; });
    EXPECT_RECORD(tape, sent[0]);
    Orvex shortOne = with(ctTransfer, 0x12560, [](Orvex &r) { r.dwCmdAlt = 2, clipId(r, "AB"); });
    EXPECT_RECORD(shortOne, sent[1]);
}

// A name with a drive or a server share is sent as it is. A bare name costs two queries to the
// channel, for the folder and then the file path, and gets the folder in front and .avi behind. A
// colon with no drive letter before it does not count as a drive, so that name is completed as
// well.
TEST_F(Transport, RecordStopFileNameCompletesBareNames)
{
    IN_CHILD();
    struct Case {
        const char *name;
        const char *sent;
        // Number of value queries sent ahead of the stop request, which is why the stop is looked
        // for at the end of the journal.
        size_t queries;
    } cases[] = {
        {"C:\\clips\\take1", "C:\\clips\\take1", 0},
        {"\\\\server\\share\\take1.mov", "\\\\server\\share\\take1.mov", 0},
        {"take1", "C:\\Media\\Channel1\\take1.avi", 2},
        {":\\take1", "C:\\Media\\Channel1\\:\\take1.avi", 2},
        {nullptr, "", 0},
        {"", "", 0},   // an empty name is no name
    };
    for (auto &c : cases) {
        tsJournalClear();
        EXPECT_EQ(qelRecordStopFileName(1, "TAKE0001", c.name, 300), 0);
        auto sent = sentRecords();
        ASSERT_EQ(sent.size(), c.queries + 1) << (c.name ? c.name : "(none)");
        Orvex want = with(ctRecordStop, 0x2400, [&](Orvex &r) {
            r.dwEnd = 300, clipId(r, "TAKE0001");
            strcpy(r.szFileName, c.sent);
        });
        EXPECT_RECORD(want, sent.back()) << (c.name ? c.name : "(none)");
        if (c.queries) {
            Orvex dir = with(ctGetValue, 0x10000, [](Orvex &r) { r.dwCmdAlt = gsRecordDir; });
            EXPECT_RECORD(dir, sent[0]);
            // the second query is the first one's reply, asked again
            EXPECT_EQ(sent[1].ctCmd, (uint32_t)ctGetValue);
            // Only this bit is compared, since the record is a reused reply and may carry other
            // flags.
            EXPECT_EQ(sent[1].cfFlags & 0x10000u, 0x10000u);
            EXPECT_EQ(sent[1].dwCmdAlt, (uint32_t)gsRecordFilePath);
            EXPECT_EQ(tsText(sent[1]), "C:\\Media\\Channel1\\");
        }
    }
    EXPECT_EQ(qelGetClipName(1, nullptr), qelClipNameSize);
}

// The folder is split like a file path, so text after the last backslash counts as a file name and
// is replaced: Today gives way to evening.avi.
TEST_F(Transport, RecordFolderWithoutTrailingBackslashLosesItsLastPart)
{
    IN_CHILD();
    Orvex set = tsRecord(ctSetValue, cfCmdAlt | cfClipID, gsRecordDir, "D:\\Takes\\Today");
    ASSERT_EQ(qelOrvex(2, &set), 0);
    tsJournalClear();
    EXPECT_EQ(qelRecordStopFileName(2, "TAKE0002", "evening", -1), 0);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_STREQ(sent[2].szFileName, "D:\\Takes\\evening.avi");
    // The end of -1 leaves out 0x400, so only the clip id flag remains.
    EXPECT_EQ(sent[2].cfFlags, 0x2000u);
}

// The folder is 3 + 255 + 1 = 259 characters, and its directory part without the drive is 257,
// more than _MAX_DIR (256) allows. Adding evening.avi makes 270, and the cut to 260 leaves the
// folder followed by a single e.
TEST_F(Transport, LongRecordFolderStillCompletesTheName)
{
    IN_CHILD();
    // a folder the recorder may hold (259 characters) longer than the
    // C library's own path-splitting limits
    std::string folder = "D:\\" + std::string(255, 'a') + "\\";
    Orvex set = tsRecord(ctSetValue, cfCmdAlt | cfClipID, gsRecordDir, folder);
    ASSERT_EQ(qelOrvex(2, &set), 0);
    tsJournalClear();
    EXPECT_EQ(qelRecordStopFileName(2, "TAKE0002", "evening", -1), 0);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 3u);
    // drive, folder, name and extension, cut to 260 characters
    EXPECT_EQ(std::string(sent[2].szFileName), (folder + "evening.avi").substr(0, 260));
}
