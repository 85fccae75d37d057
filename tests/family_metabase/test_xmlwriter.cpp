// The configuration store's XML writer, read back with an XML parser.
#include "koutil.h"
#include "xmlcheck.h"
#include "testsupport.h"
#include <gtest/gtest.h>

// Fills a store through the koCFG calls, closes it, then loads the written file with xmlLoad and
// queries it by XPath. Closing with 1 writes the file and closing with 0 discards the store, so a
// read-back has to follow the close. Files go to the test configuration folder, with a separate
// name per test so that results do not mix.
static std::string outPath(const char *name)
{
    return tsConfigDir() + name;
}

TEST(XmlWriter, KeysValuesAndRenamedSiblings)
{
    std::string path = outPath("writer1.xml");
    KOCFGSTORE s = koCFGOpen(path.c_str(), 0);
    ASSERT_TRUE(s);
    // A null name together with a null value creates the bare key. A null name with a value is
    // refused, as the last test shows.
    EXPECT_EQ(koCFGAddKeyString(s, "report\\GameInfo", nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(koCFGAddKeyString(s, "report\\GameInfo", "HOME", "Lions & <Tigers> \"x\"", 1, 0), 0);
    EXPECT_EQ(koCFGAddKeyDword(s, "report\\GameInfo", "QTR", 4, 1, 0), 0);
    for (int i = 1; i <= 3; i++) {
        std::string key = "report\\Play" + std::to_string(i);
        koCFGAddKeyString(s, key.c_str(), nullptr, nullptr, 0, 0);
        koCFGAddKeyDword(s, key.c_str(), "PLAY_NUMBER", (uint32_t)i, 1, 0);
        // Each key is filled under its own numbered name and only then renamed, so the three end
        // as siblings all called Play with their values still apart. Play[3] is later found to
        // hold 3.
        EXPECT_EQ(koCFGRenameKey(s, "report", ("Play" + std::to_string(i)).c_str(), "Play"), 0);
    }
    EXPECT_EQ(koCFGAddKeyString(s, "My_Game", "_REVIEW_TIME", "00:01:30:00", 1, 0), 0);
    EXPECT_EQ(koCFGAddKeyDword(s, "report\\GameInfo", "QTR", 0xFFFFFFFFu, 1, 0), 0); // replaces
    EXPECT_EQ(koCFGRenameKey(s, "report", "Play9", "Play"), -1);
    EXPECT_EQ(koCFGClose(s, 1), 0);

    std::string err;
    XmlDoc *d = xmlLoad(path, &err);
    // On failure the message carries the parser's reason and the raw file text.
    ASSERT_TRUE(d) << err << "\n" << tsReadFile(path);
    EXPECT_EQ(xmlCount(d, "/*"), 1);
    EXPECT_EQ(xmlChildNames(d, "/koCFG"), "report,My_Game");
    EXPECT_EQ(xmlChildNames(d, "/koCFG/report"), "GameInfo,Play,Play,Play");
    // The parser undoes the escaping, so comparing with the raw text shows that the ampersand,
    // brackets and quotes survived the trip.
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/HOME"), "Lions & <Tigers> \"x\"");
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/HOME/@type"), "string");
    EXPECT_EQ(xmlCount(d, "/koCFG/report/GameInfo/QTR"), 1);
    // The largest value must be written unsigned; a signed form would read -1.
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/QTR"), "4294967295");
    EXPECT_EQ(xmlText(d, "/koCFG/report/GameInfo/QTR/@type"), "dword");
    EXPECT_EQ(xmlText(d, "/koCFG/report/Play[3]/PLAY_NUMBER"), "3");
    EXPECT_EQ(xmlText(d, "/koCFG/My_Game/_REVIEW_TIME"), "00:01:30:00");
    xmlFree(d);
}

TEST(XmlWriter, NamesAndTextsAnyParserAccepts)
{
    std::string path = outPath("writer2.xml");
    KOCFGSTORE s = koCFGOpen(path.c_str(), 0);
    ASSERT_TRUE(s);
    // names an element cannot hold as they are
    koCFGAddKeyString(s, "2026 Final", "a:b", "tab\there\x01!", 1, 0);
    koCFGAddKeyString(s, "2026 Final", "_x0041_", "\xe9t\xe9", 1, 0); // looks like an escape
    koCFGAddKeyString(s, "2026 Final", "PLAY<1>", "", 1, 0);
    EXPECT_EQ(koCFGClose(s, 1), 0);
    std::string err;
    XmlDoc *d = xmlLoad(path, &err);
    ASSERT_TRUE(d) << err << "\n" << tsReadFile(path);
    // An XML name cannot start with a digit or hold a space, so the leading 2 becomes _x0032_ and
    // the space _x0020_, while 026 stays as it is.
    EXPECT_EQ(xmlChildNames(d, "/koCFG"), "_x0032_026_x0020_Final");
    // The underscore that opens a lookalike escape is itself escaped. Left alone, _x0041_ would be
    // decoded as the letter A.
    EXPECT_EQ(xmlChildNames(d, "/koCFG/*"), "a_x003A_b,_x005F_x0041_,PLAY_x003C_1_x003E_");
    // XML 1.0 allows a tab but not the character 01, which is replaced by a space.
    EXPECT_EQ(xmlText(d, "/koCFG/*/a_x003A_b"), "tab\there !");
    EXPECT_EQ(xmlText(d, "/koCFG/*/_x005F_x0041_"), "\xc3\xa9t\xc3\xa9"); // UTF-8
    xmlFree(d);
}

TEST(XmlWriter, BadArgumentsAndDiscardedStore)
{
    EXPECT_EQ(koCFGOpen(nullptr, 0), nullptr);
    EXPECT_EQ(koCFGOpen("", 0), nullptr);
    EXPECT_EQ(koCFGAddKeyString(nullptr, "a", "b", "c", 1, 0), -1);
    EXPECT_EQ(koCFGClose(nullptr, 1), -1);
    std::string path = outPath("writer3.xml");
    // A file left by an earlier run would make the check after the discarding close fail.
    DeleteFileA(path.c_str());
    KOCFGSTORE s = koCFGOpen(path.c_str(), 0);
    EXPECT_EQ(koCFGAddKeyString(s, "", "b", "c", 1, 0), -1);
    EXPECT_EQ(koCFGAddKeyString(s, "k", nullptr, "c", 1, 0), -1);
    EXPECT_EQ(koCFGClose(s, 0), 0);
    EXPECT_FALSE(koOSFileExists(path.c_str())); // close without write leaves no file
    // an empty store is still a document
    s = koCFGOpen(path.c_str(), 0);
    EXPECT_EQ(koCFGClose(s, 1), 0);
    std::string err;
    XmlDoc *d = xmlLoad(path, &err);
    ASSERT_TRUE(d) << err;
    EXPECT_EQ(xmlCount(d, "/koCFG"), 1);
    xmlFree(d);
    // an unwritable file
    s = koCFGOpen((tsConfigDir() + "no\\such\\dir\\x.xml").c_str(), 0);
    // koCFGClose returns -1 for a file it cannot write, the same result as for a null store.
    EXPECT_EQ(koCFGClose(s, 1), -1);
}
