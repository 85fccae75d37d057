// The three default tag sets, row by row, as SQLite reads them back.
#include "mbtest.h"
#include <sstream>
#include <string.h>

// Fills tables of a newly created metabase with the default tag sets and compares what SQLite
// reads back with lists written out here. The fixture creates the file before a test body runs, so
// both tests start from an open metabase. The expected rows come from compact word lists: strings
// and ints turn bare names into marked items, and expand turns items into rows. The clock is
// pinned before the fills that store a time, so their texts can be matched exactly. Row order
// counts in the comparisons, so a list must follow the order of the fill.
class MetaBaseSets : public MetaBaseTest {
protected:
    std::string path;
    void SetUp() override
    {
        MetaBaseTest::SetUp();
        path = mbMediaDir() + "Sets_20111225.db";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its file.
        ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    }
};

// "s:NAME" a string row with an empty text, "s:NAME=text", "i:NAME=n".
static Rows expand(const std::string &list)
{
    Rows rows;
    std::istringstream in(list);
    std::string item;
    // Items are split at white space, so a text with a space in it cannot be written in a list;
    // the tests put the date texts into the finished rows themselves.
    while (in >> item) {
        bool str = item[0] == 's';
        // Skipping two characters drops the mark and its colon; an item shorter than that would
        // make substr throw.
        std::string rest = item.substr(2), value = str ? "" : "0";
        size_t eq = rest.find('=');
        if (eq != std::string::npos) {
            value = rest.substr(eq + 1);
            rest.resize(eq);
        }
        // A row is name, text, number, type: "s:TURNOVER=No" gives TURNOVER, No, 0, 1 and
        // "i:UserBits=-1" gives UserBits, an empty text, -1, 2.
        rows.push_back(str ? std::vector<std::string>{rest, value, "0", "1"}
                           : std::vector<std::string>{rest, "", value, "2"});
    }
    return rows;
}

// The blank after each item lets the result be joined directly to another list.
static std::string strings(const char *names)
{
    std::istringstream in(names);
    std::string n, out;
    while (in >> n)
        out += "s:" + n + " ";
    return out;
}

static std::string ints(const char *names, int v)
{
    std::istringstream in(names);
    std::string n, out;
    while (in >> n)
        out += "i:" + n + "=" + std::to_string(v) + " ";
    return out;
}

TEST_F(MetaBaseSets, GeneralSetWithCreation)
{
    // The afternoon hour shows up in the Creation row as 1:05 PM.
    mbPinTime("2011-12-25 13:05:00");
    // The name is passed escaped in a writable buffer, because the call puts the unescaped path
    // back into it.
    char name[260] = "C%3A%5Cclips%5Cx";
    ASSERT_EQ(qelMetaBaseFileAdd(name, "", 1, 1), 1);
    EXPECT_STREQ(name, "C:\\clips\\x"); // the set's fill turns the clip back
    std::string general =
        strings("FileName NativeLocator UniversalName IP SourceLocator Channel ChannelName ChannelDescription "
                "Title Subject Category Keywords Ratings Comments Owner Editor Supplier Source Project Status "
                "Author RevisionNumber Produced Album Artist Composer Copyright CreationData Description Director "
                "Disclaimer EncodedBy FullName Genre HostComputer Information Make Model OriginalArtist "
                "OriginalFormat Performers Producer Product Software SpecialPlaybackRequirements Track Warning "
                "URLLink EditData1 EditData2 EditData3 EditData4 EditData5 EditData6 EditData7 EditData8 "
                "EditData9 VersionString Manufacturer Language Format InputDevice DeviceModelNum DeviceSerialNum "
                "Reel Shot Take SlateInfo FrameAttribute Episode Scene DailyRoll CamRoll SoundRoll LabRoll "
                "KeyNumberPrefix InkNumberPrefix PictureIcon ProxyFile") +
        "i:TimeCode=0 i:UserBits=-1 i:VITCTimeCode=0 i:VITCUserBits=-1 i:VITCLine3=-1 i:PosterFrame=0 "
        "i:AFrame=0 " +
        ints("AspectRatio OriginalRate OriginalScale Conversions VersionNumber FileSize FileDate FileTime "
             "SequenceNumber TotalStreams TotalLength FilmManufacturerCode FilmTypeCode WhitePoint BlackPoint "
             "BlackGain BreakPoint Gamma1000 TagNumber Flags TimeCodeType LTCTimeCodeType VITCTimeCodeType "
             "ProdDate UniqueID",
             -1) +
        ints("VideoWidth VideoHeight VideoPlanes VideoBitCount VideoCompression VideoSizeImage "
             "VideoXPelsPerMeter VideoYPelsPeMeter VideoClrUsed VideoClrImportant VideoReserved VideoFccType "
             "VideoFccHandler VideoFlags VideoCaps VideoPriority VideoLanguage VideoScale VideoRate VideoStart "
             "VideoLength VideoInitialFrames VideoSuggestedBufferSize VideoQuality VideoSampleSize VideoEditCount "
             "VideoFormatChangeCount VideoPitch VideoDrFlags VideoFileType VideoResKorvane AudioType "
             "AudioChannels AudioFrequency AudioBits",
             0);
    Rows expected = expand(general);
    // 79 strings, 7 integers listed singly, 25 at -1 and 35 at 0 make 146; the check catches a
    // name dropped from the list before the long comparison.
    ASSERT_EQ(expected.size(), 146u);
    // Creation precedes the general set, which makes 147 rows in the table.
    expected.insert(expected.begin(), std::vector<std::string>{"Creation", "12/25/2011 1:05 PM", "0", "1"});
    // The table keeps the escaped name, although the caller's buffer now holds the plain path.
    EXPECT_EQ(sqlTagRows(path, "C%3A%5Cclips%5Cx?$"), expected);

    // A fill of a table that does not exist fails and must leave the caller's buffer escaped.
    char missing[260] = "C%3Aother";
    EXPECT_EQ(qelMetaBaseDefaultTags("nope?$", missing), -1);
    EXPECT_STREQ(missing, "C%3Aother");
}

