// The main job: qelhost.exe runs a session through the channel interface.
#include "apitest.h"

TEST(Session, MainJobDrivesThePlayerAndTheRecorder)
{
    std::string out;
    int rc = tsRunChild("\"" + tsBinDir() + "qelhost.exe\"", 60000, &out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(tsCount(out, "All channels opened, READY"), 1) << out;
    EXPECT_NE(out.find("channel table: 8 rows (4 internal, 2 external, 1 network, 1 sync)"), std::string::npos) << out;
    EXPECT_NE(out.find("  1      0x1      internal  Recorder B"), std::string::npos) << out;
    EXPECT_NE(out.find("  4      0x40     external  Ext 64"), std::string::npos) << out;
    EXPECT_NE(out.find("  6      0x80     network   Net 128"), std::string::npos) << out;
    EXPECT_NE(out.find("  7      0x10000  sync      Sync"), std::string::npos) << out;
    EXPECT_EQ(tsCount(out, "  player   Play "), 6) << out;
    EXPECT_EQ(tsCount(out, "  recorder Record "), 6) << out;
    EXPECT_NE(out.find("clip \"TAKE0001\" C:\\Media\\Channel1\\take0001.avi"), std::string::npos) << out;
    EXPECT_NE(out.find("  player   Stop "), std::string::npos) << out;
    EXPECT_NE(out.find("  recorder Stop "), std::string::npos) << out;
    EXPECT_NE(out.find("recorded TAKE0001: frames 0 to "), std::string::npos) << out;
    EXPECT_NE(out.find("qelQuit: 0"), std::string::npos) << out;
}
