// Self-registration through regsvr32, and the samples under cscript
// creating the control by its ProgIDs. One executable: both change the
// machine's class registration.
#include "axsupport.h"
#include <string>

// Written as registry text, because the keys and values below are compared as strings. The ProgID
// lookup further down ties it to CLSID_OrvexX, so the two must change together.
static const char *kClsid = "{E6DE2680-5856-4F5C-82D5-9D3A6A7449FE}";
static const char *kLibid = "{AFD3D4E0-E6B9-4781-A9CE-957E23DB31A9}";

// Default (or named) string value of a key under HKCR; "<none>" without key.
static std::string regText(const std::string &key, const char *name = nullptr)
{
    HKEY h;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<none>";
    char buf[1024] = {0};
    // One byte less than the zeroed buffer, so the text ends in a zero even if the registry holds
    // it without one.
    DWORD size = sizeof(buf) - 1, type = 0;
    LONG rc = RegQueryValueExA(h, name, nullptr, &type, (BYTE *)buf, &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buf) : std::string("<empty>");
}

static bool keyExists(const std::string &key)
{
    // Relies on the marker that regText returns for a key it cannot open. A key without a default
    // value still counts as there.
    return regText(key) != "<none>";
}

static std::string qelPath()
{
    // Asked of the loaded module, so regsvr32 works on the same file the tests use, and the paths
    // in the registry can be compared with it.
    char path[MAX_PATH];
    GetModuleFileNameA(axQel(), path, MAX_PATH);
    return path;
}

static int regsvr32(bool doRegister)
{
    std::string out;
    // The quotes keep a path with spaces together as one argument.
    std::string cmd = std::string("regsvr32 ") + (doRegister ? "" : "/u ") + "\"" + qelPath() + "\"";
    int rc = tsRunChild(cmd, 60000, &out);
    if (rc != 0)
        printf("%s: %d\n%s\n", cmd.c_str(), rc, out.c_str());
    return rc;
}

class RegisterTest : public AxTest {
protected:
    void TearDown() override
    {
        // Runs after a failed assertion too, so the machine is not left with the control
        // registered. When the test has already unregistered it, this second time is harmless, as
        // the first check below shows.
        regsvr32(false);
        AxTest::TearDown();
    }
};

TEST_F(RegisterTest, RegisterAndUnregisterEveryKey)
{
    std::string clsid = std::string("CLSID\\") + kClsid;
    // unregistering what is not registered is no failure
    EXPECT_EQ(0, regsvr32(false));
    // registration first removes the class key with whatever it held
    HKEY stray;
    // A key that registration does not write itself. If it is gone afterwards, the old class key
    // was removed first and not just written over.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, (clsid + "\\Stray").c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &stray, nullptr));
    RegCloseKey(stray);

    ASSERT_EQ(0, regsvr32(true));
    const std::pair<std::string, std::string> keys[] = {
        {"VEDU.OrvexX.1", "OrvexX ActiveX Class"},
        {"VEDU.OrvexX.1\\CLSID", kClsid},
        {"VEDU.OrvexX", "OrvexX ActiveX Class"},
        {"VEDU.OrvexX\\CLSID", kClsid},
        {"VEDU.OrvexX\\CurVer", "VEDU.OrvexX.1"},
        {clsid, "OrvexX ActiveX Class"},
        {clsid + "\\ProgID", "VEDU.OrvexX.1"},
        {clsid + "\\VersionIndependentProgID", "VEDU.OrvexX"},
        {clsid + "\\Programmable", "<empty>"},
        {clsid + "\\InprocServer32", qelPath()},
        {clsid + "\\Control", "<empty>"},
        {clsid + "\\Insertable", "<empty>"},
        {clsid + "\\ToolboxBitmap32", qelPath() + ", 101"},
        {clsid + "\\MiscStatus", "0"},
        {clsid + "\\MiscStatus\\1", "131473"},
        {clsid + "\\TypeLib", kLibid},
        {clsid + "\\Version", "1.0"},
        {std::string("TypeLib\\") + kLibid + "\\1.0", "VEDU OrvexX ActiveX Control"},
        {std::string("TypeLib\\") + kLibid + "\\1.0\\409\\win64", qelPath()},
        {std::string("TypeLib\\") + kLibid + "\\1.0\\0\\win64", qelPath()},
    };
    // The table serves twice: here for the values, and after unregistering for the absence of the
    // same keys. A new key belongs in it to be checked both ways.
    for (const auto &k : keys)
        EXPECT_EQ(k.second, regText(k.first)) << k.first;
    // This value makes COM keep the control in a single-threaded apartment, which is why the
    // client in the last test gets a proxy.
    EXPECT_EQ("Apartment", regText(clsid + "\\InprocServer32", "ThreadingModel"));
    EXPECT_FALSE(keyExists(clsid + "\\Stray"));

    // the ProgIDs resolve to the class
    CLSID byName;
    EXPECT_EQ(S_OK, CLSIDFromProgID(L"VEDU.OrvexX", &byName));
    EXPECT_TRUE(IsEqualCLSID(byName, CLSID_OrvexX));
    EXPECT_EQ(S_OK, CLSIDFromProgID(L"VEDU.OrvexX.1", &byName));
    EXPECT_TRUE(IsEqualCLSID(byName, CLSID_OrvexX));
    ITypeLib *lib = nullptr;
    // 1033 is 409 in hexadecimal, the language key in the table above.
    EXPECT_EQ(S_OK, LoadRegTypeLib(LIBID_VEDULib, 1, 0, 1033, &lib));
    if (lib)
        lib->Release();

    ASSERT_EQ(0, regsvr32(false));
    for (const auto &k : keys)
        EXPECT_FALSE(keyExists(k.first)) << k.first;
    // The parent key must outlive the removal. Deleting one level too high would take every class
    // on the machine with it.
    EXPECT_TRUE(keyExists("CLSID"));
    EXPECT_FALSE(keyExists(std::string("TypeLib\\") + kLibid + "\\1.0"));
    EXPECT_NE(S_OK, CLSIDFromProgID(L"VEDU.OrvexX", &byName));
}

