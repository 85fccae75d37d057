#include "mb2env.h"
#include "qelapi.h"
#include "koutil.h"
#include "ksync.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>

std::string mediaDir()
{
    return tsConfigDir() + "media\\";
}

std::string recordHeader()
{
    return mediaDir() + "Mirelake.dhdr";
}

void advanceClock(int ms)
{
    vsyncSetClockOffset(vsyncGetClockOffset() + ms);
}

Orvex makeRecord(uint32_t command, uint32_t flags, uint32_t code)
{
    Orvex r;
    InitCmdRecord(&r, command);
    r.cfFlags = flags;
    r.dwCmdAlt = code;
    return r;
}

std::string recordText(const Orvex &r)
{
    const char *t = (const char *)&r + ORVEX_TEXT_OFFSET;
    return std::string(t, strnlen(t, ORVEX_TEXT_LEN));
}

namespace {
class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        tsResetStore();
        CreateDirectoryA(mediaDir().c_str(), NULL);
        ASSERT_EQ(qelInit(), 0);
        char dir[260];
        snprintf(dir, sizeof(dir), "%s", mediaDir().c_str());
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal1", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal0", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
        ASSERT_EQ(qelStart(), 0);
        ASSERT_GE(qelGetMaxChannels(), 2);
    }
    void TearDown() override { qelQuit(); }
};
::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
} // namespace
