// Metabase files through the exports: default file, dated game files,
// open by name and by containment, create, close, media folder, repair,
// and a second process reading while the library writes.
#include "mbtest.h"
#include <windows.h>
#include <string.h>
#include "koutil.h"

// Tests the life of metabase files through the exported functions, without records: how a file is
// found, created, replaced, repaired and closed. Most tests prepare closed files with makeGame,
// open them through the library and, after closing, compare the tables on disk. The name buffers
// are both input and output, so a test that calls again must refill them or go on with the full
// name. One test runs a second process to read while this one writes.
typedef MetaBaseTest MetaBaseFiles;


static bool exists(const std::string &p)
{
    return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes a game file in the media folder with the given play tables.
static std::string makeGame(const char *game, const char *date, std::initializer_list<int> plays)
{
    std::string path = mbMediaDir() + game + "_" + date + ".db";
    EXPECT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    for (int n : plays) {
        char name[260], sub[16];
        // qelMetaBaseFileAdd replaces the game name in this buffer with the full table name, which
        // the two calls after it then use.
        strcpy(name, game);
        snprintf(sub, sizeof(sub), "Play%d", n);
        EXPECT_EQ(qelMetaBaseFileAdd(name, sub, 0, 1), 1);
        EXPECT_EQ(qelMetaBaseZEMTags(name), 0);
        char type[16];
        // A text of its own for each play ("Run4" for play 4), so that a copied table shows where
        // it came from.
        snprintf(type, sizeof(type), "Run%d", n);
        EXPECT_EQ(qelMetaBaseSetTag(name, "PLAY_TYPE", type, 0, 1), 0);
    }
    // Leaves nothing open, so a test begins with its own open call and that call's repair and
    // search can be seen.
    qelMetaBaseClose();
    return path;
}

static const bool g_library = (mbLibraryEnvironment(), true);

TEST_F(MetaBaseFiles, DefaultFileIsCreatedWhenMissing)
{
    char path[260] = "";
    // An empty buffer asks for the default file, and its full path is written back.
    EXPECT_EQ(qelMetaBaseOpen(path), 1);
    std::string expected = tsConfigDir() + "metabase.db";
    EXPECT_STREQ(path, expected.c_str());
    EXPECT_TRUE(exists(expected));
    char name[260] = "";
    EXPECT_EQ(qelMetaBaseGetName(name), 1);
    EXPECT_STREQ(name, expected.c_str());
    // a second open of the empty buffer opens the same file
    qelMetaBaseClose();
    // The first open left the path in the buffer; without clearing it this would be an open by
    // name.
    path[0] = 0;
    EXPECT_EQ(qelMetaBaseOpen(path), 1);
    EXPECT_STREQ(path, expected.c_str());
}

TEST_F(MetaBaseFiles, OpenRefusesShortTextsAndNull)
{
    EXPECT_EQ(qelMetaBaseOpen(nullptr), -1);
    char ten[260] = "0123456789";
    // Ten characters are refused with 0, like a name that is not found; a null pointer gives -1.
    EXPECT_EQ(qelMetaBaseOpen(ten), 0);
    char missing[260] = "NoSuchGameAtAll";
    EXPECT_EQ(qelMetaBaseOpen(missing), 0);
    char none[260];
    EXPECT_EQ(qelMetaBaseGetName(none), 0);
}

TEST_F(MetaBaseFiles, OpenByDatedNameAndByContainment)
{
    std::string a = makeGame("Game1", "20120703", {1});
    std::string b = makeGame("Championship", "20120704", {1});
    char byName[260] = "Game1_20120703";
    EXPECT_EQ(qelMetaBaseOpen(byName), 1);
    EXPECT_STREQ(byName, a.c_str());

    mbEnableTrace();
    tsClearLog();
    // "Championship.db" is not there; the walk finds the dated file
    char contained[260] = "Championship";
    // The buffer goes in as part of a name and comes back as the full path of the dated file.
    EXPECT_EQ(qelMetaBaseOpen(contained), 1);
    EXPECT_STREQ(contained, b.c_str());
    // Game1 was still open, so opening the second file closes it, once, which the two trace lines
    // show.
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Closing Internal Threads\n"), 1) << tsLogText();
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Closing Database\n"), 1);
    char name[260];
    EXPECT_EQ(qelMetaBaseGetName(name), 1);
    EXPECT_STREQ(name, b.c_str());

    // a failed open keeps the open file
    char missing[260] = "NothingLikeThis";
    EXPECT_EQ(qelMetaBaseOpen(missing), 0);
    // The name is looked up before the open file is given up, so a failed open costs the caller
    // nothing.
    EXPECT_EQ(qelMetaBaseGetName(name), 1);
    EXPECT_STREQ(name, b.c_str());
}

TEST_F(MetaBaseFiles, CloseWithNothingOpen)
{
    mbEnableTrace();
    tsClearLog();
    // Closing with nothing open answers 0 and leaves a trace line; the fixture relies on this when
    // it closes before and after every test.
    EXPECT_EQ(qelMetaBaseClose(), 0);
    EXPECT_EQ(tsLogCount("STATUS(qeliFsql): Database was not open\n"), 1) << tsLogText();
}

TEST_F(MetaBaseFiles, CreateReplacesAnExistingFile)
{
    std::string path = makeGame("Replace", "20120703", {1, 2});
    EXPECT_EQ(sqlTables(path).size(), 2u);
    EXPECT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    char name[260] = "Replace";
    EXPECT_EQ(qelMetaBaseFileAdd(name, "GameInfo", 0, 1), 1);
    qelMetaBaseClose();
    // The two play tables are gone, so create starts from an empty file. Added through the export,
    // GameInfo comes without the Hold table that the record request makes.
    EXPECT_EQ(sqlTables(path), std::vector<std::string>{"Replace?GameInfo$"});
    // Missing folders are not created on the way; the create answers 0.
    EXPECT_EQ(qelMetaBaseCreate((tsConfigDir() + "no\\such\\dir\\x.db").c_str()), 0);
}

TEST_F(MetaBaseFiles, MediaFolderAndFileMode)
{
    makeGame("Alpha", "20120701", {});
    makeGame("Bravo", "20120702", {});
    EXPECT_EQ(qelMetaBaseFileCount("", "", "", "", 0, 1), 2);
    char name[260] = "";
    char sub[260] = "", suffix[260] = "";
    // Index 1 is the second file and the result is its one-based place, 2.
    EXPECT_EQ(qelMetaBaseFileName(1, name, sub, suffix, "", 0, 1), 2);
    EXPECT_TRUE(strstr(name, ".db")) << name;

    // key 1 missing, key 0 present: the folder of key 0
    tsResetStore();
    std::string other = tsConfigDir() + "media0\\";
    CreateDirectoryA(other.c_str(), nullptr);
    mbSetDir(0, other);
    EXPECT_EQ(qelMetaBaseFileCount("", "", "", "", 0, 1), 0);
    // makeGame closed the file, so the copy is complete; FALSE lets it replace one left by an
    // earlier run.
    CopyFileA((mbMediaDir() + "Alpha_20120701.db").c_str(), (other + "Alpha_20120701.db").c_str(), FALSE);
    EXPECT_EQ(qelMetaBaseFileCount("", "", "", "", 0, 1), 1);
    // The fixture empties the media folder alone, so the copy in media0 is removed here.
    DeleteFileA((other + "Alpha_20120701.db").c_str());

    // not configured: nothing is found, not even in the working folder
    mbSetDir(1, "");
    std::string stray = tsBinDir() + "mbstray_" + std::to_string(GetCurrentProcessId()) + ".db";
    tsWriteFile(stray, "");
    // A .db file does lie in the program's folder, so 0 shows that an empty setting is not taken
    // as the current folder.
    EXPECT_EQ(qelMetaBaseFileCount("", "", "", "", 0, 1), 0);
    char shortName[260] = "";
    EXPECT_EQ(qelMetaBaseFileName(0, shortName, sub, suffix, "", 0, 1), 0);
    DeleteFileA(stray.c_str());
}

TEST_F(MetaBaseFiles, OpenRepairsASinglePlayGap)
{
    std::string path = makeGame("Gap", "20120703", {1, 2, 4, 5});
    char open[260];
    strcpy(open, path.c_str());
    // The repair is part of opening: play 3 is missing between 2 and 4 and is made before the call
    // returns.
    EXPECT_EQ(qelMetaBaseOpen(open), 1);
    qelMetaBaseClose();
    std::vector<std::string> expected = {"Gap?Play1$", "Gap?Play2$", "Gap?Play3$", "Gap?Play4$", "Gap?Play5$"};
    EXPECT_EQ(sqlTables(path), expected);
    // play 3 is a copy of play 4, which stays
    Rows p3 = sqlTagRows(path, "Gap?Play3$");
    Rows p4 = sqlTagRows(path, "Gap?Play4$");
    EXPECT_EQ(p3, p4);
    ASSERT_EQ(p3.size(), 37u);
    // The text "Run4" proves that the rows come from play 4 and not from play 2 or from the
    // default set.
    EXPECT_EQ(p3[0], (std::vector<std::string>{"PLAY_TYPE", "Run4", "0", "1"}));

    // two missing numbers end the walk: nothing is made
    std::string stop = makeGame("Stop", "20120703", {1, 2, 5});
    strcpy(open, stop.c_str());
    EXPECT_EQ(qelMetaBaseOpen(open), 1);
    qelMetaBaseClose();
    // Plays 3 and 4 are both missing, so play 5 is not reached and the file stays as it was.
    EXPECT_EQ(sqlTables(stop), (std::vector<std::string>{"Stop?Play1$", "Stop?Play2$", "Stop?Play5$"}));
}

TEST_F(MetaBaseFiles, AnotherProcessSeesOnlyWholeTransactions)
{
    std::string path = mbMediaDir() + "Whole_20120703.db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    for (int i = 0; i < 4; i++) {
        char name[260] = "Whole";
        char sub[16];
        snprintf(sub, sizeof(sub), "Play%d", i + 1);
        ASSERT_EQ(qelMetaBaseFileAdd(name, sub, 0, 1), 1);
    }
    struct Ctx {
        std::string cmd;
        std::string out;
        int rc;
    } ctx{"\"" + tsBinDir() + "mbdump.exe\" --whole \"" + path + "\" 37 6000", "", 0};
    // Runs the reader from a thread because tsRunChild waits for the child, while this thread has
    // to keep writing. The thread uses ctx on this stack, so it must end before the test does.
    HANDLE reader = CreateThread(
        nullptr, 0,
        [](void *p) -> DWORD {
            Ctx *c = (Ctx *)p;
            c->rc = tsRunChild(c->cmd, 60000, &c->out);
            return 0;
        },
        &ctx, 0, nullptr);
    // each fill is one transaction of 37 rows
    DWORD start = GetTickCount();
    int fills = 0;
    // The unsigned difference stays right even if the tick counter wraps during the five seconds.
    while (GetTickCount() - start < 5000) {
        char table[32];
        // Goes round the four tables: fills 0 to 3 take Play1 to Play4, and fill 4 is Play1 again.
        snprintf(table, sizeof(table), "Whole?Play%d$", fills % 4 + 1);
        ASSERT_EQ(qelMetaBaseZEMTags(table), 0);
        fills++;
    }
    // Longer than the 60 seconds given to the child, so the thread has finished with ctx before it
    // is read below.
    WaitForSingleObject(reader, 70000);
    CloseHandle(reader);
    EXPECT_EQ(ctx.rc, 0) << ctx.out;
    EXPECT_EQ(ctx.out.find("torn"), std::string::npos) << ctx.out;
    // A reader that read nothing would also report nothing torn, so at least one read is required.
    EXPECT_EQ(ctx.out.find("reads 0 "), std::string::npos) << ctx.out;
    // More than four fills means that a table already full was filled again, the case in which a
    // reader could see part of the rows.
    EXPECT_GT(fills, 4);
    qelMetaBaseClose();

    // the dump of the file from a second process
    std::string dump;
    ASSERT_EQ(tsRunChild("\"" + tsBinDir() + "mbdump.exe\" \"" + path + "\"", 30000, &dump), 0);
    EXPECT_NE(dump.find("CREATE TABLE \"Whole?Play1$\" (MetaDataTag char(512), sValue char(512), iValue integer, "
                        "Type integer)"),
              std::string::npos)
        << dump.substr(0, 400);
    EXPECT_NE(dump.find("Whole?Play1$|ROFFICIAL_RESULT|Logged|0|1"), std::string::npos);
}

