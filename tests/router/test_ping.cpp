// qelPing through the built library: the loopback answers, texts that are
// not dotted addresses give 0.
#include <gtest/gtest.h>
#include "qel.h"

TEST(Ping, LoopbackAnswers)
{
    EXPECT_EQ(1, qelPing("127.0.0.1", 0, 1000));
}

TEST(Ping, NotADottedAddressGivesZero)
{
    const char *texts[] = {"", "localhost", "256.1.1.1", "127.0.0", "127.0.0.1.5", "127.0.0.x",
                           "0x7f.0.0.1", " 127.0.0.1", "127.0.0.1 ", "1..2.3"};
    for (const char *text : texts)
        EXPECT_EQ(0, qelPing(text, 0, 500)) << "'" << text << "'";
    EXPECT_EQ(0, qelPing(nullptr, 0, 500));
}

TEST(Ping, UnreachableAddressGivesZero)
{
    // a private address nothing answers at: either no reply within the
    // time-out or an error reply from a router, never an echo
    EXPECT_EQ(0, qelPing("10.255.255.1", 0, 300));
}
