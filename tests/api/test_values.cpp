// Values and settings: every getter and setter with its value code, the
// generic value requests, the preset queries and the audio meters, and the
// answers before the table exists.
#include "apitest.h"
#include <functional>

// Checks the value exports against the records they send and the answers a simulated recorder
// gives. A settings table drives the simple getters and setters: each is called through a function
// pointer, and its record is compared with one built from the same value code. The remaining tests
// cover requests with their own rules for ranges, presets, meters and refusals. Tests that install
// a module script to force a refusal change the channel for whatever follows, so they do it last
// or put the script back. The fixture opens the channel table first, and the final test releases
// it again to see the answers without one.
class Values : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        if (tsIsTestChild())
            openAll();
    }
};

// The code travels in dwCmdAlt, which cfCmdAlt marks as present; the other fields keep the
// defaults of tsRecord.
static Orvex getValue(uint32_t code)
{
    Orvex r = tsRecord(ctGetValue, cfCmdAlt, code);
    return r;
}

// Same as the read request plus the new setting in dwPosition, which needs its own flag,
// cfPosition.
static Orvex setValue(uint32_t code, int32_t setting)
{
    Orvex r = tsRecord(ctSetValue, cfCmdAlt | cfPosition, code);
    r.dwPosition = setting;
    return r;
}

// The exports share these two signatures, which lets the settings table hold them as plain
// pointers and call them in a loop.
typedef int32_t (*Getter)(int32_t);
typedef int32_t (*Setter)(int32_t, int32_t);

struct Setting {
    const char *name;
    uint32_t code;
    Getter get;
    Setter set;      // null for read-only values
    // With -2 the test only asks for a result above 0, as for times and the clock.
    int32_t value;   // what the recorder starts with (-2: not checked)
    // Must differ from the starting value, or reading it back from channel 1 and finding channel 2
    // unchanged would prove nothing. It is not used where set is null.
    int32_t change;  // a setting it accepts
};

// Changes made to channel 1 stay in force for later rows, while channel 2 keeps its starting
// values. The compression row matters after the loop: channel 1 goes from 50000 to 100000, so its
// total time must be half that of channel 2.
static const Setting kSettings[] = {
    {"ClipMode", gsClipMode, qelGetClipMode, nullptr, VTRMode, 0},
    {"TCType", gsTcType, qelGetTCType, qelSetTCType, tctNDF, tctDF},
    {"TCSource", gsTcSource, qelGetTCSource, qelSetTCSource, tcsLTC, tcsVITC},
    {"AutoMode", gsAutoMode, qelGetAutoMode, qelSetAutoMode, 0, 1},
    {"AudioInput", gsAudioInput, qelGetAudioInput, qelSetAudioInput, aiEmbedded, aiAESEBU},
    {"AudioOutput", gsAudioOutput, qelGetAudioOutput, qelSetAudioOutput, aiEmbedded, aiAESEBU},
    {"AudioInputLevel", gsAudioInputLevel, qelGetAudioInputLevel, qelSetAudioInputLevel, 0x60006000, 0x40004000},
    {"AudioOutputLevel", gsAudioOutputLevel, qelGetAudioOutputLevel, qelSetAudioOutputLevel, 0x60006000, 0x10002000},
    {"VideoInput", gsVideoInput, qelGetVideoInput, qelSetVideoInput, viSDI, viComposite},
    {"VideoInputSetup", gsVideoInputSetup, qelGetVideoInputSetup, qelSetVideoInputSetup, 0, 7},
    {"VideoInputVideo", gsVideoInputVideo, qelGetVideoInputVideo, qelSetVideoInputVideo, 0, -20},
    {"VideoInputHue", gsVideoInputHue, qelGetVideoInputHue, qelSetVideoInputHue, 0, 90},
    {"VideoInputChroma", gsVideoInputChroma, qelGetVideoInputChroma, qelSetVideoInputChroma, 0, 15},
    {"VideoTBCSetup", gsTBCSetup, qelGetVideoTBCSetup, qelSetVideoTBCSetup, 0, 3},
    {"VideoTBCVideo", gsTBCVideo, qelGetVideoTBCVideo, qelSetVideoTBCVideo, 0, 4},
    {"VideoTBCHue", gsTBCHue, qelGetVideoTBCHue, qelSetVideoTBCHue, 0, -45},
    {"VideoTBCChroma", gsTBCChroma, qelGetVideoTBCChroma, qelSetVideoTBCChroma, 0, 6},
    {"VideoOutput", gsVideoOutput, qelGetVideoOutput, qelSetVideoOutput, viSDI, viComposite},
    {"VideoGenlock", gsGenlock, qelGetVideoGenlock, qelSetVideoGenlock, 1, 0},
    {"CompressionRate", gsCompressionRate, qelGetCompressionRate, qelSetCompressionRate, 50000, 100000},
    {"TotalStorage", gsTotalStorage, qelGetTotalStorage, nullptr, 953674, 0},
    {"FreeStorage", gsFreeStorage, qelGetFreeStorage, nullptr, 953674, 0},
    {"TotalTime", gsTotalTime, qelGetTotalTime, nullptr, -2, 0},
    {"FreeTime", gsFreeTime, qelGetFreeTime, nullptr, -2, 0},
    {"ChannelCapabilities", gsChannelCaps, qelGetChannelCapabilities, nullptr, 0x3F, 0},
    {"CurMs", gsCurMs, qelGetCurMs, nullptr, -2, 0},
};

