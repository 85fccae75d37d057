// The XML report read back with an XML parser, and the play export's
// records as channel 0's module received them.
#include "recorderenv.h"
#include "qelapi.h"
#include "qelmeta.h"
#include "koutil.h"
#include "horolog.h"
#include "journal.h"
#include "xmlcheck.h"
#include "testsupport.h"
#include <gtest/gtest.h>

static std::string reportDir()
{
    return tsConfigDir() + "www";
}

static void setString(const std::string &table, const char *tag, const char *value)
{
    ASSERT_EQ(qelMetaBaseSetTag(table.c_str(), tag, value, 0, 1), 0) << table << " " << tag;
}

static void setInt(const std::string &table, const char *tag, int32_t value)
{
    ASSERT_EQ(qelMetaBaseSetTag(table.c_str(), tag, "", value, 2), 0) << table << " " << tag;
}

static std::string play(int n)
{
    return "My_Game?Play" + std::to_string(n) + "$";
}

// Plays n with its number, result and start (the start written last: it
// triggers the export of the play before).
static void makePlay(int n, const char *number, const char *result, int32_t start, const char *review = nullptr)
{
    addPlay("My_Game", n);
    setString(play(n), "PLAY_NUMBER", number);
    setString(play(n), "ROFFICIAL_RESULT", result);
    if (review)
        setString(play(n), "REVIEW_LENGTH", review);
    setInt(play(n), "_TIMECODE_START", start);
}

// The export requests channel 0's module received.
static std::vector<Orvex> exports()
{
    std::vector<Orvex> out;
    for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd"))
        if (e.hasRecord && e.arg(0) == 0 && e.record.ctCmd == ctSetValue && e.record.dwCmdAlt == 50012)
            out.push_back(e.record);
    return out;
}

// The timecode library's entries by ordinal, as the library reaches them:
// this executable imports none of its names, so it also runs against a
// timecode library that has none.
static FARPROC horolog(WORD ordinal)
{
    static HMODULE lib = LoadLibraryA("horolog.dll");
    return GetProcAddress(lib, MAKEINTRESOURCEA(ordinal));
}

static std::string tc(int32_t frames)
{
    char text[15] = {};
    ((char *(*)(int32_t, int32_t, char *))(void *)horolog(HOROLOG_ORD_FRAMESTOTEXT))(
        frames, qelGetTCType(0) | 0x30100, text);
    return text;
}

static int32_t tcFrames(const std::string &text)
{
    return ((int32_t(*)(const char *, int32_t, int32_t *))(void *)horolog(HOROLOG_ORD_TEXTTOFRAMES))(
        text.c_str(), qelGetTCType(0), nullptr);
}

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[260];
        snprintf(dir, sizeof(dir), "%s", reportDir().c_str()); // no trailing backslash
        CreateDirectoryA(dir, NULL);
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\NetServer\\HttpDirs", "Path", dir, sizeof(dir), KO_CFG_WRITE);
        newGame("My Game");
        setString("My_Game?GameInfo$", "CLOCK", "12;34");
        setInt("My_Game?GameInfo$", "CLOCK_ADJUSTED", 5);
        setString("My_Game?GameInfo$", "HOME", "Lions & <Tigers>");
        makePlay(1, "1", "Logged", 1000, "01?30");
        makePlay(3, "3", "Under Review", 1450, "00?15"); // made before play 2
        makePlay(2, "2", "Review Complete", 9000);
        tsJournalClear();
    }
};

TEST_F(Report, GameInfoAndPlaysInTableOrder)
{
    char game[260] = "My_Game";
    EXPECT_EQ(qelOutputReport(game, 0), 1);
    std::string path = reportDir() + "\\report.xml";
    EXPECT_EQ(std::string(game), path);
    EXPECT_TRUE(exports().empty()); // mode 0 exports nothing
    std::string err;
    XmlDoc *d = xmlLoad(path, &err);
    ASSERT_TRUE(d) << err << tsReadFile(path);
    EXPECT_EQ(xmlChildNames(d, "/koCFG"), "report,My_Game");
    EXPECT_EQ(xmlChildNames(d, "/koCFG/report"), "GameInfo,Play,Play,Play");
    // the order the plays were made in, not their names' order
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[1]/PLAY_NUMBER"), "1");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[2]/PLAY_NUMBER"), "3");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[3]/PLAY_NUMBER"), "2");
    // value conversions
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/CLOCK"), "12:34");
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/CLOCK_ADJUSTED"), "5");
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/CLOCK_ADJUSTED/@type"), "dword");
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/HOME"), "Lions & <Tigers>");
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/START_TIME"), "1000"); // an integer, not a _TIMECODE_ tag
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[1]/REVIEW_LENGTH"), "01:30");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[1]/_TIMECODE_START"), tc(1000));
    EXPECT_EQ(tc(1000), "00:00:33:10"); // the simulated channel 0 counts 30 frames a second
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[1]/_TIMECODE_START/@type"), "string");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[1]/QTR/@type"), "dword");
    EXPECT_EQ(xmlCount(d, "//Hold"), 0);
    // 1:30 and 0:15 of review
    EXPECT_EQ(xmlText(d, "/koCFG/My_Game/_REVIEW_TIME"), tc(105 * 30));
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/TOTALMINUTES"), tc(0) ); // no recording followed
    xmlFree(d);

    // a removed play leaves the others in the report
    EXPECT_GE(qelMetaBaseFileRemove("My_Game", "Play1", ""), 0);
    strcpy(game, "");
    EXPECT_EQ(qelOutputReport(game, 0), 1); // the open metabase's own name
    d = xmlLoad(path, &err);
    ASSERT_TRUE(d) << err;
    EXPECT_EQ(xmlChildNames(d, "/koCFG/report"), "GameInfo,Play,Play");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[1]/PLAY_NUMBER"), "3");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[2]/PLAY_NUMBER"), "2");
    EXPECT_EQ(xmlText(d, "/koCFG/My_Game/_REVIEW_TIME"), tc(15 * 30));
    xmlFree(d);
}

