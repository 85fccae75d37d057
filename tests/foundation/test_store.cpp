// The configuration store of koutil.dll: values, flush, a second process,
// the reset to defaults, missing values.
#include "koutil.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>

// Writes values to the store and reads them back, in this process, from a child process and with
// reg.exe. The fixture resets the store before each test, so none sees another's values. One
// function does both jobs: its last argument is 1 to write from the buffer and 0 to read into it.
// Changes must be flushed with koCFGSave before another process is asked for them.
class Store : public testing::Test {
protected:
    void SetUp() override { tsResetStore(); }
};

TEST_F(Store, DwordAndStringRoundTrip)
{
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(koCFGValueDword(-1, "QEL\\Config", "Sample", &v, 1), 0);
    uint32_t back = 0;
    EXPECT_EQ(koCFGValueDword(-1, "QEL\\Config", "Sample", &back, 0), 0);
    EXPECT_EQ(back, 0xDEADBEEFu);

    char text[64] = "D:\\Media\\";
    EXPECT_EQ(koCFGValueString(-1, "QEL\\Internal0", "Dir", text, sizeof(text), 1), 0);
    char read[64] = {};
    EXPECT_EQ(koCFGValueString(-1, "QEL\\Internal0", "Dir", read, sizeof(read), 0), 0);
    EXPECT_STREQ(read, "D:\\Media\\");
    // a short buffer gets a cut, terminated text
    char small[4];
    memset(small, '#', sizeof(small));
    EXPECT_EQ(koCFGValueString(-1, "QEL\\Internal0", "Dir", small, sizeof(small), 0), 0);
    // Four bytes hold three characters and the terminator. The call still returns 0, so the result
    // does not tell the caller that the text was cut.
    EXPECT_STREQ(small, "D:\\");
    EXPECT_NE(koCFGKeyExists(-1, "QEL\\Internal0"), 0);
    EXPECT_EQ(koCFGKeyExists(-1, "QEL\\Internal9"), 0);
}

TEST_F(Store, MissingValueIsReportedAndLeavesTheDefault)
{
    uint32_t v = 77;
    EXPECT_NE(koCFGValueDword(-1, "QEL\\Config", "NoSuchValue", &v, 0), 0);
    // A failed read leaves the variable alone, so callers can load it with a default first and
    // ignore the result.
    EXPECT_EQ(v, 77u);
    char buf[16] = "keep";
    EXPECT_NE(koCFGValueString(-1, "QEL\\Nowhere", "Dir", buf, sizeof(buf), 0), 0);
    EXPECT_STREQ(buf, "keep");
    // a string is not a 32-bit value
    char text[8] = "x";
    koCFGValueString(-1, "QEL\\Config", "Str", text, sizeof(text), 1);
    EXPECT_NE(koCFGValueDword(-1, "QEL\\Config", "Str", &v, 0), 0);
    // only root -1 is this program's
    EXPECT_NE(koCFGValueDword(0, "QEL\\Config", "Sample", &v, 1), 0);
}

TEST_F(Store, FlushedValuesAreSeenByAnotherProcess)
{
    uint32_t v = 4242;
    ASSERT_EQ(koCFGValueDword(-1, "QEL\\Config", "Shared", &v, 1), 0);
    // Has to come before the child starts, which reads the store from its own process.
    ASSERT_EQ(koCFGSave(-1, 0), 0);
    std::string out;
    EXPECT_EQ(tsRunChild("\"" + tsBinDir() + "cfgchild.exe\" get QEL\\Config Shared", 30000, &out), 0);
    // Only the first characters are compared, because the child ends its output with a newline.
    EXPECT_EQ(out.substr(0, 4), "4242");

    EXPECT_EQ(tsRunChild("\"" + tsBinDir() + "cfgchild.exe\" set QEL\\Config FromChild 9", 30000), 0);
    uint32_t back = 0;
    // The child saved before it exited, and this process sees the new value without reopening
    // anything.
    EXPECT_EQ(koCFGValueDword(-1, "QEL\\Config", "FromChild", &back, 0), 0);
    EXPECT_EQ(back, 9u);

    out.clear();
    // The child exits with 1 when the value is missing.
    EXPECT_EQ(tsRunChild("\"" + tsBinDir() + "cfgchild.exe\" get QEL\\Config Absent", 30000, &out), 1);
    EXPECT_EQ(out.substr(0, 7), "missing");
}

TEST_F(Store, ResetWritesTheDefaults)
{
    uint32_t v = 1;
    // Seeds two leftovers: a value the defaults must overwrite, 1 back to 0, and a key the
    // defaults do not have, which must be gone. The second shows that the reset clears the store
    // and does not merely write over it.
    koCFGValueDword(-1, "QEL\\Config", "IgnoreInt", &v, 1);
    koCFGValueDword(-1, "QEL\\Stale", "Old", &v, 1);
    ASSERT_EQ(koCFGDefaultQEL(-1), 0);

    struct { const char *key, *name; uint32_t value; } expect[] = {
        {"QEL\\Config", "IgnoreKSync", 0},    {"QEL\\Config", "IgnoreInt", 0},
        {"QEL\\Config", "IgnoreLCDPanel", 1}, {"QEL\\Config", "IgnoreOrrery", 1},
        {"QEL\\Config", "IgnoreUdpCmd", 1},   {"QEL\\Config", "IgnoreNewFeature", 1},
        {"QEL\\Config", "DebugVBlank", 0xFFFFFFFFu}, {"QEL\\Config", "DebugVCross", 0xFFFFFFFFu},
        {"QEL\\Config", "EditRecorder", 0},   {"QEL\\Config", "EditRecordChannel", 1},
        {"QEL\\Config", "KillAjaService", 1}, {"QEL\\Internal0", "Enabled", 1},
        {"QEL\\Advanced\\Pevrin", "DisableWave", 0}, {"QEL\\Network1", "Enabled", 0},
    };
    for (auto &e : expect) {
        // 12345 is not among the expected values, so a read that leaves it untouched cannot pass.
        uint32_t got = 12345;
        EXPECT_EQ(koCFGValueDword(-1, e.key, e.name, &got, 0), 0) << e.key << " " << e.name;
        EXPECT_EQ(got, e.value) << e.key << " " << e.name;
    }
    EXPECT_EQ(koCFGKeyExists(-1, "QEL\\Stale"), 0);

    // the same seen from outside, with reg.exe
    std::string out;
    std::string cmd = "reg query \"HKCU\\" + tsCfgKey() + "\\QEL\\Config\" /v IgnoreLCDPanel";
    // reg.exe exits with 0 only when it finds the value.
    EXPECT_EQ(tsRunChild(cmd, 30000, &out), 0) << out;
    EXPECT_NE(out.find("REG_DWORD"), std::string::npos) << out;
    EXPECT_NE(out.find("0x1"), std::string::npos) << out;
}
