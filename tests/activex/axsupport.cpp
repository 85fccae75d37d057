// The control tests' shared helpers (see axsupport.h).
#include "axsupport.h"

// Gives the control tests their way into qel.dll and a known starting state. Exports are looked up
// by name, the class object comes from DllGetClassObject, and controls are made from that factory,
// so COM registration is not involved. The two fixtures reset the same store, log, journal and
// module script around a test; ChannelFixture also owns a control.
HMODULE axQel()
{
    HMODULE qel = GetModuleHandleA("qel.dll");
    return qel ? qel : LoadLibraryA("qel.dll");
}

FARPROC axExport(const char *name)
{
    HMODULE qel = axQel();
    return qel ? GetProcAddress(qel, name) : nullptr;
}

IClassFactory *axFactory()
{
    typedef HRESULT(WINAPI * GetClassObject)(REFCLSID, REFIID, void **);
    GetClassObject get = (GetClassObject)(void *)axExport("DllGetClassObject");
    IClassFactory *factory = nullptr;
    if (!get || FAILED(get(CLSID_OrvexX, IID_IClassFactory, (void **)&factory)))
        return nullptr;
    return factory;
}

IOrvexX *axCreate()
{
    IClassFactory *factory = axFactory();
    if (!factory)
        return nullptr;
    IOrvexX *control = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, IID_IOrvexX, (void **)&control)))
        control = nullptr;
    // The control holds its own reference, so the factory can go whether or not creation worked.
    factory->Release();
    return control;
}

std::string axText(BSTR text)
{
    if (!text)
        return "<null>";
    // The first call only measures. The BSTR's stored length is used, so zeros inside the text are
    // kept.
    int n = WideCharToMultiByte(CP_ACP, 0, text, (int)SysStringLen(text), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, (int)SysStringLen(text), &out[0], n, nullptr, nullptr);
    return out;
}

void AxTest::SetUp()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    tsResetStore();
    tsClearLog();
    tsJournalStart();
    tsSetModuleScript("");
}

void AxTest::TearDown()
{
    tsSetModuleScript("");
    CoUninitialize();
}

// A negative cmdAlt matches any value code; the 64-bit type leaves the full range of 32-bit codes
// usable.
std::vector<JournalEntry> axCmds(uint32_t ctCmd, int64_t cmdAlt)
{
    std::vector<JournalEntry> out;
    for (const JournalEntry &e : tsJournalFind("", "Cmd"))
        if (e.hasRecord && e.record.ctCmd == ctCmd && (cmdAlt < 0 || e.record.dwCmdAlt == (uint32_t)cmdAlt))
            out.push_back(e);
    return out;
}

void ChannelFixture::setUp()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    tsResetStore();
    tsClearLog();
    tsJournalStart();
    tsSetModuleScript("");
    ctl = axCreate();
    // A failure here returns with ctl null; AX_CHANNEL_TEST then skips the body but still calls
    // tearDown.
    ASSERT_NE(nullptr, ctl);
}

void ChannelFixture::tearDown()
{
    // The control must be released before CoUninitialize closes the apartment it was made in.
    if (ctl)
        ctl->Release();
    ctl = nullptr;
    tsSetModuleScript("");
    CoUninitialize();
}

int axQuits()
{
    return tsLogCount("Closed channels now Quit");
}
