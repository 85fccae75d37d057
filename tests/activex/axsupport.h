// Shared by the control's tests: a COM apartment, the control made through
// the library's own class object, module scripts, BSTR handling.
#ifndef AXSUPPORT_H
#define AXSUPPORT_H

#include <windows.h>
#include <ole2.h>
#include "orvexx.h"
#include "journal.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string>

// qel.dll, loaded when the executable did not import it.
HMODULE axQel();
// The class object of qel.dll (loaded by this executable).
IClassFactory *axFactory();
// A plain control, as IOrvexX.
IOrvexX *axCreate();
// The library's exports, looked up by name (the COM ones are private).
FARPROC axExport(const char *name);


// Text of a BSTR as 8-bit text.
std::string axText(BSTR text);

// Owns a BSTR.
struct Bstr {
    BSTR b;
    explicit Bstr(const wchar_t *text = nullptr) : b(text ? SysAllocString(text) : nullptr) {}
    ~Bstr() { SysFreeString(b); }
    BSTR *out() { SysFreeString(b); b = nullptr; return &b; }
    std::string text() const { return axText(b); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
};

// An STA, an empty store, log and journal, no module script.
class AxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The library's module quit runs once per process and leaves later quits
// with a stale channel table, so every test that opens channels runs in a
// child process of its own (tsRunTestInChild).

// A control on a fresh apartment, store, log and journal (for the tests
// that run in a child).
struct ChannelFixture {
    IOrvexX *ctl = nullptr;
    void setUp();
    void tearDown();
};

#define AX_CHANNEL_TEST(Suite, Name)                                         \
    struct Suite##_##Name##_Body : public ChannelFixture { void body(); };   \
    TEST(Suite, Name)                                                        \
    {                                                                        \
        if (!tsRunTestInChild())                                             \
            return;                                                          \
        Suite##_##Name##_Body t;                                             \
        t.setUp();                                                           \
        if (!::testing::Test::HasFatalFailure())                             \
            t.body();                                                        \
        t.tearDown();                                                        \
    }                                                                        \
    void Suite##_##Name##_Body::body()

// Times the library quit with channels to close ("Closed channels now Quit").
int axQuits();

// The Cmd records the modules received, with this value code in dwCmdAlt.
std::vector<JournalEntry> axCmds(uint32_t ctCmd, int64_t cmdAlt = -1);

#endif
