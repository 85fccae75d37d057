// The requests' shared fixture: the simulated recorder's channels, opened once.
#include "requestfixture.h"

// Read once, in the environment's SetUp, so an executable has to set it before its tests run; a
// later change has no effect there.
bool g_requestsKeepClosed = false;

void RequestEnvironment::SetUp()
{
    SetEnvironmentVariableA("QEL_SIM_CHANNELS", std::to_string(kInternal).c_str());
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELEXT", std::to_string(kExternal).c_str());
    SetEnvironmentVariableA("QEL_SIM_CHANNELS_QELNET2", "1");
    tsSetModuleScript("");
    tsJournalStart();
    if (!g_requestsKeepClosed)
        qelGetMaxChannels();    // opens every channel
}

void RequestEnvironment::TearDown()
{
    qelQuit();
}

void RequestTest::SetUp()
{
    tsJournalClear();
    tsClearLog();
}

std::vector<JournalEntry> RequestTest::cmds()
{
    std::vector<JournalEntry> out;
    // Order of arrival is kept, so a test can index the result; records with another entry or from
    // another module are dropped.
    for (const auto &e : tsJournalRead())
        if (e.entry == "Cmd" && (e.module == "qelint.dll" || e.module == "qelext.dll" ||
                                 e.module == "qelnet2.dll" || e.module == "ksync.dll"))
            out.push_back(e);
    return out;
}

void RequestTest::shape(int32_t channel, uint32_t code, const std::string &rule)
{
    Orvex r = tsNextReply(code, rule);
    // The rule travels as a request of its own, so its trace has to go before the test counts
    // records.
    ASSERT_EQ(qelOrvex(channel, &r), 0);
    tsJournalClear();
}

void RequestTest::keep(int32_t channel, uint32_t code, int32_t value)
{
    ASSERT_EQ(qelValueSet(channel, code, value), 0) << code;
    tsJournalClear();
}

std::string bytesAt(const Orvex &r, size_t offset, size_t count)
{
    return std::string((const char *)&r + offset, count);
}

// Runs before main; googletest takes ownership of the environment and deletes it.
static ::testing::Environment *const s_env = ::testing::AddGlobalTestEnvironment(new RequestEnvironment);
