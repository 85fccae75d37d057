// The metabase's record interface: qelMetaBaseCmd with GetValue and
// SetValue records, the file read back with SQLite.
#include "mbtest.h"
#include <windows.h>
#include <string.h>
#include <algorithm>
#include "koutil.h"
#include "sqlite3.h"

// Drives the metabase through request records and checks three things: the return value, the
// fields edited in the record, and the rows SQLite reads back from the file. The fixture creates a
// dated game file by a create record, and its helpers build the add, set and get records that the
// tests share. The file name and several stored values contain the local time, so the tests depend
// on the pinned clock. One test also reads the fixed debug log named here, which other processes
// can change.
static const char *kDebugLog = "C:\\zem_only.log";

// The debug log is a text file: lines end in CR LF on disk.
static std::string readDebugLog()
{
    std::string raw = tsReadFile(kDebugLog), out;
    for (size_t i = 0; i < raw.size(); i++) {
        // Drops a CR when an LF follows it, so "a\r\nb" becomes "a\nb"; a lone CR is kept and
        // shows up in a comparison.
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            out += raw[i];
    }
    return out;
}

// Runs during static initialisation, before the tests start, because googletest must know the
// environment before it runs them. The comma expression merely gives the call a value to
// initialise with.
static const bool g_library = (mbLibraryEnvironment(), true);

// Starts every test with Game1_20120703.db open in the media folder. The helpers send records to
// the library, while valueOf reads the same file through path, so a test that creates another game
// must not go on using path for it.
class MetaBaseCmd : public MetaBaseTest {
protected:
    std::string path;
    void SetUp() override
    {
        MetaBaseTest::SetUp();
        // Comes after the base SetUp, which unpins the time, and before the create record, which
        // takes the date in the file name from it. Five past midnight also shows how hour 0 is
        // written.
        mbPinTime("2012-07-03 00:05:00");
        Orvex r = tsRecord(ctSetValue, 0, gsMBCreate, "", "Game1");
        ASSERT_EQ(qelMetaBaseCmd(&r), 1);
        EXPECT_EQ(r.dwPosition, 1);
        path = mbMediaDir() + "Game1_20120703.db";
        ASSERT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    }
    // 163 of a sports table: no GUID, no general set.
    int32_t addSports(const std::string &text, Orvex *out = nullptr)
    {
        Orvex r = tsRecord(ctSetValue, 0, gsMBFileAdd, text);
        r.dwPosition = 0;
        // 1 leaves the GUID out, so the table name ends at "$" and tests can spell it in full;
        // with 0 the name gets 36 more characters.
        r.dwEnd = 1;
        int32_t rc = qelMetaBaseCmd(&r);
        if (out)
            *out = r;
        return rc;
    }
    int32_t setTag(const std::string &text, int32_t type, Orvex *out = nullptr)
    {
        Orvex r = tsRecord(ctSetValue, 0, gsMBSetTag, text);
        // The value type of the write: 1 stores a string, 2 an integer, and 0 takes the type that
        // the row already has.
        r.lSpeed = type;
        // 0 asks for a plain tag write; 0x10005 and 0x10006 in this field address the kept flag
        // and times instead.
        r.dwStart = 0;
        int32_t rc = qelMetaBaseCmd(&r);
        if (out)
            *out = r;
        return rc;
    }
    Orvex getTag(const std::string &text, uint32_t flags = 0, int32_t index = -1)
    {
        Orvex r = tsRecord(ctGetValue, flags, gsMBTag, text);
        // -1 looks the tag up by the name in the text; 0 or more picks a row of the table by its
        // index.
        r.dwPosition = index;
        r.dwEnd = 0;
        // The record is the return value, so the result code goes to lastResult; check it before
        // the next getTag call replaces it.
        lastResult = qelMetaBaseCmd(&r);
        return r;
    }
    std::string valueOf(const std::string &table, const std::string &tag)
    {
        // Joins the three columns into one text, for example "4|4|2" for the integer 4 or
        // "Run|0|1" for a string. The names go into the SQL unescaped, so they must not contain
        // quotes.
        Rows rows = sqlRows(path, "select sValue || '|' || iValue || '|' || Type from \"" + table +
                                      "\" where MetaDataTag = '" + tag + "'");
        // A missing tag gives "<0 rows>" and a doubled one "<2 rows>", so a failed comparison
        // shows which of the two happened.
        return rows.size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " rows>";
    }
    int32_t lastResult = 0;
};

