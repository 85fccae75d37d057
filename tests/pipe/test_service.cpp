// The hosting service stand-in installed in this Wine prefix: a client
// waits while it is start-pending, then is served by it.
#include "pipetest.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

// Registers a real Windows service, starts it through the service control manager and checks
// whether qelInit then ends up on its pipe or runs in this process. The fixture owns the manager
// and service handles. A test calls install first, since that fills the service handle
// StartServiceA needs. Teardown stops and deletes the service and waits for the pipe to vanish, so
// the next test begins without a server.
const char kService[] = "KorvaneDDR";

// Waits for the service to reach a state the way the service control
// manager does: it looks again after a tenth of the service's wait hint
// (20 ms to 1 s) for as long as the service stays pending, up to a bound
// that holds on a busy machine. False when the service settles in another
// state or the bound passes.
bool waitForState(SC_HANDLE service, DWORD state, DWORD boundMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        SERVICE_STATUS status;
        if (!QueryServiceStatus(service, &status))
            return false;
        if (status.dwCurrentState == state)
            return true;
        bool pending = status.dwCurrentState == SERVICE_START_PENDING ||
                       status.dwCurrentState == SERVICE_STOP_PENDING ||
                       status.dwCurrentState == SERVICE_CONTINUE_PENDING ||
                       status.dwCurrentState == SERVICE_PAUSE_PENDING;
        // a service told to stop reads running until it takes the stop
        if (!pending && !(state == SERVICE_STOPPED && status.dwCurrentState == SERVICE_RUNNING))
            return false;
        if (GetTickCount() - start > boundMs)
            return false;
        DWORD wait = status.dwWaitHint / 10;
        Sleep(wait < 20 ? 20 : wait > 1000 ? 1000 : wait);
    }
}

void removeService(SC_HANDLE manager)
{
    SC_HANDLE old = OpenServiceA(manager, kService, SERVICE_ALL_ACCESS);
    if (!old)
        return;
    SERVICE_STATUS status;
    ControlService(old, SERVICE_CONTROL_STOP, &status);
    waitForState(old, SERVICE_STOPPED, 30000);
    DeleteService(old);
    CloseServiceHandle(old);
}

class HostingService : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, (SC_HANDLE)NULL);
        removeService(manager);
        serviceLog = tsConfigDir() + "service.log";
        DeleteFileA(serviceLog.c_str());
    }
    void TearDown() override
    {
        qelQuit();
        if (service) {
            SERVICE_STATUS status;
            ControlService(service, SERVICE_CONTROL_STOP, &status);
            EXPECT_TRUE(waitForState(service, SERVICE_STOPPED, 30000));
            DeleteService(service);
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
        EXPECT_TRUE(ptWaitForNoPipe(3000));
    }
    void install(DWORD pendingMs)
    {
        std::string path = ptProgram("korvaneddr.exe") + " --env KORVANE_CFG_KEY=" + tsCfgKey() +
                           "\\service --env KORVANE_CONFIG_DIR=" + tsConfigDir() +
                           " --env KORVANE_LOG_FILE=" + serviceLog + " --pending " +
                           std::to_string(pendingMs) + " --hint 100 --life 60000";
        service = CreateServiceA(manager, kService, "Korvane DDR host", SERVICE_ALL_ACCESS,
                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                 path.c_str(), NULL, NULL, NULL, NULL, NULL);
        ASSERT_NE(service, (SC_HANDLE)NULL) << GetLastError();
    }
    SC_HANDLE manager = NULL, service = NULL;
    std::string serviceLog;
};

TEST_F(HostingService, ClientWaitsWhileStartPendingThenIsServed)
{
    install(1500);
    ASSERT_TRUE(StartServiceA(service, 0, NULL)) << GetLastError();
    SERVICE_STATUS status;
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.dwCurrentState, (DWORD)SERVICE_START_PENDING);

    DWORD start = GetTickCount();
    tsClearLog();
    ASSERT_EQ(qelInit(), 0);
    DWORD waited = GetTickCount() - start;
    EXPECT_EQ(qelIsInProcess(), 0) << tsLogText();
    // The clock started after StartServiceA returned, so part of the 1500 ms may already have
    // passed; hence the lower bound of 1000.
    EXPECT_GE(waited, 1000u);
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.dwCurrentState, (DWORD)SERVICE_RUNNING);

    ASSERT_EQ(qelOpen(0), 0);
    Orvex r;
    InitCmdRecord(&r, ctGetState);
    EXPECT_EQ(qelCmd(0, &r), 0);
    EXPECT_EQ(r.dwChannel, 0);
    EXPECT_NE(r.dwPosition, -1);
    Orvex ask = tsRecord(ctGetValue, 0, gsPipeService);
    EXPECT_EQ(qelCmd(0, &ask), 0);
    EXPECT_EQ(ask.dwPosition, 1);
    EXPECT_NE(tsReadFile(serviceLog).find("Service Starting Version:  4.2.377"), std::string::npos);
}

TEST_F(HostingService, ServiceStuckStartPendingHoldsTheClientOnlyUpToTheLimit)
{
    // Longer than the 35 s allowed below, so the service is still pending when qelInit gives up.
    install(45000);
    ASSERT_TRUE(StartServiceA(service, 0, NULL)) << GetLastError();
    DWORD start = GetTickCount();
    tsClearLog();
    ASSERT_EQ(qelInit(), 0);
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 29000u);
    EXPECT_LT(waited, 35000u);
    SERVICE_STATUS status;
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.dwCurrentState, (DWORD)SERVICE_START_PENDING);
    // on as when no server runs
    EXPECT_EQ(tsLogCount("qelPipeClient:Service still start pending after "), 1) << tsLogText();
    // Error 2 is "file not found": the pending service has not created its pipe yet.
    EXPECT_EQ(tsLogCount("qelPipeClient:Could not open pipe (0x00000002) "), 1) << tsLogText();
    EXPECT_EQ(qelIsInProcess(), 1);
}

TEST_F(HostingService, StoppedServiceLetsTheClientRunInProcess)
{
    install(0);
    ASSERT_TRUE(StartServiceA(service, 0, NULL)) << GetLastError();
    ASSERT_TRUE(waitForState(service, SERVICE_RUNNING, 60000));
    SERVICE_STATUS status;
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    ASSERT_TRUE(waitForState(service, SERVICE_STOPPED, 30000));
    EXPECT_TRUE(ptWaitForNoPipe(3000));
    // __qelQuitService ran: the modules were quit
    std::string log = tsReadFile(serviceLog);
    EXPECT_EQ(log.find("Unable to quick QEL sub system"), std::string::npos) << log;

    tsClearLog();
    ASSERT_EQ(qelInit(), 0);
    EXPECT_EQ(qelIsInProcess(), 1);
}

} // namespace