// For each row: read the start value and check the record, then, if there is a setter, write,
// check that record and read back from both channels.
TEST_F(Values, EveryGetterAndSetterWithItsCode)
{
    IN_CHILD();
    for (auto &s : kSettings) {
        tsJournalClear();
        int32_t v = s.get(1);
        if (s.value != -2) {
            EXPECT_EQ(v, s.value) << s.name;
        } else {
            EXPECT_GT(v, 0) << s.name;
        }
        auto sent = sentRecords();
        ASSERT_EQ(sent.size(), 1u) << s.name;
        EXPECT_RECORD(getValue(s.code), sent[0]) << s.name;
        if (!s.set)
            continue;
        tsJournalClear();
        EXPECT_EQ(s.set(1, s.change), 0) << s.name;
        sent = sentRecords();
        ASSERT_EQ(sent.size(), 1u) << s.name;
        EXPECT_RECORD(setValue(s.code, s.change), sent[0]) << s.name;
        EXPECT_EQ(s.get(1), s.change) << s.name;
        EXPECT_EQ(s.get(2), s.value) << s.name;   // one channel's setting only
    }
    // the drive figures follow the compression rate just set
    EXPECT_EQ(qelGetTotalTime(1) * 2, qelGetTotalTime(2));
}

// The getter cuts the reply to its low byte, while the generic request returns it whole: 0x100
// plus the type is stored, and only qelValueGet shows the 0x100.
TEST_F(Values, TimecodeTypeKeepsTheLowByte)
{
    IN_CHILD();
    ASSERT_EQ(qelSetTCType(1, 0x100 | tct100ths), 0);
    EXPECT_EQ(qelGetTCType(1), tct100ths);
    EXPECT_EQ(qelValueGet(1, gsTcType, nullptr, nullptr), 0x100 | tct100ths);
    // a channel without the value: -1 becomes 255
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:1 return 0\n");
    // The module accepts the command but supplies no value, so the -1 in the record is masked: -1
    // & 0xFF = 255. Callers of this getter see 255, not a negative number.
    EXPECT_EQ(qelGetTCType(1), 255);
}

