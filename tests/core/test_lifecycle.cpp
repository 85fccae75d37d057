// Lifecycle exports through the built library: a host process runs the
// steps, the modules' journal shows what reached them.
#include "corefixture.h"
#include <string.h>

class Lifecycle : public CoreTest {};

TEST_F(Lifecycle, RecordReachesInternalModuleAndBack)
{
    std::string out = run("init start open:0 cmd:0:1:0x40:250 cmd:0:12 quit");
    EXPECT_EQ(outValue(out, "init "), 0) << out;
    EXPECT_EQ(outValue(out, "start "), 0) << out;
    EXPECT_EQ(outValue(out, "open 0 "), 0) << out;
    EXPECT_NE(out.find("cmd 0 0 state=1 pos=250"), std::string::npos) << out;
    EXPECT_EQ(outValue(out, "quit "), 0) << out;

    // the open-all that the first open runs also copies channel 0's
    // timecode type to the sync channel; leave that query out
    std::vector<JournalEntry> cmds;
    for (auto &e : tsJournalFind("qelint.dll", "Cmd"))
        if (!(e.record.ctCmd == ctGetValue && e.record.dwCmdAlt == gsTcType))
            cmds.push_back(e);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].arg(0), 0);
    ASSERT_TRUE(cmds[0].hasRecord);
    EXPECT_EQ(cmds[0].record.ctCmd, (uint32_t)ctPause);
    EXPECT_EQ(cmds[0].record.dwPosition, 250);
    EXPECT_EQ(cmds[0].record.dwChannel, 0);
    EXPECT_EQ(cmds[0].record.dwMagic, ORVEX_MAGIC);
    EXPECT_EQ(cmds[1].record.ctCmd, (uint32_t)ctGetState);
}
