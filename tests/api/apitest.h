// What the channel-interface tests share: a fixture that gives every test
// a fresh concentrator over the simulated recorder (scripted as the test
// asks, journal on), and readers for the records the modules received.
#ifndef APITEST_H
#define APITEST_H

#include "qelapi.h"
#include "journal.h"
#include "records.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Every test runs in a fresh process of its own (tsRunTestInChild):
// IN_CHILD() opens each test body; in the parent it runs the child, checks
// that it passed and ends the body.
#define IN_CHILD()              \
    do {                        \
        if (!tsRunTestInChild())   \
            return;             \
    } while (0)

class ApiTest : public ::testing::Test {
protected:
    // Script lines for the modules (see modules/scripted/modscript.h);
    // by default qelint serves 4 channels, qelext 2, the network none.
    virtual std::string script() const;
    void SetUp() override;
    void TearDown() override;

    // Opens the table (the first request) and empties the journal.
    void openAll();
};

// Cmd records a module received, in order; GetState polls left out unless
// asked for.
std::vector<Orvex> sentRecords(const std::string &module = "qelint.dll", bool withPolls = false);
// Handles (first argument) of those Cmd calls.
std::vector<int64_t> sentHandles(const std::string &module = "qelint.dll", bool withPolls = false);
// Count of every Cmd any module received.
size_t cmdCount();

// Empty when the records are equal byte for byte apart from dwChannel
// (which the router fills in); otherwise the fields that differ.
std::string recordDiff(const Orvex &expected, const Orvex &actual);

#define EXPECT_RECORD(expected, actual) EXPECT_EQ("", recordDiff((expected), (actual)))

#endif
