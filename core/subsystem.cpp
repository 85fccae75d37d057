// Loading, initialising and starting the channel modules.
#include "core.h"
#include "version.h"
#include <stdio.h>
#include <string.h>

// Brings up ten plug-in DLLs in three phases, each behind its own once-only flag. qelInitSubSystem
// reads the configuration, loads the modules it does not ignore and calls their Init;
// qelStartSubSystem then calls Start on all but network and web server, which wait for
// qelStartDeferredSubSystems. The phases share the global records below: a null library pointer
// marks a module as absent, so a module that was ignored, not found or dropped in one phase is
// passed over by the next. Init must therefore come first.
SubSystemModule g_intModule;
SubSystemModule g_ksyncModule;
SubSystemModule g_httpdModule;
SubSystemModule g_netModule;
SubSystemModule g_extModule;
SubSystemModule g_ctlModule;
SubSystemModule g_lcdModule;
SubSystemModule g_newFeatureModule;
SubSystemModule g_orreryModule;
SubSystemModule g_udpCmdModule;

// Each flag is set once its phase has run through, even if that phase returned qelErrModuleInit; a
// repeated call then returns 0 without doing anything.
volatile int32_t g_subSystemInited = 0;
volatile int32_t g_subSystemStarted = 0;
volatile int32_t g_lateStartDone = 0;
// Read while qelInitSubSystem runs, so a change has to be made before that call.
volatile uint8_t g_loadExternalModules = 1;

// Shared by every process that maps this library.
volatile int32_t g_isRunning __attribute__((section(".qelshr"), shared)) = 0;

enum LoadLevel { LoadSilent, LoadStatus, LoadWarning, LoadError };

// The count of calls inside is not touched: a thread may be counting.
static void clearModule(SubSystemModule *m)
{
    m->library = NULL;
    m->initResult = 0;
    m->startResult = 0;
    m->Init = NULL;
    m->Start = NULL;
    m->Quit = NULL;
    m->Open = NULL;
    m->Configure = NULL;
    m->Cmd = NULL;
    m->Close = NULL;
}

bool qelCallsEnded(volatile LONG *calls, DWORD limitMs)
{
    DWORD start = GetTickCount();
    while (*calls > 0) {
        if (GetTickCount() - start >= limitMs)
            return false;
        Sleep(1);
    }
    return true;
}

bool qelFreeModule(SubSystemModule *m, DWORD limitMs)
{
    HMODULE library = (HMODULE)InterlockedExchangePointer((PVOID volatile *)&m->library, NULL);
    bool idle = qelCallsEnded(&m->calls, limitMs);
    if (library && idle)
        koOSFreeLibrary(library);
    // a thread inside may still read the entries it was let in for
    if (idle)
        clearModule(m);
    return idle;
}

// Loads file and resolves the seven entries prefix+verb; on any failure the
// record is left clear and the row's message logged.
static bool loadModule(SubSystemModule *m, const char *file, const char *prefix, LoadLevel level,
                       const char *message)
{
    HMODULE lib = koOSLoadLibrary(file, 2);
    bool ok = false;
    if (lib) {
        static const char *const verbs[7] = {"Init", "Start", "Quit", "Open", "Configure", "Cmd", "Close"};
        void *entries[7];
        ok = true;
        for (int i = 0; i < 7 && ok; i++) {
            char name[64];
            snprintf(name, sizeof(name), "%s%s", prefix, verbs[i]);
            entries[i] = koOSGetProcAddress(lib, name);
            ok = entries[i] != nullptr;
        }
        if (ok) {
            m->initResult = 0;
            m->startResult = 0;
            m->Init = (ModInitFn)entries[0];
            m->Start = (ModStartFn)entries[1];
            m->Quit = (ModQuitFn)entries[2];
            m->Open = (ModOpenFn)entries[3];
            m->Configure = (ModConfigureFn)entries[4];
            m->Cmd = (ModCmdFn)entries[5];
            m->Close = (ModCloseFn)entries[6];
            // last: a caller counted in calls an entry only once it is set
            m->library = lib;
        } else {
            koOSFreeLibrary(lib);
            clearModule(m);
        }
    }
    if (!ok && message) {
        switch (level) {
        case LoadStatus: qelLogStatus(message); break;
        case LoadWarning: qelLogWarning(message); break;
        case LoadError: qelLogError(message); break;
        default: break;
        }
    }
    return ok;
}