TEST_F(MetaBaseCmd, AddGameTablesAndRefuseTheSecondAdd)
{
    Orvex r;
    EXPECT_EQ(addSports("Game1?GameInfo", &r), 1);
    EXPECT_EQ(tsText(r), "Game1?GameInfo$");
    // Adding GameInfo by record also makes the game's Hold table.
    EXPECT_EQ(sqlTables(path), (std::vector<std::string>{"Game1?GameInfo$", "Game1?Hold$"}));
    EXPECT_EQ(sqlTagRows(path, "Game1?GameInfo$").size(), 30u);
    // The time comes from the pinned clock; hour 0 is written as 0 and not as 12.
    EXPECT_EQ(valueOf("Game1?GameInfo$", "GAME_DATE"), "07/03/2012 0:05 AM|0|1");
    EXPECT_EQ(sqlTagRows(path, "Game1?Hold$").size(), 37u);

    mbEnableTrace();
    // Cleared after the first add, so the counts below belong to the refused requests alone.
    tsClearLog();
    // A second add of the same name answers 0 with position -1 and leaves the 30 rows as they
    // were, neither doubled nor refilled.
    EXPECT_EQ(addSports("Game1?GameInfo", &r), 0);
    EXPECT_EQ(r.dwPosition, -1);
    EXPECT_EQ(tsLogCount("Error creating table, it most likely already exist."), 1) << tsLogText();
    EXPECT_EQ(sqlTagRows(path, "Game1?GameInfo$").size(), 30u);

    Orvex empty = tsRecord(ctSetValue, 0, gsMBFileAdd, "", "");
    // An empty name is an error, -1, while a name already in use is a refusal, 0.
    EXPECT_EQ(qelMetaBaseCmd(&empty), -1);
    EXPECT_EQ(tsLogCount("Error creating table, zero file name length."), 1);

    // a general clip table gets a GUID and the text holds its full name
    Orvex clip = tsRecord(ctSetValue, 0, gsMBFileAdd, "Clip A?Cam");
    clip.dwPosition = 0;
    clip.dwEnd = 0;
    EXPECT_EQ(qelMetaBaseCmd(&clip), 1);
    // rfind with position 0 is a test for the start of the text. The space of "Clip A" has become
    // "_".
    EXPECT_EQ(tsText(clip).rfind("Clip_A?Cam$", 0), 0u) << tsText(clip);
    // 11 characters up to and including "$", then a GUID of 36, makes 47.
    EXPECT_EQ(tsText(clip).size(), strlen("Clip_A?Cam$") + 36);
}

TEST_F(MetaBaseCmd, TextGrammarAddressesTables)
{
    ASSERT_EQ(addSports("Game1?Play3"), 1);
    ASSERT_EQ(addSports("My Game?Play1"), 1);
    // Each case writes text with type, then expects stored in the row of table and tag as
    // "sValue|iValue|Type". A null edited skips the check of the text handed back in the record.
    struct {
        const char *text;
        int32_t type;
        const char *table;
        const char *tag;
        const char *stored;
        const char *edited;
    } cases[] = {
        {"Game1:Play3$,QTR=2", 2, "Game1?Play3$", "QTR", "2|2|2", "Game1?Play3$,QTR=2"},
        {"Game1?Play3$,PLAY_TYPE=Run", 1, "Game1?Play3$", "PLAY_TYPE", "Run|0|1", nullptr},
        {"My Game?Play1$,PLAY_TYPE=Long Run", 1, "My_Game?Play1$", "PLAY_TYPE", "Long Run|0|1",
         "My_Game?Play1$,PLAY_TYPE=Long Run"},
        {"Game1_20120703?Play3$,DOWN=3", 2, "Game1?Play3$", "DOWN", "3|3|2", nullptr},
        {"Game1?Play3$,CLOCK=12:30", 1, "Game1?Play3$", "CLOCK", "12:30|0|1", nullptr}, // not a separator
        {"Game1?Play3$,CLOCK=a=b", 1, "Game1?Play3$", "CLOCK", "a=b|0|1", nullptr},
    };
    for (auto &c : cases) {
        Orvex r;
        // Between them the cases cover ":" or "?" before the sub-name, a space in the clip turned
        // to "_" while one in the value stays, and a dated clip name that finds the undated table.
        // Only the first "=" splits tag from value, so "CLOCK=a=b" stores "a=b".
        EXPECT_EQ(setTag(c.text, c.type, &r), 0) << c.text;
        EXPECT_EQ(valueOf(c.table, c.tag), c.stored) << c.text;
        if (c.edited) {
            EXPECT_EQ(tsText(r), c.edited);
        }
    }
    // a "!" cuts the filter off; the table comes from the text before it
    Orvex count = tsRecord(ctGetValue, 0, gsMBFileCount, "Game1?Play!QTR=2");
    count.dwStart = 1;
    count.dwEnd = 0;
    // The first case above gave Game1?Play3$ a QTR of 2, so one table passes the filter; with
    // QTR=9 further down none does.
    EXPECT_EQ(qelMetaBaseCmd(&count), 1);
    EXPECT_EQ(count.dwPosition, 1);
    EXPECT_EQ(tsText(count), "Game1?Play");
    count = tsRecord(ctGetValue, 0, gsMBFileCount, "Game1?Play!QTR=9");
    count.dwStart = 1;
    count.dwEnd = 0;
    EXPECT_EQ(qelMetaBaseCmd(&count), 0);

    // the two-text form: file mode counts the media folder's files
    Orvex files = tsRecord(ctGetValue, 0, gsMBFileCount, "", "");
    files.dwStart = 0;
    // 1 switches from counting tables to counting files, and the file made in SetUp is the one
    // found.
    files.dwEnd = 1;
    EXPECT_EQ(qelMetaBaseCmd(&files), 1);
}

