// Common set-up of the core's tests: an empty store, an empty log and
// journal, no module script.
#ifndef COREFIXTURE_H
#define COREFIXTURE_H

#include "corestage.h"
#include "journal.h"
#include "koutil.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <algorithm>

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tsResetStore();
        koCFGDefaultQEL(KO_ROOT_PROGRAM);
        tsClearLog();
        for (const char *v : {"QEL_SIM_CHANNELS", "QEL_SIM_CHANNELS_QELEXT", "QEL_SIM_CHANNELS_QELNET2",
                              "QEL_SIM_CHANNELS_QELNEWFEATURE"})
            SetEnvironmentVariableA(v, NULL);
        tsJournalStart();
        tsSetModuleScript("");
        // the core's own opens, without the channel table's open-all that
        // the first open runs; tests of the open-all delete this
        storeSet("QEL\\Config", "DisableOpenAllChannels", 1);
    }
    void TearDown() override { tsSetModuleScript(""); }

    // Runs the test host from build\bin (every module present).
    std::string run(const std::string &steps, int *exitCode = nullptr)
    {
        return runCore(tsBinDir(), steps, exitCode);
    }
};

// Journal calls of one module, "module entry arg" each.
inline std::vector<std::string> callsOf(const std::string &module)
{
    return tsJournalCalls(tsJournalFind(module, ""));
}

inline bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

#endif