TEST_F(Report, ModesExportTheirPlays)
{
    char game[260] = "My_Game";
    EXPECT_EQ(qelOutputReport(game, 2), 1); // "Review" in the official result
    std::vector<Orvex> got = exports();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].dwStart, 1450); // play 3, made first
    EXPECT_EQ(got[1].dwStart, 9000);
    tsJournalClear();
    strcpy(game, "My_Game");
    qelOutputReport(game, 1);
    EXPECT_EQ(exports().size(), 3u);
    tsJournalClear();
    strcpy(game, "My_Game");
    qelOutputReport(game, 3); // no fouls
    EXPECT_EQ(exports().size(), 0u);
    setString(play(2), "SIGNIFICANT_PLAY", "Yes");
    tsJournalClear();
    strcpy(game, "My_Game");
    qelOutputReport(game, 4);
    got = exports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].dwStart, 9000);
    tsJournalClear();
    strcpy(game, "My_Game");
    qelOutputReport(game, 5); // no such mode
    EXPECT_EQ(exports().size(), 0u);
}

TEST_F(Report, NoGameGivesAnEmptyReport)
{
    char game[260] = "Other_Game";
    EXPECT_EQ(qelOutputReport(game, 1), 1);
    std::string err;
    XmlDoc *d = xmlLoad(game, &err);
    ASSERT_TRUE(d) << err;
    EXPECT_EQ(xmlChildNames(d, "/koCFG"), "");
    xmlFree(d);
    EXPECT_TRUE(exports().empty());

    // without a "Path" the report goes to the fixed share
    RegDeleteKeyValueA(HKEY_CURRENT_USER, (tsCfgKey() + "\\QEL\\NetServer\\HttpDirs").c_str(), "Path");
    strcpy(game, "My_Game");
    EXPECT_EQ(qelOutputReport(game, 0), 1);
    EXPECT_STREQ(game, "C:\\Share\\inetpub\\report.xml");
}

TEST_F(Report, ExportRequestOfAReviewedPlay)
{
    // play 3 ("Under Review", 1450) is exported when play 4 starts
    addPlay("My_Game", 4);
    setString(play(4), "PLAY_NUMBER", "4");
    setInt(play(4), "_TIMECODE_START", 2000);
    std::vector<Orvex> got = exports();
    ASSERT_EQ(got.size(), 1u);
    const Orvex &e = got[0];
    EXPECT_EQ(e.cfFlags, 0x12500u);
    EXPECT_EQ(e.dwStart, 1450);
    EXPECT_EQ(e.dwEnd, 550);
    EXPECT_EQ(e.dwPosition, -1);
    EXPECT_EQ(e.lSpeed, qelSpeedNotSet);
    EXPECT_EQ(e.dwVideoChannels, qelMaskAll);
    EXPECT_EQ(std::string(e.arbID), "::Edit  ");
    EXPECT_EQ(std::string(e.szFileName), "My_Game_Play3_1450.wmv");

    struct { int32_t nextStart; int32_t length; const char *trace; } cases[] = {
        {9000, 5400, nullptr},   // capped
        {0, 5400, "ExportPlay: Next Play _TIMECODE_START = Illegal Value"},
        {1400, 5400, "ExportPlay: Next Play _TIMECODE_START = Illegal Value"}, // before the in point
        {1450, 5400, "ExportPlay: Next Play _TIMECODE_START = Illegal Value"}, // at the in point
        {1451, 1, nullptr},
    };
    for (auto &c : cases) {
        tsJournalClear();
        tsClearLog();
        setInt(play(4), "_TIMECODE_START", c.nextStart);
        got = exports();
        ASSERT_EQ(got.size(), 1u) << c.nextStart;
        EXPECT_EQ(got[0].dwStart, 1450);
        EXPECT_EQ(got[0].dwEnd, c.length) << c.nextStart;
        if (c.trace) {
            EXPECT_EQ(tsLogCount(c.trace), 1) << c.nextStart;
        }
    }

    // the last play: no next table
    tsJournalClear();
    tsClearLog();
    char game[260] = "My_Game";
    setString(play(4), "ROFFICIAL_RESULT", "Review");
    setInt(play(4), "_TIMECODE_START", 3000);
    qelOutputReport(game, 2);
    bool found = false;
    for (const Orvex &x : exports())
        if (x.dwStart == 3000) {
            found = true;
            EXPECT_EQ(x.dwEnd, 5400);
            EXPECT_EQ(std::string(x.szFileName), "My_Game_Play4_3000.wmv");
        }
    EXPECT_TRUE(found);
    EXPECT_GE(tsLogCount("ExportPlay: Next Play _TIMECODE_START = Table Invalid"), 1);

    // a play without a start is not exported
    setInt(play(4), "_TIMECODE_START", 0);
    tsJournalClear();
    addPlay("My_Game", 5);
    setString(play(5), "PLAY_NUMBER", "5");
    setInt(play(5), "_TIMECODE_START", 4000);
    EXPECT_TRUE(exports().empty());
}

