/*
 * Runs one QEL session for the whole test executable: the environment registered at the end sets
 * the simulated channel counts and starts the journal before asking for the channel count, and
 * quits after the last test. Each test begins with an empty journal and log. The shape and keep
 * helpers send set-up commands and then clear the journal, so cmds returns just the module
 * commands that came later.
 */
#include "api2fixture.h"

#define gsSimNextReply 0x7E510001u

bool g_api2KeepClosed = false;

void Api2Environment::SetUp()
{
    SetEnvironmentVariableA("QEL_SIM_CHANNELS", std::to_string(kInternal).c_str());
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", std::to_string(kExternal).c_str());
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELNET2", "1");
    SetEnvironmentVariableA("QEL_MODULE_SCRIPT", NULL);
    tsJournalStart();
    if (!g_api2KeepClosed)
        qelGetMaxChannels();    // opens every channel
}

void Api2Environment::TearDown()
{
    qelQuit();
}

void Api2Test::SetUp()
{
    tsJournalClear();
    tsClearLog();
}

std::vector<JournalEntry> Api2Test::cmds()
{
    std::vector<JournalEntry> out;
    for (const auto &e : tsJournalRead())
        if (e.entry == "Cmd" && (e.module == "qelint.dll" || e.module == "qelext.dll" ||
                                 e.module == "qelnet2.dll" || e.module == "ksync.dll"))
            out.push_back(e);
    return out;
}

void Api2Test::shape(int32_t channel, uint32_t code, const std::string &rule)
{
    Orvex r = tsRecord(ctSetValue, cfCmdAlt, gsSimNextReply, "for=" + std::to_string(code) + " " + rule);
    // A failed assertion returns from this helper alone; the calling test continues.
    ASSERT_EQ(qelOrvex(channel, &r), 0);
    tsJournalClear();
}

void Api2Test::keep(int32_t channel, uint32_t code, int32_t value)
{
    ASSERT_EQ(qelValueSet(channel, code, value), 0) << code;
    tsJournalClear();
}

std::string bytesAt(const Orvex &r, size_t offset, size_t count)
{
    return std::string((const char *)&r + offset, count);
}

static ::testing::Environment *const s_env = ::testing::AddGlobalTestEnvironment(new Api2Environment);