// Calls a loaded module's Init or Start into *result; true when it threw,
// which is logged and unloads the module. The library is freed only after
// the catch: the exception object belongs to the module and is destroyed
// when the handler ends.
static bool callEntry(SubSystemModule *m, int32_t (*entry)(void), int32_t *result,
                      const char *step, const char *label)
{
    bool threw = false;
    try {
        *result = entry();
    } catch (...) {
        threw = true;
    }
    if (threw) {
        ErrOut("Fail Load %s <%s> EXP", step, label);
        qelFreeModule(m);
    }
    return threw;
}

static void initModule(SubSystemModule *m, const char *label)
{
    char line[96];
    // "Initialing" as it stands: log readers match this text
    snprintf(line, sizeof(line), "Initialing [%s]", label);
    qelLogStatus(line);
    if (!m->library || !m->Init)
        return;
    if (!callEntry(m, m->Init, &m->initResult, "Init", label) && (m->initResult & 0x80000000)) {
        qelFreeModule(m);
        ErrOut("Fail Load Init <%s>", label);
    }
}

static void startModule(SubSystemModule *m, const char *label)
{
    if (!m->library || !m->Start)
        return;
    if (!callEntry(m, m->Start, &m->startResult, "Start", label) && (m->startResult & 0x80000000))
        ErrOut("Fail Load Start <%s>", label);
}

static void logOsLine(void)
{
    OSVERSIONINFOA vi;
    memset(&vi, 0, sizeof(vi));
    // GetVersionExA needs the structure size filled in beforehand, or the call fails.
    vi.dwOSVersionInfoSize = sizeof(vi);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&vi))
        return;
#pragma GCC diagnostic pop
    int major = (int)vi.dwMajorVersion, minor = (int)vi.dwMinorVersion;
    switch (vi.dwPlatformId) {
    case 0:
        ErrOut("Windows %d.%d", major, minor);
        break;
    case 1:
        if (minor == 0)
            ErrOut("Windows 95");
        else if (minor == 10)
            ErrOut("Windows 98");
        else if (minor == 90)
            ErrOut("Windows Me");
        else
            ErrOut("Windows 9x Derivative");
        break;
    // The NT line: 5.1 is logged as Windows XP with its service pack text, 4.0 as Windows NT, and
    // anything from 5.2 up, such as 6.1, reaches the last branch.
    case 2:
        if (major == 5 && minor == 0)
            ErrOut("Windows 2000 With %s", vi.szCSDVersion);
        else if (major == 5 && minor == 1)
            ErrOut("Windows XP %s", vi.szCSDVersion);
        else if (major <= 4)
            ErrOut("Windows NT %d.%d with %s", major, minor, vi.szCSDVersion);
        else
            // "Derivitive" as it stands: log readers match this text
            ErrOut("Windows NT Derivitive %d.%d ", major, minor);
        break;
    default:
        break;
    }
}

// Tests only whether the process can open its own token for queries. A failure shows a message
// box, which holds up initialisation until it is dismissed, and then initialisation goes on.
static void checkPrivileges(void)
{
    qelLogStatus("Checking for local machine privileges\n");
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        token.release(); // whatever the failed call left there is no handle
        MessageBoxA(NULL,
                    "Unable to check user rights.  Software requires administrator like rights on the local machine.",
                    "User right error", MB_OK);
    }
}