// Covers the requests that take any value code. A read returns the value and hands the limits back
// through the two pointers; a refused read returns -1 and leaves both as they were.
TEST_F(Values, GenericValueRequests)
{
    IN_CHILD();
    int32_t lo = 111, hi = 222;
    EXPECT_EQ(qelValueGet(2, gsTBCHue, &lo, &hi), 0);
    EXPECT_EQ(lo, -180);
    EXPECT_EQ(hi, 180);
    lo = 111, hi = 222;
    EXPECT_EQ(qelValueGet(2, 4242, &lo, &hi), -1);   // a value it does not have
    EXPECT_EQ(lo, 111);
    EXPECT_EQ(hi, 222);

    tsJournalClear();
    EXPECT_EQ(qelValueSupported(2, gsCompressionRate), 1);
    EXPECT_EQ(qelValueSupported(2, 4242), 0);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 2u);
    // The support query names only the code and carries no setting.
    Orvex support = tsRecord(ctValueSupport, cfCmdAlt, gsCompressionRate);
    EXPECT_RECORD(support, sent[0]);
    // a refused request is unsupported whatever the record says
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:2 return -1\n");
    EXPECT_EQ(qelValueSupported(2, gsCompressionRate), 0);
    // Takes the refusal away again; otherwise the requests below on channel 2 would fail for the
    // wrong reason.
    tsSetModuleScript("qelint.dll channels 4\n");

    tsJournalClear();
    // The limits read above are -180 to 180. After the refusal the value must still be 0.
    EXPECT_EQ(qelValueSet(2, gsTBCHue, 500), -1);   // out of the recorder's range
    EXPECT_EQ(qelValueGet(2, gsTBCHue, nullptr, nullptr), 0);

    // Only -1 means not given, so a 0 counts as a value: an info mask of 0 still sets 0x20. One
    // flag serves all three masks, while setting, start and end have 0x40, 0x100 and 0x400. The
    // last row is 0x10000 + 0x100 + 0x20 = 0x10120.
    struct Case {
        int32_t setting, start, end, v, a, i;
        uint32_t flags;
    } cases[] = {
        {-1, -1, -1, -1, -1, -1, 0x10000},
        {-1, -1, -1, 3, -1, -1, 0x10020},
        {-1, -1, -1, -1, -1, 0, 0x10020},
        {5, -1, -1, -1, -1, -1, 0x10040},
        {5, 0, 10, -1, -1, -1, 0x10540},
        {-1, 0, -1, -1, 7, -1, 0x10120},
    };
    for (auto &c : cases) {
        tsJournalClear();
        // The result is not looked at, because some rows send no setting at all; the record is
        // what is tested.
        qelValueSet2(2, gsAutoMode, c.setting, c.start, c.end, c.v, c.a, c.i);
        sent = sentRecords();
        ASSERT_EQ(sent.size(), 1u);
        Orvex want = tsRecord(ctSetValue, c.flags, gsAutoMode);
        // Arguments of -1 are still copied into their fields; only the flag tells whether they
        // count.
        want.dwPosition = c.setting, want.dwStart = c.start, want.dwEnd = c.end;
        want.dwVideoChannels = (uint32_t)c.v, want.dwAudioChannels = (uint32_t)c.a;
        want.dwInfoChannels = (uint32_t)c.i;
        EXPECT_RECORD(want, sent[0]) << c.flags;
    }
}