// Each run has its own copy of the sample: cscript answers 0 even when the
// script fails, so only the summary line counts.
static std::string runSample(const char *sample, const char *progId, int channel)
{
    // Counts over all calls in the process, so each copy gets a file name of its own.
    static int runs = 0;
    std::string src = tsBinDir() + "samples\\" + sample;
    // The extension is kept because cscript chooses the script language by it.
    std::string ext = std::string(sample).substr(std::string(sample).find_last_of('.'));
    std::string copy = tsConfigDir() + "sample" + std::to_string(++runs) + ext;
    EXPECT_TRUE(CopyFileA(src.c_str(), copy.c_str(), FALSE)) << src;
    std::string out;
    std::string cmd = "cscript //nologo \"" + copy + "\" " + progId + " " + std::to_string(channel);
    int rc = tsRunChild(cmd, 120000, &out);
    // Shows no more than that cscript itself ran. The caller has to look for the summary line in
    // the returned text.
    EXPECT_EQ(0, rc) << out;
    DeleteFileA(copy.c_str());
    return out;
}

TEST_F(RegisterTest, SamplesDriveAChannelUnderCscript)
{
    ASSERT_EQ(0, regsvr32(true));
    const char *samples[] = {"orvexx.js", "orvexx.vbs"};
    const char *progIds[] = {"VEDU.OrvexX", "VEDU.OrvexX.1"};
    for (const char *sample : samples) {
        for (const char *progId : progIds) {
            // Cleared for each of the four runs, so a play command from an earlier one cannot pass
            // for this one.
            tsJournalClear();
            std::string out = runSample(sample, progId, 1);
            // The numbers belong together: 32760 is half of 65520, hence Shuttle 50%, and the 5
            // channels are the 4 internal ones and the sync channel.
            std::string summary = std::string("SUMMARY progid=") + progId +
                                  " channel=1 channels=5 speed=32760 play=Shuttle 50% position=250"
                                  " stop=Stop version=SimRec 4.2.0";
            EXPECT_NE(std::string::npos, out.find(summary)) << sample << " " << progId << ":\n" << out;
            // the records reached channel 1 from the script's process
            bool played = false;
            // The process id is compared because the journal also takes entries from this process.
            // The command must come from another one, go to channel 1 and play at 32760.
            for (const JournalEntry &e : tsJournalFind("qelint.dll", "Cmd"))
                if (e.pid != GetCurrentProcessId() && e.arg(0) == 1 && e.record.ctCmd == ctPlay &&
                    e.record.lSpeed == 32760)
                    played = true;
            EXPECT_TRUE(played) << sample << " " << progId;
        }
    }
}

// A client in the multi-threaded apartment gets the apartment-model
// control through a proxy: the interface marshals by the registered type
// library.
static DWORD WINAPI mtaClient(void *arg)
{
    // The string belongs to the test, which reads it after the thread has ended, so it needs no
    // lock.
    std::string *result = (std::string *)arg;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IOrvexX *ctl = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_OrvexX, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvexX, (void **)&ctl);
    if (SUCCEEDED(hr)) {
        double pct = 0;
        LONG speed = 0, channel = -1;
        // The three calls send a double and LONGs through the proxy in both directions, so a wrong
        // type in the library would show up in the numbers.
        HRESULT a = ctl->QELSpeedToPercentage(-65520, &pct);
        HRESULT b = ctl->PercentageToQELSpeed(12.5, &speed);
        HRESULT c = ctl->GetCurChannel(&channel);
        char buf[128];
        snprintf(buf, sizeof(buf), "%lx %lx %lx %g %ld %ld", a, b, c, pct, speed, channel);
        *result = buf;
        // The proxy has to be released before CoUninitialize ends this thread's use of COM.
        ctl->Release();
    } else {
        char buf[64];
        snprintf(buf, sizeof(buf), "create %lx", hr);
        *result = buf;
    }
    CoUninitialize();
    return 0;
}

TEST_F(RegisterTest, MultiThreadedClientThroughTheTypeLibrary)
{
    ASSERT_EQ(0, regsvr32(true));
    std::string result;
    HANDLE t = CreateThread(nullptr, 0, mtaClient, &result, 0, nullptr);
    ASSERT_NE(nullptr, t);
    // the proxy's calls go to the apartment that hosts the control: keep
    // this one's messages moving while waiting
    DWORD rc;
    do {
        // With one handle, WAIT_OBJECT_0 means the thread has ended and WAIT_OBJECT_0 + 1 that
        // messages are waiting. A timeout or an error also leaves the loop, and the assertion
        // below then fails.
        rc = MsgWaitForMultipleObjects(1, &t, FALSE, 60000, QS_ALLINPUT);
        MSG msg;
        // Empties the queue each time, because the wait wakes for new input and not for messages
        // that an earlier look left behind.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    } while (rc == WAIT_OBJECT_0 + 1);
    CloseHandle(t);
    ASSERT_EQ(WAIT_OBJECT_0, rc);
    // Three HRESULTs of 0, then -65520 as -100 percent, 12.5 percent as 8190, and channel 0. A
    // failed creation would read "create" and its code instead.
    EXPECT_EQ("0 0 0 -100 8190 0", result);
}