static void stopAjaService(void)
{
    qelLogStatus("Checking for AJA Device Service\n");
    UniqueService manager(OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS));
    // Without access to the service manager the step is skipped silently and initialisation
    // continues.
    if (!manager || manager.get() == INVALID_HANDLE_VALUE)
        return;
    SC_HANDLE service = OpenServiceA(manager.get(), "AJA Service",
                                     SERVICE_QUERY_STATUS | SERVICE_STOP | SERVICE_PAUSE_CONTINUE);
    if (service && service != INVALID_HANDLE_VALUE) {
        SERVICE_STATUS status;
        memset(&status, 0, sizeof(status));
        if (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED) {
            qelLogWarning("Found AJA Device Service running, stopping\n");
            SERVICE_STATUS after;
            ControlService(service, SERVICE_CONTROL_STOP, &after);
            // ControlService only requests the stop, so the service gets a second to act on it;
            // its state is not queried again.
            Sleep(1000);
        }
        // closed by hand: a failed close is logged
        if (!CloseServiceHandle(service))
            qelLogWarning("Unable to close AJA Device service");
    }
}

// Changes the working folder to the library's own folder (the modules'
// dependencies resolve from there); left as it is when the path does not fit.
static void enterLibraryFolder(void)
{
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(g_hInstance, path, MAX_PATH);
    // A return equal to the buffer size means the path was cut short, so it is rejected along with
    // 0, the failure value.
    if (n == 0 || n >= MAX_PATH)
        return;
    path[n] = 0;
    char *slash = strrchr(path, '\\');
    if (!slash)
        return;
    // Keeps the backslash: "C:\Q\lib.dll" becomes "C:\Q\", which stays valid even for a drive
    // root.
    slash[1] = 0;
    koOSChangeDir(path);
}

// True when one of the modules a failure counts for (every one but the
// LCD panel) answered other than 0 in the given step.
static bool anyModuleFailed(int32_t SubSystemModule::*result)
{
    static SubSystemModule *const counted[] = {
        &g_ksyncModule, &g_intModule, &g_httpdModule, &g_extModule, &g_netModule,
        &g_ctlModule, &g_orreryModule, &g_newFeatureModule, &g_udpCmdModule};
    for (SubSystemModule *m : counted)
        if (m->*result)
            return true;
    return false;
}

