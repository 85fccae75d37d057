// The picture-icon database: table, rows and blobs read back with SQLite.
#include "recorderenv.h"
#include "qelmeta.h"
#include "testsupport.h"
#include <gtest/gtest.h>

static std::string bytesWithZeros(char seed, size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = (i % 3 == 0) ? '\0' : (char)(seed + i);
    return s;
}

static std::string hexOf(const std::string &b)
{
    static const char *d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : b) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

TEST(PiconDatabase, TableRowsAndBlobs)
{
    std::string dir = tsConfigDir() + "picondb\\";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string db = dir + "picons.db";
    DeleteFileA(db.c_str());
    std::string p1 = dir + "00000010.picon.jpg", p2 = dir + "00000020.picon.jpg";
    std::string b1 = bytesWithZeros('a', 300), b2 = bytesWithZeros('k', 120);
    tsWriteFile(p1, b1);
    tsWriteFile(p2, b2);

    // the default database beside the icon, a table that does not exist yet
    EXPECT_EQ(qelMetaBaseSavePicon(nullptr, "Game\"1", p1.c_str()), 1);
    auto schema = sqlRows(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name='Game\"1'");
    ASSERT_EQ(schema.size(), 1u);
    EXPECT_NE(schema[0][0].find("PiconTag char(512)"), std::string::npos) << schema[0][0];
    EXPECT_NE(schema[0][0].find("PiconData char(300)"), std::string::npos) << schema[0][0];
    // a second icon in the same table gets a row of its own
    EXPECT_EQ(qelMetaBaseSavePicon("", "Game\"1", p2.c_str()), 1);
    // the first again, with new bytes, replaces its row
    std::string b1b = bytesWithZeros('z', 64);
    tsWriteFile(p1, b1b);
    EXPECT_EQ(qelMetaBaseSavePicon(db.c_str(), "Game\"1", p1.c_str()), 1);
    auto rows = sqlRows(db, "SELECT PiconTag, typeof(PiconData), hex(PiconData) FROM \"Game\"\"1\" ORDER BY rowid");
    std::vector<std::vector<std::string>> want = {{p1, "blob", hexOf(b1b)}, {p2, "blob", hexOf(b2)}};
    EXPECT_EQ(rows, want);

    // nothing to store
    EXPECT_EQ(qelMetaBaseSavePicon(db.c_str(), "Game\"1", (dir + "missing.jpg").c_str()), 0);
    EXPECT_EQ(qelMetaBaseSavePicon((dir + "no\\such\\x.db").c_str(), "T", p2.c_str()), 0);
    // an explicit database elsewhere
    std::string other = tsConfigDir() + "other_picons.db";
    DeleteFileA(other.c_str());
    EXPECT_EQ(qelMetaBaseSavePicon(other.c_str(), "Plays", p2.c_str()), 1);
    EXPECT_EQ(sqlRows(other, "SELECT count(*) FROM Plays")[0][0], "1");
}