TEST_F(MetaBaseFiles, AddOpensTheNamedFileWhenNoneIsOpen)
{
    std::string path = mbMediaDir() + "Direct.db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    qelMetaBaseClose();
    char name[260] = "Direct";
    // With nothing open, the add opens Direct.db in the media folder by the clip name before it
    // makes the table.
    EXPECT_EQ(qelMetaBaseFileAdd(name, "Play1", 0, 1), 1);
    EXPECT_STREQ(name, "Direct?Play1$");
    qelMetaBaseClose();
    EXPECT_EQ(sqlTables(path), std::vector<std::string>{"Direct?Play1$"});
    char missing[260] = "Dire";
    EXPECT_EQ(qelMetaBaseFileAdd(missing, "Play1", 0, 1), -1); // no search by containment here
    char empty[260] = "";
    EXPECT_EQ(qelMetaBaseFileAdd(empty, "Play1", 0, 1), -1);
}

TEST_F(MetaBaseFiles, PathsInTheAnsiCodePage)
{
    // "Café" in the ANSI code page: the file must carry that name on disk
    char ansi[8];
    wchar_t wide[] = L"Caf\u00e9";
    // The length -1 converts the ending zero too, so ansi can be used as a C string.
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof(ansi), nullptr, nullptr), 0);
    std::string path = mbMediaDir() + ansi + "_20120703.db";
    ASSERT_EQ(qelMetaBaseCreate(path.c_str()), 1);
    char name[260];
    strcpy(name, ansi);
    EXPECT_EQ(qelMetaBaseFileAdd(name, "Play1", 0, 1), 1);
    qelMetaBaseClose();
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    char open[260];
    strcpy(open, path.c_str());
    EXPECT_EQ(qelMetaBaseOpen(open), 1);
    char table[260];
    snprintf(table, sizeof(table), "%s?Play1$", ansi);
    // -1 because the new table has no such tag; after the write X is at index 0, the first row of
    // a table that was empty.
    EXPECT_EQ(qelMetaBaseTagIndex(table, "X"), -1);
    EXPECT_EQ(qelMetaBaseSetTag(table, "X", "1", 1, 2), 0);
    EXPECT_EQ(qelMetaBaseTagIndex(table, "X"), 0);
}