int32_t qelInitSubSystem(void)
{
    TraceScope trace("qel", "Init");
    if (g_subSystemInited)
        return 0;

    if (g_isRunning)
        qelLogWarning("QEL Subsystem is already running in another process");
    qelLogStatus("\nIsRunning = 1\n");
    g_isRunning = 1;

    qelProbeConfigStore();

    memset(&g_subSystemConfig, 0, sizeof(g_subSystemConfig));
    qelReadConfig();

    checkPrivileges();
    if (KillAjaService)
        stopAjaService();

    try {
        uint32_t one = 1;
        koCFGValueDword(KO_ROOT_PROGRAM, "Quorin\\Pellmere", "ProxyAppEnable", &one, KO_CFG_WRITE);

        ErrOut("Product Version %d.%d.%d.%d\n", 4, 2, 0, 0);
        ErrOut("File Version    %d.%d.%d.%d\n", 4, 2, 0, 377);
        ErrOut("Compiled %s at %s\n", __DATE__, __TIME__);
        logOsLine();

        char savedDir[MAX_PATH];
        koOSGetCWD(savedDir);
        enterLibraryFolder();

        for (ChannelSlot &slot : g_channelSlots) {
            slot.module = nullptr;
            slot.handle = 0;
        }
        const SubSystemConfig &c = g_subSystemConfig;

        clearModule(&g_intModule);
        if (!c.IgnoreInt)
            loadModule(&g_intModule, "qelint.dll", "int", LoadError,
                       "Unable to load qelInt required DLL for proper QEL subsystem operation");
        if (!c.IgnoreKSync)
            loadModule(&g_ksyncModule, "ksync.dll", "ksync", LoadWarning, "Unable to load KSync");
        if (!c.IgnoreHttpd) {
            clearModule(&g_httpdModule);
            if (!loadModule(&g_httpdModule, "qelhttpd2.dll", "qel", LoadStatus,
                            "HTTPD2 server not found, falling back to HTTPD")) {
                clearModule(&g_httpdModule);
                loadModule(&g_httpdModule, "qelhttpd.dll", "qel", LoadSilent, nullptr);
            }
        }
        clearModule(&g_netModule);
        if (!c.IgnoreNet)
            loadModule(&g_netModule, "qelnet2.dll", "qel", LoadSilent, nullptr);
        if (g_loadExternalModules) {
            clearModule(&g_extModule);
            if (!c.IgnoreExt)
                loadModule(&g_extModule, "qelext.dll", "ext", LoadWarning, "Unable to load qelExt");
            clearModule(&g_ctlModule);
            if (!c.IgnoreCtl)
                loadModule(&g_ctlModule, "qelctl.dll", "ctl", LoadWarning, "Unable to load qelCtl");
        }
        if (!c.IgnoreLCDPanel)
            loadModule(&g_lcdModule, "qellcd.dll", "lcd", LoadWarning, "Unable to load qelLcd");
        clearModule(&g_newFeatureModule);
        if (!c.IgnoreNewFeature)
            loadModule(&g_newFeatureModule, "qelnewfeature.dll", "qel", LoadSilent, nullptr);
        clearModule(&g_orreryModule);
        if (!c.IgnoreOrrery)
            loadModule(&g_orreryModule, "qelorrery.dll", "qel", LoadSilent, nullptr);
        clearModule(&g_udpCmdModule);
        if (!c.IgnoreUdpCmd)
            loadModule(&g_udpCmdModule, "qeludpcmd.dll", "qel", LoadSilent, nullptr);

        initModule(&g_ksyncModule, "KSync");
        initModule(&g_httpdModule, "WebServer");
        initModule(&g_intModule, "Direct");
        if (g_loadExternalModules) {
            initModule(&g_ctlModule, "SerialControl");
            initModule(&g_extModule, "ExternalSerial");
            initModule(&g_netModule, "TCP/IP-Network");
        }
        initModule(&g_orreryModule, "Orrery");
        initModule(&g_udpCmdModule, "UdpCmd");
        initModule(&g_lcdModule, "LCDPanel");
        initModule(&g_newFeatureModule, "NewFeature");

        koOSChangeDir(savedDir);
        g_subSystemInited = 1;

        if (anyModuleFailed(&SubSystemModule::initResult)) {
            ErrOut("qel:Init(0x%lX)", (unsigned long)(uint32_t)qelErrModuleInit);
            return qelErrModuleInit;
        }
        return 0;
    } catch (...) {
        qelLogWarning("EXP error on Init");
        return -1;
    }
}

int32_t qelStartSubSystem(void)
{
    TraceScope trace("qel", "Start");
    if (g_subSystemStarted)
        return 0;
    try {
        startModule(&g_ksyncModule, "KSync");
        startModule(&g_intModule, "Direct");
        startModule(&g_extModule, "ExternalSerial");
        startModule(&g_ctlModule, "SerialControl");
        startModule(&g_orreryModule, "Orrery");
        startModule(&g_udpCmdModule, "UdpCmd");
        startModule(&g_lcdModule, "LCDPanel");
        startModule(&g_newFeatureModule, "NewFeature");
        g_subSystemStarted = 1;
        if (anyModuleFailed(&SubSystemModule::startResult)) {
            ErrOut("qel:Start(0x%lX)", (unsigned long)(uint32_t)qelErrModuleInit);
            return qelErrModuleInit;
        }
        return 0;
    } catch (...) {
        qelLogWarning("EXP on start");
        return -1;
    }
}

// Also needs the modules loaded first, as its flag is set regardless. It returns 0 even when a
// start fails; the outcome is left in startResult and the log.
int32_t qelStartDeferredSubSystems(void)
{
    if (g_lateStartDone)
        return 0;
    startModule(&g_netModule, "TCP/IP-Network");
    startModule(&g_httpdModule, "WebServer");
    g_lateStartDone = 1;
    return 0;
}