TEST_F(Report, TotalMinutesFollowTheRecording)
{
    // fresh threads for this game: the record-state thread learns its first play
    std::string path = metabasePath();
    qelMetaBaseClose();
    Orvex open = tsRecord(ctSetValue, 0, gsMBOpen, "x", path);
    ASSERT_EQ(qelMetaBaseCmd(&open), 1);
    Orvex check = tsRecord(ctSetValue, 0, gsMBCheckRecord, "");
    ASSERT_EQ(qelMetaBaseCmd(&check), 0);
    Sleep(400); // the thread's first passes note where the recording began
    advanceClock(10000);
    Sleep(400);
    char game[260] = "My_Game";
    ASSERT_EQ(qelOutputReport(game, 0), 1);
    std::string err;
    XmlDoc *d = xmlLoad(game, &err);
    ASSERT_TRUE(d) << err;
    std::string total = xmlText(d, "/koCFG/report/GameInfo/TOTALMINUTES");
    int32_t frames = tcFrames(total);
    EXPECT_GE(frames, 290) << total; // ten seconds at 30 frames
    EXPECT_LT(frames, 400) << total;
    xmlFree(d);
    qelStop(1);
}

// Against a timecode library that exports its entries by ordinal only: in a
// folder of their own, the library loads and the report's timecodes are the
// same (the report test run there, in a process and store of its own).
TEST(ReportOrdinals, TimecodeLibraryWithoutNames)
{
    std::string bin = tsBinDir(), dir = tsConfigDir() + "stage_ordinals\\";
    CreateDirectoryA(dir.c_str(), NULL);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((bin + "*.dll").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do
        ASSERT_TRUE(CopyFileA((bin + fd.cFileName).c_str(), (dir + fd.cFileName).c_str(), FALSE)) << fd.cFileName;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    ASSERT_TRUE(CopyFileA((bin + "horolog_ordinals.dll").c_str(), (dir + "horolog.dll").c_str(), FALSE));
    const std::string self = "metabase_recorder_tests.exe";   // this executable
    ASSERT_TRUE(CopyFileA((bin + self).c_str(), (dir + self).c_str(), FALSE));
    HMODULE staged = LoadLibraryExA((dir + "horolog.dll").c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(staged);
    EXPECT_EQ(GetProcAddress(staged, "hlFramesToText"), nullptr);
    EXPECT_NE(GetProcAddress(staged, MAKEINTRESOURCEA(HOROLOG_ORD_FRAMESTOTEXT)), nullptr);
    FreeLibrary(staged);

    // the child makes its own store, folder and journal
    const char *vars[] = {"KORVANE_CFG_KEY", "KORVANE_CONFIG_DIR", "KORVANE_LOG_FILE", "QEL_JOURNAL"};
    std::string saved[4];
    for (int i = 0; i < 4; i++) {
        char buf[1024] = "";
        GetEnvironmentVariableA(vars[i], buf, sizeof(buf));
        saved[i] = buf;
        SetEnvironmentVariableA(vars[i], NULL);
    }
    // a crash there ends the child at once, without a debugger
    UINT mode = SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    std::string out;
    int rc = tsRunChild("\"" + dir + self + "\" --gtest_filter=Report.GameInfoAndPlaysInTableOrder", 120000, &out);
    SetErrorMode(mode);
    for (int i = 0; i < 4; i++)
        SetEnvironmentVariableA(vars[i], saved[i].empty() ? NULL : saved[i].c_str());
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}