TEST_F(MetaBaseCmd, ReadTagsWithTheHoldRedirect)
{
    ASSERT_EQ(addSports("Game1?GameInfo"), 1);
    ASSERT_EQ(addSports("Game1?Play1"), 1);
    ASSERT_EQ(addSports("Game1?Play2"), 1);
    // The play tables and the hold table get different texts for the same tags, so each reply
    // shows which table it was read from.
    setTag("Game1?Play2$,PLAY_TYPE=Pass", 1);
    setTag("Game1?Play2$,REVIEW_TYPE=Booth", 1);
    setTag("Game1?Hold$,PLAY_TYPE=Held", 1);
    setTag("Game1?Hold$,REVIEW_TYPE=HeldReview", 1);

    Orvex r = getTag("Game1?Play2$,PLAY_TYPE");
    EXPECT_EQ(lastResult, 1);
    EXPECT_EQ(r.dwPosition, 1);
    EXPECT_EQ(r.lSpeed, 1);
    // The string row answers 0x2010 here; the integer row read further down with the integer-reply
    // flag on answers 0x2050.
    EXPECT_EQ(r.cfFlags, 0x2010u);
    EXPECT_EQ(tsText(r), "PLAY_TYPE");
    EXPECT_EQ(mbSecondText(r), "Held"); // the last play reads the hold table
    // Equals the length of the tag name, 9 for "PLAY_TYPE", which is also where the first text
    // ends; "REPLAY_COUNT" gives 12 below.
    EXPECT_EQ(r.dwEnd, 9);
    // cfTagDirect turns the redirect off and reads the play's own row.
    EXPECT_EQ(mbSecondText(getTag("Game1?Play2$,PLAY_TYPE", cfTagDirect)), "Pass");
    // REVIEW_TYPE is not redirected, although the hold table has a value for it and Play2 is the
    // last play.
    EXPECT_EQ(mbSecondText(getTag("Game1?Play2$,REVIEW_TYPE")), "Booth");
    // Play1 is not the last play, so its own row is read. The row exists with an empty value,
    // hence the result 1 and not 0.
    EXPECT_EQ(mbSecondText(getTag("Game1?Play1$,PLAY_TYPE")), "");
    EXPECT_EQ(lastResult, 1);

    // an integer row with the integer-reply flag: REPLAY_COUNT, untraced
    setTag("Game1?Play1$,REPLAY_COUNT=3", 2);
    Orvex flag = tsRecord(ctSetValue, 0, gsMBSetTag, "");
    // Selects the integer-reply flag, which stays set in the library for later requests; a nonzero
    // dwEnd switches it on.
    flag.dwStart = 0x10005;
    flag.dwEnd = 1;
    EXPECT_EQ(qelMetaBaseCmd(&flag), 1);
    mbEnableTrace();
    tsClearLog();
    r = getTag("Game1?Play1$,REPLAY_COUNT");
    EXPECT_EQ(lastResult, 1);
    EXPECT_EQ(r.cfFlags, 0x2050u);
    // With the flag on, the position field carries the stored number, 3.
    EXPECT_EQ(r.dwPosition, 3);
    EXPECT_EQ(r.dwInfoChannels, 1u);
    EXPECT_EQ(r.dwEnd, 12);
    // Tracing is on and the log was just cleared, so a count of 0 shows that this read writes no
    // line for the tag.
    EXPECT_EQ(tsLogCount("REPLAY_COUNT"), 0) << tsLogText();

    // by index, and a tag that is not there
    r = getTag("Game1?Play1$", 0, 0);
    // The text names no tag, so index 0 chooses the row, and the reply fills in its tag name.
    EXPECT_EQ(lastResult, 1);
    EXPECT_EQ(tsText(r), "CLOCK");
    r = getTag("Game1?Play1$,NOPE");
    // For a missing tag the result and the position are both 0, but the text still names the tag
    // that was asked for.
    EXPECT_EQ(lastResult, 0);
    EXPECT_EQ(r.dwPosition, 0);
    EXPECT_EQ(tsText(r), "NOPE");
}

TEST_F(MetaBaseCmd, SelectorsKeepReviewTimeAndFlags)
{
    Orvex set = tsRecord(ctSetValue, 0, gsMBSetTag, "");
    // This selector keeps a number in the library and not in a table: dwPosition is taken, and the
    // same number is the result.
    set.dwStart = 0x10006;
    set.dwPosition = 1234;
    EXPECT_EQ(qelMetaBaseCmd(&set), 1234);
    Orvex get = getTag("REVIEW_TIME");
    // The result is 0 even though the time is found; a caller has to look at cfPosition and
    // dwPosition.
    EXPECT_EQ(lastResult, 0);
    EXPECT_EQ(get.dwPosition, 1234);
    EXPECT_TRUE(get.cfFlags & cfPosition);

    Orvex end = tsRecord(ctSetValue, 0, gsMBSetTag, "");
    end.dwStart = 0x10006;
    // With cfEnd the same selector stores dwEnd, and it does so beside the 1234 kept earlier, not
    // over it.
    end.cfFlags = cfEnd;
    end.dwEnd = 77;
    EXPECT_EQ(qelMetaBaseCmd(&end), 77);
    Orvex flag = tsRecord(ctSetValue, 0, gsMBSetTag, "");
    flag.dwStart = 0x10005;
    flag.dwEnd = 0;
    EXPECT_EQ(qelMetaBaseCmd(&flag), 0);
    Orvex ask = tsRecord(ctGetValue, 0, gsMBSetTag, "");
    ask.dwStart = 0x10005;
    // Reading the flag returns it as the result and brings the stored end, 77, in dwEnd.
    EXPECT_EQ(qelMetaBaseCmd(&ask), 0);
    EXPECT_EQ(ask.dwEnd, 77);
    // Any 5 written reads back as 1: the value is kept as on or off.
    flag.dwEnd = 5;
    EXPECT_EQ(qelMetaBaseCmd(&flag), 1);
    EXPECT_EQ(qelMetaBaseCmd(&ask), 1);
    // the review time is untouched by the other selectors
    EXPECT_EQ(getTag("REVIEW_TIME").dwPosition, 1234);
}