TEST_F(MetaBaseSets, GameAndPlaySets)
{
    std::string info = mbFileAdd("Sets", "GameInfo"), play = mbFileAdd("Sets", "Play1"),
                hold = mbFileAdd("Sets", "Hold");
    // The hour is on a twelve-hour clock except after midnight: 13 becomes 1 PM and 12 stays 12
    // PM, but 00 is written as 0 AM.
    struct {
        const char *when;
        const char *text;
    } times[] = {{"2011-12-25 13:07:00", "12/25/2011 1:07 PM"},
                 {"2011-12-25 12:30:00", "12/25/2011 12:30 PM"},
                 {"2011-12-25 00:30:00", "12/25/2011 0:30 AM"}};
    for (auto &t : times) {
        mbPinTime(t.when);
        ASSERT_EQ(qelMetaBaseZEMTags(info.c_str()), 0);
    }
    std::string game = "s:GAME_DATE s:HOME_TEAM i:HOME_SCORE s:AWAY_TEAM i:AWAY_SCORE s:NETWORK "
                       "s:OFFICIATING_CONFERENCE s:REPLAY_CONFERENCE i:ON_TV s:SCHED_KICKOFF s:KICKOFF "
                       "s:LOCATION s:ENDTIME s:HALFTIME_START s:HALFTIME_DURATION i:TOTALMINUTES i:_PLAY_COUNT "
                       "i:_REPLAY_COUNT s:REFEREE s:UMPIRE s:LINESMAN s:LINEJUDGE s:SIDEJUDGE s:BACKJUDGE "
                       "s:FIELDJUDGE s:TECHNICIAN s:COMMUNICATOR s:REPLAY_OFFICAL s:GAME_COMMENTS "
                       "s:GAME_STOP_TIME";
    Rows one = expand(game);
    ASSERT_EQ(one.size(), 30u);
    Rows expected;
    for (auto &t : times) {
        // GAME_DATE is the first row of the set and the one that differs between fills, so one
        // template serves all three.
        one[0][1] = t.text;
        expected.insert(expected.end(), one.begin(), one.end());
    }
    // Three fills of 30 rows leave 90, in the order of the pinned times.
    EXPECT_EQ(sqlTagRows(path, info), expected); // every fill adds the whole set again

    std::string plays = "s:PLAY_TYPE s:ROFFICIAL_RESULT=Logged i:_INT_PLAYTYPE s:REVIEW_TYPE s:FOUL_CODE "
                        "s:PENALTY_ACTION s:OD i:PLAYER_NUMBER s:PLAYER_POSITION s:PENALTY_ADO s:_PAGER_TIME "
                        "i:GAME_STOPPED s:COVERING_OFFICIAL s:COACH_CHALLENGE s:REVIEW_LENGTH i:TV_TIMEOUT "
                        "i:_REVIEW_REPLAYS i:REVIEWS_UNWATCHED s:RESULT s:_UTC_PLAY_TIME i:_TIMECODE_START "
                        "i:_TIMECODE_END i:_TIMECODE_LOCK s:POSSESSION i:CLOCK_ADJUSTED i:QTR s:CLOCK i:DOWN "
                        "s:DISTANCE s:HASH s:PLAY_COMMENTS s:PLAY_NUMBER i:SCORING_PLAY i:REPLAY_COUNT "
                        "s:REVIEW_INITIATOR s:SIGNIFICANT_PLAY s:TURNOVER=No";
    Rows playRows = expand(plays);
    ASSERT_EQ(playRows.size(), 37u);
    // The same call that gave GameInfo the game set gives Play1 and Hold the play set; the table
    // name is its sole argument.
    ASSERT_EQ(qelMetaBaseZEMTags(play.c_str()), 0);
    ASSERT_EQ(qelMetaBaseZEMTags(hold.c_str()), 0);
    EXPECT_EQ(sqlTagRows(path, play), playRows);
    EXPECT_EQ(sqlTagRows(path, hold), playRows);

    EXPECT_EQ(qelMetaBaseZEMTags("Sets?Play9$"), -1);
    qelMetaBaseClose();
    // With the metabase closed the fill is refused, and the count read from the file afterwards
    // shows that no row was added.
    EXPECT_EQ(qelMetaBaseZEMTags(play.c_str()), -1);
    EXPECT_EQ(sqlTagRows(path, play).size(), 37u);
}
