// The library with the simulated recorder for the whole executable, and the
// helpers its tests share (see recorderenv.h).
#include "recorderenv.h"
#include "qelapi.h"
#include "qelmeta.h"
#include "koutil.h"
#include "ksync.h"
#include "testsupport.h"
#include "journal.h"
#include <gtest/gtest.h>
#include <string.h>

std::string recordHeader()
{
    return mbMediaDir() + "Mirelake.dhdr";
}

void advanceClock(int ms)
{
    vsyncSetClockOffset(vsyncGetClockOffset() + ms);
}

void waitRecording()
{
    // The result of the wait is dropped, so a timeout passes silently and the caller has to check
    // the state.
    tsWaitFor(2000, [] { return qelGetState(1) == ctRecord; });
}

namespace {
// GoogleTest runs SetUp before the first test and TearDown after the last, and deletes the
// registered object itself. All tests of the program therefore share one running library.
class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        tsResetStore();
        tsJournalStart();
        CreateDirectoryA(mbMediaDir().c_str(), NULL);
        ASSERT_EQ(qelInit(), 0);
        char dir[260];
        snprintf(dir, sizeof(dir), "%s", mbMediaDir().c_str());
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal1", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
        koCFGValueString(KO_ROOT_PROGRAM, "QEL\\Internal0", "Dir", dir, sizeof(dir), KO_CFG_WRITE);
        // the metabase's trace goes to the family log, where tests read it
        uint32_t on = 1;
        koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_dbmsg", &on, KO_CFG_WRITE);
        ASSERT_EQ(qelStart(), 0);
        ASSERT_GE(qelGetMaxChannels(), 2);
    }
    void TearDown() override { qelQuit(); }
};
::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
} // namespace

void newGame(const std::string &game)
{
    // The file has to be created first, because the GameInfo table is added to it. A failed ASSERT
    // leaves only this function, not the calling test.
    Orvex r = tsRecord(ctSetValue, 0, gsMBCreate, "x", game);
    ASSERT_EQ(qelMetaBaseCmd(&r), 1);
    r = tsRecord(ctSetValue, 0, gsMBFileAdd, game + "?GameInfo$");
    r.dwPosition = 0;
    r.dwEnd = 1;
    ASSERT_EQ(qelMetaBaseCmd(&r), 1);
}

void addPlay(const std::string &game, int n)
{
    // For game "G" and n = 3 the request text is "G?Play3$", with nothing behind the "$".
    Orvex r = tsRecord(ctSetValue, 0, gsMBFileAdd, game + "?Play" + std::to_string(n) + "$");
    r.dwPosition = 0;
    r.dwEnd = 1;
    ASSERT_EQ(qelMetaBaseCmd(&r), 1);
}

std::string metabasePath()
{
    // Starts empty, so the result is an empty path if the call writes nothing.
    char path[260] = "";
    qelMetaBaseGetName(path);
    return path;
}
