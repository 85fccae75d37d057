// The main job on the simulated recorder.
#include "corefixture.h"

TEST(Host, DrivesChannelZeroOfTheSimulatedRecorder)
{
    std::string out;
    // "records": the raw-record walk (without it the host runs its
    // session through the channel interface)
    int rc = tsRunChild("\"" + tsBinDir() + "qelhost.exe\" records", 60000, &out);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(rc, 0) << out;
    EXPECT_TRUE(contains(out, "qelInit: 0\n")) << out;
    EXPECT_TRUE(contains(out, "qelOpen(3): 3\n")) << out;
    EXPECT_FALSE(contains(out, "qelOpen(4)")) << out;
    // states, speeds and clips in the channel interface's words
    EXPECT_TRUE(contains(out, "state Pause        position 100    in -1    out -1    clip \"\" at ")) << out;
    EXPECT_TRUE(contains(out, "state Play         position ")) << out;
    EXPECT_TRUE(contains(out, "state Shuttle 200% position ")) << out;
    EXPECT_TRUE(contains(out, "state Record ")) << out;
    EXPECT_TRUE(contains(out, "state Eject ")) << out;
    EXPECT_TRUE(contains(out, "qelQuit: 0\n")) << out;
}