TEST_F(MetaBaseCmd, WriteTagsLearnTypesAndStampKickoff)
{
    ASSERT_EQ(addSports("Game1?GameInfo"), 1);
    ASSERT_EQ(addSports("Game1?Play1"), 1);
    Orvex r;
    // Type 0 finds the stored type 2, so "4" is written as a number, and the record comes back
    // with the value in dwPosition and the type in lSpeed.
    EXPECT_EQ(setTag("Game1?Play1$,QTR=4", 0, &r), 0); // stored type: integer
    EXPECT_EQ(r.dwPosition, 4);
    EXPECT_EQ(r.lSpeed, 2);
    EXPECT_EQ(valueOf("Game1?Play1$", "QTR"), "4|4|2");
    setTag("Game1?Play1$,PLAY_TYPE=Run", 1);
    EXPECT_EQ(setTag("Game1?Play1$,PLAY_TYPE=Pass", 0, &r), 0); // stored type: string, new value kept
    EXPECT_EQ(valueOf("Game1?Play1$", "PLAY_TYPE"), "Pass|0|1");
    // Without a type and without a row there is no type to learn, so the write fails and adds
    // nothing. A write with type 1 or 2 does add a missing tag.
    EXPECT_EQ(setTag("Game1?Play1$,NOT_THERE=1", 0, &r), -1);
    EXPECT_EQ(r.dwPosition, -1);
    EXPECT_EQ(valueOf("Game1?Play1$", "NOT_THERE"), "<0 rows>");

    // The given text is ignored for KICKOFF and the pinned local time is stored instead;
    // SCHED_KICKOFF below keeps the text it was given.
    EXPECT_EQ(setTag("Game1?GameInfo$,KICKOFF=7:00 PM", 1), 0);
    EXPECT_EQ(valueOf("Game1?GameInfo$", "KICKOFF"), "07/03/2012 0:05 AM|0|1");
    EXPECT_EQ(setTag("Game1?GameInfo$,SCHED_KICKOFF=7:00 PM", 1), 0);
    EXPECT_EQ(valueOf("Game1?GameInfo$", "SCHED_KICKOFF"), "7:00 PM|0|1");
    // Unlike QTR, this integer tag keeps its digits in sValue while iValue and the reply's
    // position are 0.
    EXPECT_EQ(setTag("Game1?GameInfo$,GAME_STOP_TIME=55", 2, &r), 0);
    EXPECT_EQ(r.dwPosition, 0);
    EXPECT_EQ(valueOf("Game1?GameInfo$", "GAME_STOP_TIME"), "55|0|2");

    // the first play's start also starts the game
    EXPECT_EQ(setTag("Game1?Play1$,_TIMECODE_START=900", 2), 0);
    // The write named Play1 alone, yet START_TIME in GameInfo has the 900 as well; GameInfo was
    // added first so that there is a table to receive it.
    EXPECT_EQ(valueOf("Game1?GameInfo$", "START_TIME"), "900|900|2");
}

TEST_F(MetaBaseCmd, FindRemoveRenameAndDefaults)
{
    for (const char *t : {"Game1?Play1", "Game1?Play2", "Game1?Play3"})
        ASSERT_EQ(addSports(t), 1);
    ASSERT_EQ(addSports("Game1?GameInfo"), 1);
    setTag("Game1?Play2$,PLAY_TYPE=Second", 1);

    // find by position: sub-name at +76 cut to 8, clip and suffix after it
    Orvex f = tsRecord(ctGetValue, 0, gsMBFileName, "Game1?Play");
    // A zero-based index among the tables that match the search text.
    f.dwPosition = 0;
    f.dwStart = 1;
    f.dwEnd = 0;
    // The result is the one-based place among all tables of the file: GameInfo and Hold take 1 and
    // 2, so Play1 is 3 although it is the first match.
    EXPECT_EQ(qelMetaBaseCmd(&f), 3); // Hold, GameInfo come first in name order
    EXPECT_EQ(f.dwPosition, 3);
    EXPECT_EQ(tsText(f), "Play1");
    // The suffix starts with "$" and is nothing more here, because the table was added without a
    // GUID.
    EXPECT_EQ(std::string(f.szFileName), "Game1$");
    EXPECT_EQ(f.cfFlags, (uint32_t)cfClipID);
    f = tsRecord(ctGetValue, 0, gsMBFileName, "Game1?Play");
    // Three tables match, so index 9 is past the end and answers -1.
    f.dwPosition = 9;
    f.dwStart = 1;
    f.dwEnd = 0;
    EXPECT_EQ(qelMetaBaseCmd(&f), -1);

    // removing play 3 with the first flag copies play 2 into the hold table
    Orvex rm = tsRecord(ctSetValue, 0, gsMBFileRemove, "Game1?Play3");
    rm.dwStart = 1;
    EXPECT_GE(qelMetaBaseCmd(&rm), 0);
    // Once play 3 is gone play 2 is the last one, and "Second", written to it above, now stands in
    // the hold table.
    EXPECT_EQ(valueOf("Game1?Hold$", "PLAY_TYPE"), "Second|0|1");
    std::vector<std::string> tables = sqlTables(path);
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "Game1?Play3$"), 0);

    Orvex ren = tsRecord(ctSetValue, 0, gsMBFileRename, "Other?$Game1?Play2");
    // The new name stands before the "$" and the old one after it. The new sub-name is empty, so
    // Play2 is kept, and the text after "$" stays on as the suffix of the new name.
    EXPECT_EQ(qelMetaBaseCmd(&ren), 1);
    EXPECT_EQ(ren.dwPosition, 1);
    tables = sqlTables(path);
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "Other?Play2$Game1?Play2"), 1);

    // 167: the set named by the edited request text
    Orvex d = tsRecord(ctSetValue, 0, gsMBDefaultTags, "Game1?Play1$");
    d.dwEnd = 1;
    // Success is 0 here and not a row count; the 74 rows are checked in the file.
    EXPECT_EQ(qelMetaBaseCmd(&d), 0);
    EXPECT_EQ(sqlTagRows(path, "Game1?Play1$").size(), 74u);
}

