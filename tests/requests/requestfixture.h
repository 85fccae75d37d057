// The requests run in this process against the built library and the
// simulated recorder: twelve internal channels and two external ones. The
// channels open once, on the first request, and stay open for the whole
// executable; each test uses channels of its own so that the recorder's
// clips and EDL do not mix.
#ifndef REQUESTFIXTURE_H
#define REQUESTFIXTURE_H

#include "qel.h"
#include "qelapi.h"
#include "journal.h"
#include "records.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#define kInternal 12
#define kExternal 2

// True in an executable whose tests start before the channels are open.
extern bool g_requestsKeepClosed;

// Sets the simulator's channel counts and the journal before the library
// loads anything; quits at the end.
class RequestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

class RequestTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Cmd records the simulated recorder's modules received since the last
    // clear (qelint.dll and qelext.dll).
    std::vector<JournalEntry> cmds();
    // Makes the next reply to value code `code` on the channel take the
    // fields of rule (see modules/simrec/simlib.h).
    void shape(int32_t channel, uint32_t code, const std::string &rule);
    // Sets a value the simulated recorder keeps, without journal trace.
    void keep(int32_t channel, uint32_t code, int32_t value);
};

// count bytes of the record from offset on, zeros and all.
std::string bytesAt(const Orvex &r, size_t offset, size_t count);

#endif
