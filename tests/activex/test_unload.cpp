// The unload check, the quit that every control's end makes, and the
// priority class around loading and unloading the library.
#include "axsupport.h"
#include "qelapi.h"

typedef HRESULT(WINAPI *CanUnloadFn)(void);

static HRESULT canUnload()
{
    CanUnloadFn fn = (CanUnloadFn)(void *)axExport("DllCanUnloadNow");
    return fn ? fn() : E_FAIL;
}

AX_CHANNEL_TEST(UnloadTest, CanUnloadNowQuitsOnlyWhenNothingIsAlive)
{
    // a control alive: no quit
    LONG n = 0;
    ctl->GetMaxChannels(&n);
    ASSERT_GT(n, 0);
    EXPECT_EQ(S_FALSE, canUnload());
    EXPECT_EQ(0, axQuits());
    ctl->Release();
    ctl = nullptr;
    EXPECT_EQ(1, axQuits());   // the control's end

    // nothing started: nothing to quit
    EXPECT_EQ(S_OK, canUnload());
    EXPECT_EQ(1, axQuits());

    // a server lock keeps the library
    IClassFactory *factory = axFactory();
    ASSERT_NE(nullptr, factory);
    factory->LockServer(TRUE);
    EXPECT_EQ(S_FALSE, canUnload());
    factory->LockServer(FALSE);
    factory->Release();

    // started by a direct caller, no control alive: the check quits
    ASSERT_EQ(0, qelInit());
    ASSERT_EQ(0, qelStart());
    EXPECT_EQ(S_OK, canUnload());
    EXPECT_EQ(2, axQuits());
    EXPECT_EQ(S_OK, canUnload());
    EXPECT_EQ(2, axQuits());
}

AX_CHANNEL_TEST(UnloadTest, EndOfAnyControlQuitsTheLibrary)
{
    IOrvexX *second = axCreate();
    ASSERT_NE(nullptr, second);
    LONG n = 0;
    ctl->GetMaxChannels(&n);
    ASSERT_GT(n, 0);
    EXPECT_EQ(0, axQuits());
    second->Release();
    EXPECT_EQ(1, axQuits());   // although the first control is alive
    EXPECT_EQ(0, qelIsOpen());
    // the first control opens the channels again on its next request
    LONG r = -1;
    ctl->Pause(&r);
    EXPECT_EQ(0, r);
    EXPECT_EQ(1, qelIsOpen());
    ctl->Release();
    ctl = nullptr;
    EXPECT_EQ(2, axQuits());
}

TEST(PriorityTest, AroundLoadAndUnload)
{
    std::string out;
    ASSERT_EQ(0, tsRunChild("\"" + tsBinDir() + "axload.exe\"", 60000, &out)) << out;
    EXPECT_NE(std::string::npos, out.find("4000 80 20")) << out;
}