// 168 without an old name renames nothing (an empty search would match the
// first table); 161 with a negative index finds nothing.
TEST_F(MetaBaseCmd, RenameWithoutOldNameAndNegativeIndex)
{
    ASSERT_EQ(addSports("Game1?Play1"), 1);
    const std::vector<std::string> tables = sqlTables(path);
    // The texts vary what is missing: nothing after "$", no "$" at all, no "?" either, and no
    // text.
    for (const char *text : {"Zz?x$", "Zz?x", "Q", ""}) {
        SCOPED_TRACE(text);
        Orvex ren = tsRecord(ctSetValue, 0, gsMBFileRename, text);
        // A value the reply would not give, so the 0 below proves that the library wrote the
        // field.
        ren.dwPosition = 5;
        EXPECT_EQ(qelMetaBaseCmd(&ren), 0);
        EXPECT_EQ(ren.dwPosition, 0);
        EXPECT_EQ(sqlTables(path), tables);
    }
    for (int32_t index : {-1, -7}) {
        Orvex f = tsRecord(ctGetValue, 0, gsMBFileName, "Game1?Play");
        // Both values must end as -1 in the record too: -7 shows that the field is overwritten and
        // not handed back.
        f.dwPosition = index;
        f.dwStart = 1;
        f.dwEnd = 0;
        EXPECT_EQ(qelMetaBaseCmd(&f), -1) << index;
        EXPECT_EQ(f.dwPosition, -1) << index;
    }
}

TEST_F(MetaBaseCmd, NameOpenCloseAndTheDatedFile)
{
    Orvex n = tsRecord(ctGetValue, 0, gsMBName, "");
    // 1 asks for the short name, without folder, date and extension; 0 asks for the full path.
    n.dwStart = 1;
    EXPECT_EQ(qelMetaBaseCmd(&n), 1);
    EXPECT_EQ(tsText(n), "Game1");
    EXPECT_TRUE(n.cfFlags & cfClipID);
    n = tsRecord(ctGetValue, 0, gsMBName, "");
    n.dwStart = 0;
    EXPECT_EQ(qelMetaBaseCmd(&n), 1);
    EXPECT_EQ(tsText(n), path);

    Orvex c = tsRecord(ctSetValue, 0, gsMBClose, "");
    EXPECT_EQ(qelMetaBaseCmd(&c), 0);
    EXPECT_EQ(c.dwPosition, 0);
    // The request carries "x" so that the empty text afterwards shows the reply cleared it. With
    // nothing open the result is 0, not -1.
    n = tsRecord(ctGetValue, 0, gsMBName, "x");
    EXPECT_EQ(qelMetaBaseCmd(&n), 0);
    EXPECT_EQ(n.dwPosition, 0);
    EXPECT_EQ(tsText(n), "");

    // The name goes in with its date and without folder or extension; the record comes back with
    // the short name.
    Orvex o = tsRecord(ctSetValue, 0, gsMBOpen, "", "Game1_20120703");
    EXPECT_EQ(qelMetaBaseCmd(&o), 1);
    EXPECT_EQ(o.dwPosition, 1);
    EXPECT_EQ(std::string(o.szFileName), "Game1");

    // a short name with "_" keeps its end
    ASSERT_EQ(qelMetaBaseCreate((mbMediaDir() + "My_Game.db").c_str()), 1);
    n = tsRecord(ctGetValue, 0, gsMBName, "");
    n.dwStart = 1;
    EXPECT_EQ(qelMetaBaseCmd(&n), 1);
    // "_Game" is not a date, so it is not cut off the way "_20120703" is.
    EXPECT_EQ(tsText(n), "My_Game");
    // and still has its spaces turned to "_"
    ASSERT_EQ(qelMetaBaseCreate((mbMediaDir() + "My_G e.db").c_str()), 1);
    n = tsRecord(ctGetValue, 0, gsMBName, "");
    n.dwStart = 1;
    EXPECT_EQ(qelMetaBaseCmd(&n), 1);
    EXPECT_EQ(tsText(n), "My_G_e");

    // a new game deletes every metabase of the media folder
    Orvex create = tsRecord(ctSetValue, 0, gsMBCreate, "", "Next Game");
    // "My_G e.db" is still the open metabase at this point, so the request has to let go of it
    // before it can delete it.
    EXPECT_EQ(qelMetaBaseCmd(&create), 1);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((mbMediaDir() + "My_Game.db").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((mbMediaDir() + "My_G e.db").c_str()), INVALID_FILE_ATTRIBUTES);
    // Counts the files in the media folder; the one left is the file just created.
    EXPECT_EQ(qelMetaBaseFileCount("", "", "", "", 0, 1), 1);
    char name[260];
    EXPECT_EQ(qelMetaBaseGetName(name), 1);
    // The space of "Next Game" becomes "_" in the file name, and the pinned date is added.
    EXPECT_EQ(std::string(name), mbMediaDir() + "Next_Game_20120703.db");
}