// A null pointer skips its request, so the journal shows one record for each output asked for, in
// the order video, audio, info.
TEST_F(Values, CurrentPresetsOneRequestPerPointer)
{
    IN_CHILD();
    ASSERT_EQ(qelSetRecordPresets(1, 1, 3, 1), 0);
    tsJournalClear();
    uint32_t v = 0, a = 0, i = 0;
    EXPECT_EQ(qelGetCurrentPresets(1, nullptr, nullptr, &i), 1);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_RECORD(getValue(gsCurInfoPresets), sent[0]);

    tsJournalClear();
    EXPECT_EQ(qelGetCurrentPresets(1, &v, &a, &i), 1);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(i, 1u);
    sent = sentRecords();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].dwCmdAlt, (uint32_t)gsCurVideoPresets);
    EXPECT_EQ(sent[1].dwCmdAlt, (uint32_t)gsCurAudioPresets);
    EXPECT_EQ(sent[2].dwCmdAlt, (uint32_t)gsCurInfoPresets);

    tsJournalClear();
    // With nothing asked for the result is 0 and the channel is not contacted.
    EXPECT_EQ(qelGetCurrentPresets(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(cmdCount(), 0u);

    // a refused request ends the call
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:1 return -1\n");
    v = a = i = 77;
    EXPECT_EQ(qelGetCurrentPresets(1, &v, &a, &i), -1);
    // The first output is overwritten with the record's -1 even though the request failed, and the
    // other two are not reached.
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(a, 77u);
    EXPECT_EQ(i, 77u);
    EXPECT_EQ(sentRecords().size(), 1u);
}

// Unlike the current presets, the three queries reuse one record and a refusal does not stop the
// sequence.
TEST_F(Values, AvailablePresetsFromTheMaskFields)
{
    IN_CHILD();
    uint32_t v = 0, a = 0, i = 0;
    EXPECT_EQ(qelGetAvailablePresets(3, &v, &a, &i), 0);
    EXPECT_EQ(v, 0x1u);
    EXPECT_EQ(a, 0xFFu);
    EXPECT_EQ(i, 0x3u);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_RECORD(getValue(gsAvailVideoPresets), sent[0]);
    // one record for all three: the later requests carry the earlier reply
    EXPECT_EQ(sent[1].dwCmdAlt, (uint32_t)gsAvailAudioPresets);
    EXPECT_EQ(sent[1].dwVideoChannels, 0x1u);
    // The first reply's position is still in the second request, which shows that the record is
    // not reset in between.
    EXPECT_EQ(sent[1].dwPosition, 0x1);
    EXPECT_EQ(sent[2].dwCmdAlt, (uint32_t)gsAvailInfoPresets);
    EXPECT_EQ(sent[2].dwAudioChannels, 0xFFu);

    // refused requests leave their outputs and do not stop the others
    tsSetModuleScript("qelint.dll channels 4\nqelint.dll Cmd:3 return -1\n");
    tsJournalClear();
    v = a = i = 5;
    // One refusal is enough for -1, yet all three requests go out.
    EXPECT_EQ(qelGetAvailablePresets(3, &v, &a, &i), -1);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(i, 5u);
    EXPECT_EQ(sentRecords().size(), 3u);
}

// The caller's mask goes into dwAudioChannels, with the video field fixed at 1 and the info field
// at 0. The RMS is the return value and the peak comes back through the pointer, which may be
// null.
TEST_F(Values, AudioPeakRMS)
{
    IN_CHILD();
    // The meter reads 0 on a stopped channel, so playback has to start first.
    ASSERT_EQ(qelPlay(1), 0);
    tsJournalClear();
    int32_t peak = -5;
    int32_t rms = qelGetAudioPeakRMS(1, 0x30, &peak);
    EXPECT_GT(rms, 0);
    EXPECT_GT(peak, rms);
    auto sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    Orvex want = tsRecord(ctGetValue, 0x10020, gsAudioPeakRMS);
    want.dwVideoChannels = 1;
    want.dwAudioChannels = 0x30;
    want.dwInfoChannels = 0;
    EXPECT_RECORD(want, sent[0]);
    EXPECT_EQ(qelGetAudioPeakRMS(2, 0x3, nullptr), 0);   // a stopped channel is silent
}

// These exports do not build the table themselves, unlike a transport request. Without a row they
// return 0, leave the caller's variables alone and send nothing. A 0 can therefore also be a real
// setting, and even the timecode type gives 0 here, not 255.
TEST_F(Values, NothingBeforeTheTableAndNothingForUnknownChannels)
{
    IN_CHILD();
    ASSERT_EQ(qelReleaseChannels(), 0);
    tsJournalClear();
    int32_t lo = 3, hi = 4;
    uint32_t p = 9;
    for (int pass = 0; pass < 2; pass++) {
        // Index 1 is valid once the table exists, so the first pass fails only for want of a
        // table; 9 lies beyond the seven rows.
        int32_t ch = pass == 0 ? 1 : 9;   // no table, then an index beyond it
        for (auto &s : kSettings) {
            EXPECT_EQ(s.get(ch), 0) << s.name;
            if (s.set) {
                EXPECT_EQ(s.set(ch, s.change), 0) << s.name;
            }
        }
        // The one call here that tells the two cases apart: -1 without a table, 0 for an unknown
        // channel.
        EXPECT_EQ(qelValueSupported(ch, gsAutoMode), pass == 0 ? -1 : 0);
        EXPECT_EQ(qelValueGet(ch, gsAutoMode, &lo, &hi), 0);
        EXPECT_EQ(qelValueSet(ch, gsAutoMode, 1), 0);
        EXPECT_EQ(qelValueSet2(ch, gsAutoMode, 1, 2, 3, 4, 5, 6), 0);
        EXPECT_EQ(qelGetCurrentPresets(ch, &p, &p, &p), 0);
        EXPECT_EQ(qelGetAvailablePresets(ch, &p, &p, &p), 0);
        EXPECT_EQ(qelGetAudioPeakRMS(ch, 1, &lo), 0);
        EXPECT_EQ(lo, 3);
        EXPECT_EQ(p, 9u);
        EXPECT_EQ(cmdCount(), 0u);
        if (pass == 0) {
            EXPECT_EQ(qelIsOpen(), 0);   // nothing opened the table
            // Asking for the count builds the table for the second pass, so it must come after the
            // check that the table is still closed.
            ASSERT_GT(qelGetMaxChannels(), 0);
            // Opening the channels sends a command of its own to set up the sync channel, which
            // would otherwise spoil the zero count of the second pass.
            tsJournalClear();
        }
    }
}
