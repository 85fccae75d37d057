// Common set-up of the core's tests: an empty store, an empty log and
// journal, no module script.
#ifndef COREFIXTURE_H
#define COREFIXTURE_H

#include "corestage.h"
#include "journal.h"
#include "testsupport.h"
#include <gtest/gtest.h>

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tsResetStore();
        tsClearLog();
        tsJournalStart();
        setModuleScript("");
    }
    void TearDown() override { setModuleScript(""); }

    // Runs the test host from build\bin (every module present).
    std::string run(const std::string &steps, int *exitCode = nullptr)
    {
        return runCore(tsBinDir(), steps, exitCode);
    }
};

#endif