TEST_F(MetaBaseCmd, DumpJoinsRowsAndEnds)
{
    ASSERT_EQ(addSports("Game1?Play1"), 1);
    ASSERT_EQ(addSports("Game1?Play2"), 1);
    setTag("Game1?Play1$,REPLAY_COUNT=2", 2);
    setTag("Game1?Play1$,PLAY_TYPE=Run", 1);
    Orvex d = tsRecord(ctGetValue, 0, gsMBDump, "Game1?Play1$");
    EXPECT_EQ(qelMetaBaseCmd(&d), 1);
    std::string expected;
    // Builds the expected text from the file itself, in tag order, which is the order the dump
    // must follow.
    for (auto &row : sqlRows(path, "select MetaDataTag, sValue, iValue, Type from \"Game1?Play1$\" order by 1")) {
        // Integer rows are written from iValue even when it is 0; string rows with an empty value
        // are left out.
        if (row[3] == "2")
            expected += row[0] + "=" + row[2] + ",";
        else if (!row[1].empty())
            expected += row[0] + "=" + row[1] + ",";
    }
    EXPECT_EQ(tsText(d), expected);
    EXPECT_NE(expected.find("REPLAY_COUNT=2,"), std::string::npos);
    EXPECT_NE(expected.find("PLAY_TYPE=Run,"), std::string::npos);

    // a long table stops at the end of the text area, on a whole entry
    ASSERT_EQ(addSports("Game1?GameInfo"), 1);
    // Each entry, such as "LONG_TAG_NAME_000=123456,", takes 25 characters, so 80 of them need
    // 2000 and cannot fit in the 1039 allowed below.
    for (int i = 0; i < 80; i++) {
        char t[64];
        snprintf(t, sizeof(t), "Game1?GameInfo$,LONG_TAG_NAME_%03d=123456", i);
        setTag(t, 2);
    }
    d = tsRecord(ctGetValue, 0, gsMBDump, "Game1?GameInfo$");
    EXPECT_EQ(qelMetaBaseCmd(&d), 1);
    std::string text = tsText(d);
    EXPECT_LE(text.size(), 1039u);
    // The lower bound shows that the dump went on until the area was nearly full and did not give
    // up early.
    EXPECT_GT(text.size(), 900u);
    // Every entry ends in a comma, so a comma at the end means the last one was not cut in the
    // middle.
    EXPECT_EQ(text.back(), ',');

    Orvex none = tsRecord(ctSetValue, 0, gsMBDump, "Game1?Play7$");
    // A missing table is no error for the dump: the result is 1 and the request text is replaced
    // by an empty one. The set command is answered here like the get command above.
    EXPECT_EQ(qelMetaBaseCmd(&none), 1);
    EXPECT_EQ(tsText(none), "");
}

TEST_F(MetaBaseCmd, CodesAndCommandsNotServed)
{
    for (uint32_t code : {156u, 164u, 173u}) {
        Orvex r = tsRecord(ctSetValue, 0, code, "Game1?Play1$");
        EXPECT_EQ(qelMetaBaseCmd(&r), -1) << code;
    }
    Orvex play = tsRecord(ctPlay, 0, gsMBTag, "Game1?Play1$,QTR");
    // gsMBTag is served for a get, so the -1 comes from the command and not from the code.
    EXPECT_EQ(qelMetaBaseCmd(&play), -1);
    EXPECT_EQ(qelMetaBaseCmd(nullptr), -1);

    // replay marks and the record check: nothing is running yet
    Orvex mark = tsRecord(ctSetValue, 0, gsMBReplayMark, "Game1?Play9$,REPLAY");
    mark.dwPosition = 100;
    mark.dwEnd = 0;
    // The position sent as 100 comes back as -1, so the failure can be read from the record as
    // well.
    EXPECT_EQ(qelMetaBaseCmd(&mark), -1);
    EXPECT_EQ(mark.dwPosition, -1);
    mark = tsRecord(ctSetValue, 0, gsMBReplayMark, "");
    mark.dwEnd = 1;
    // With dwEnd 1 and no table the request is accepted as a call with nothing to do.
    EXPECT_EQ(qelMetaBaseCmd(&mark), 0);
    EXPECT_EQ(mark.dwPosition, 0);
    Orvex get = tsRecord(ctGetValue, 0, gsMBReplayMark, "Game1?Play9$,REPLAY1");
    EXPECT_EQ(qelMetaBaseCmd(&get), -1);
    // The type field is filled in even though the read itself answers -1.
    EXPECT_EQ(get.lSpeed, 1);
    Orvex check = tsRecord(ctSetValue, 0, gsMBCheckRecord, "");
    EXPECT_EQ(qelMetaBaseCmd(&check), 0);
    EXPECT_EQ(check.dwPosition, 0);

    // a game name whose dated path would not fit 260 bytes is refused
    Orvex longGame = tsRecord(ctSetValue, 0, gsMBCreate, "", std::string(250, 'g'));
    // 250 letters and "_20120703.db" already make 262 characters before the folder is added.
    EXPECT_EQ(qelMetaBaseCmd(&longGame), 0);
    EXPECT_EQ(longGame.dwPosition, 0);

    // a request text longer than its parts' buffers is refused
    Orvex big = tsRecord(ctSetValue, 0, gsMBSetTag, "Game1?Play1$,QTR=" + std::string(400, '9'));
    big.lSpeed = 2;
    // The text is 417 characters long; it is turned down with -1 and not shortened to fit.
    EXPECT_EQ(qelMetaBaseCmd(&big), -1);
}

// The debug log file is one fixed file for the whole machine, and every
// process's create request deletes it: a run that another test process
// disturbed is tried again.
TEST_F(MetaBaseCmd, DebugLogFileLines)
{
    uint32_t on = 1, off = 0;
    // The reverse of mbEnableTrace: lines go to the fixed file and not to the family log, which
    // the qeliFsql count checks at the end of the first half.
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_dbmsg", &off, KO_CFG_WRITE);
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_log", &on, KO_CFG_WRITE);
    // An afternoon hour, to show that the log writes 13:05:09 as "1:05:09"; the date stays that of
    // the open game file.
    mbPinTime("2012-07-03 13:05:09");
    std::string log, addLines, setLines;
    for (int attempt = 1; attempt <= 10; attempt++) {
        DeleteFileA(kDebugLog);
        // A new table for each attempt, because adding the same one again answers 0 and would end
        // the test.
        std::string table = "Game1?Play" + std::to_string(attempt);
        ASSERT_EQ(addSports(table), 1);
        setTag(table + "$,QTR=2", 2);
        log = readDebugLog();
        // Each request leaves two lines, a heading and then the request text, both with the time
        // and a tab in front.
        addLines = "1:05:09\tProcessing Database Request: Add Default Fields (command to follow)\n1:05:09\t" +
                   table + "\n";
        setLines = "1:05:09\tProcessing Database Request: Set Value (command to follow)\n1:05:09\t" + table +
                   "$,QTR=2\n";
        // Both pairs have to be found in one reading of the log; otherwise the next attempt
        // deletes the file and starts over.
        if (log.find(addLines) != std::string::npos && log.find(setLines) != std::string::npos)
            break;
    }
    EXPECT_NE(log.find(addLines), std::string::npos) << log;
    EXPECT_NE(log.find(setLines), std::string::npos) << log;
    EXPECT_EQ(tsLogCount("qeliFsql"), 0);

    // a new game starts a new debug log
    const std::string created = "1:05:09\tProcessing Database Request: Create (command to follow)\n1:05:09\tGame2\n";
    for (int attempt = 1; attempt <= 10; attempt++) {
        // Old content is put there first, so the log can only start with the create lines if the
        // file was begun anew.
        tsWriteFile(kDebugLog, "old line\n");
        Orvex create = tsRecord(ctSetValue, 0, gsMBCreate, "", "Game2");
        EXPECT_EQ(qelMetaBaseCmd(&create), 1);
        log = readDebugLog();
        if (log.rfind(created, 0) == 0)
            break;
    }
    EXPECT_EQ(log.rfind(created, 0), 0u) << log;
    // Switched off before the file is deleted, so that closing the metabase in TearDown does not
    // write to it again.
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_log", &off, KO_CFG_WRITE);
    DeleteFileA(kDebugLog);
}

TEST_F(MetaBaseCmd, RecordsThroughQelCmd)
{
    Orvex add = tsRecord(ctSetValue, 0, gsMBFileAdd, "Game1?Play1");
    add.dwPosition = 0;
    add.dwEnd = 1;
    // The general entry point must give the same results as qelMetaBaseCmd: 1 for the add, 0 for
    // the write. It needs the library started by the environment.
    EXPECT_EQ(qelCmd(-1, &add), 1);
    Orvex set = tsRecord(ctSetValue, 0, gsMBSetTag, "Game1:Play1$,PLAY_TYPE=Run");
    set.lSpeed = 1;
    set.dwStart = 0;
    EXPECT_EQ(qelCmd(-1, &set), 0);
    EXPECT_EQ(valueOf("Game1?Play1$", "PLAY_TYPE"), "Run|0|1");
    // Play1 is the last play, so cfTagDirect makes sure the value comes from its own row and not
    // from the hold table.
    Orvex get = tsRecord(ctGetValue, cfTagDirect, gsMBTag, "Game1?Play1$,PLAY_TYPE");
    get.dwEnd = 0;
    EXPECT_EQ(qelCmd(-1, &get), 1);
    EXPECT_EQ(mbSecondText(get), "Run");
    Orvex name = tsRecord(ctGetValue, 0, gsMBName, "");
    name.dwStart = 1;
    EXPECT_EQ(qelCmd(-1, &name), 1);
    EXPECT_EQ(tsText(name), "Game1");
    Orvex count = tsRecord(ctGetValue, 0, gsMBFileCount, "Game1?Play");
    count.dwStart = 1;
    count.dwEnd = 0;
    EXPECT_EQ(qelCmd(-1, &count), 1);
}

TEST_F(MetaBaseCmd, EngineErrorsEndTheRequest)
{
    ASSERT_EQ(addSports("Game1?Play1"), 1);
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    // The trigger aborts inserts into this one table but leaves updates alone, which gives an
    // engine error that can be brought about at will.
    ASSERT_EQ(sqlite3_exec(db, "create trigger refuse before insert on \"Game1?Play1$\" "
                               "begin select raise(abort, 'refused'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The second connection is closed before the library writes, so a failure below comes from the
    // trigger and not from a lock.
    sqlite3_close(db);
    // through the router: its guard answers -1 with "CmdExp"
    tsClearLog();
    Orvex r = tsRecord(ctSetValue, 0, gsMBSetTag, "Game1?Play1$,NEW_TAG=1");
    r.lSpeed = 2;
    r.dwStart = 0;
    // NEW_TAG has no row yet, so the write needs an insert and meets the trigger.
    EXPECT_EQ(qelCmd(-1, &r), -1);
    EXPECT_EQ(tsLogCount("CmdExp"), 1) << tsLogText();
    // called directly: the export answers -1 itself
    r = tsRecord(ctSetValue, 0, gsMBSetTag, "Game1?Play1$,NEW_TAG=1");
    r.lSpeed = 2;
    r.dwStart = 0;
    EXPECT_EQ(qelMetaBaseCmd(&r), -1);
    // Still 1, the line from the routed call: the direct call reports the failure by its result
    // alone.
    EXPECT_EQ(tsLogCount("CmdExp"), 1);
    // and the connection goes on
    EXPECT_EQ(setTag("Game1?Play1$,QTR=3", 2), 0);
    EXPECT_EQ(valueOf("Game1?Play1$", "QTR"), "3|3|2");
}

TEST_F(MetaBaseCmd, TwoTextFormEscapesClipPaths)
{
    // the clip travels in szFileName; ":" and "\" are stored escaped
    Orvex add = tsRecord(ctSetValue, 0, gsMBFileAdd, "Cam", "C:\\clips\\ab.mov");
    add.dwPosition = 0;
    add.dwEnd = 0;
    ASSERT_EQ(qelMetaBaseCmd(&add), 1);
    std::string table = tsText(add);
    // ":" is stored as %3A and "\" as %5C, while the dot stays as it is.
    EXPECT_EQ(table.rfind("C%3A%5Cclips%5Cab.mov?Cam$", 0), 0u) << table;
    EXPECT_EQ(sqlTables(path), std::vector<std::string>{table});
    // Taken from the reply because the GUID differs on every run; the checks below are built from
    // it.
    std::string guid = table.substr(table.find('$') + 1);
    EXPECT_EQ(guid.size(), 36u);

    // the find answers the clip turned back, with its suffix
    Orvex f = tsRecord(ctGetValue, 0, gsMBFileName, "Cam", "C:\\clips\\ab.mov");
    f.dwPosition = 0;
    f.dwStart = 1;
    f.dwEnd = 0;
    EXPECT_EQ(qelMetaBaseCmd(&f), 1);
    EXPECT_EQ(tsText(f), "Cam");
    // The escapes are undone for the reader, and the "$" with the GUID follows the clip, so the
    // caller can tell clips with the same path apart.
    EXPECT_EQ(std::string(f.szFileName), "C:\\clips\\ab.mov$" + guid);

    // the escaped name addresses the table in the question-mark form; with
    // an empty request text, a "$" in the second text names the table
    Orvex w = tsRecord(ctSetValue, 0, gsMBSetTag, table + ",Title=Hello");
    w.lSpeed = 1;
    w.dwStart = 0;
    EXPECT_EQ(qelMetaBaseCmd(&w), 0);
    // The written row is the whole content of the table, so an add of this kind puts no default
    // rows in it.
    EXPECT_EQ(sqlTagRows(path, table), (Rows{{"Title", "Hello", "0", "1"}}));
    Orvex r = tsRecord(ctGetValue, 0, gsMBTag, "", "C:\\clips\\ab.mov$" + table);
    // No tag is named, so the row is chosen by index 0, the one written above.
    r.dwPosition = 0;
    r.dwEnd = 0;
    EXPECT_EQ(qelMetaBaseCmd(&r), 1);
    EXPECT_EQ(tsText(r), "Title");
    EXPECT_EQ(mbSecondText(r), "Hello");

    // the report flag of a tag read goes to the report
    Orvex rep = tsRecord(ctGetValue, cfClipAll, gsMBTag, "Game1?Play1$,QTR");
    rep.dwPosition = 1;
    // Game1?Play1$ does not exist in this test, so the 1 cannot come from an ordinary read of the
    // tag.
    EXPECT_EQ(qelMetaBaseCmd(&rep), 1);
    EXPECT_EQ(rep.dwPosition, 1);
}

TEST_F(MetaBaseCmd, NewGameDeletesOnlyTheMediaFolderFiles)
{
    // a journal left beside a metabase goes with it
    std::string other = mbMediaDir() + "Other_20120101.db";
    tsWriteFile(other, "");
    // The journal is a plain empty file; it is recognised by the metabase's name with "-journal"
    // added.
    tsWriteFile(other + "-journal", "");
    Orvex create = tsRecord(ctSetValue, 0, gsMBCreate, "", "Game2");
    ASSERT_EQ(qelMetaBaseCmd(&create), 1);
    EXPECT_EQ(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((other + "-journal").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // no media folder configured: the working folder's files stay
    mbSetDir(1, "");
    // The process id keeps test processes that run at the same time from using, or deleting, each
    // other's file.
    std::string stray = tsBinDir() + "mbstray_" + std::to_string(GetCurrentProcessId()) + ".db";
    tsWriteFile(stray, "x");
    create = tsRecord(ctSetValue, 0, gsMBCreate, "", "Game3");
    // The result is not checked, since the point is what happens to the stray file and not where
    // Game3 ends up.
    qelMetaBaseCmd(&create);
    // Closes Game3 first, so that the file can be deleted below if it was created in the working
    // folder.
    qelMetaBaseClose();
    EXPECT_NE(GetFileAttributesA(stray.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(stray.c_str());
    DeleteFileA("Game3_20120703.db");
}
