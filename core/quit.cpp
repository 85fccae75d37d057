// Sub-system quit: close every channel, quit the modules in their fixed
// order, unload them.
#include "core.h"
#include <stdio.h>

// Shuts the sub-system down in stages: channels are closed first, then the loaded modules quit
// through their function pointers, and libraries are unloaded only after that, since those
// pointers lead into them. The helpers catch exceptions themselves, so one failing module does not
// keep the next from its turn. The flag below outlives a single call and limits the module stage
// to one completed pass per process.
volatile int32_t g_quitDone = 0;

// Calls the module's Quit when it is loaded; the answer becomes the result.
static void quitModule(SubSystemModule *m, const char *label, int32_t *result)
{
    // A skipped or throwing module leaves the earlier result in place; otherwise the latest answer
    // wins, so a -1 from SerialControl is lost when Direct later answers 0.
    if (!m->library || !m->Quit)
        return;
    try {
        *result = m->Quit();
        // The top bit marks a failure, so negative answers are logged, but the sequence goes on.
        if (*result & 0x80000000)
            ErrOut("Fail Load Quit <%s>", label);
    } catch (...) {
        ErrOut("Fail Load Quit <%s> EXP", label);
    }
}

static void unloadModule(SubSystemModule *m, const char *label)
{
    if (!m->library)
        return;
    try {
        ErrOut("Free <%s>", label);
        // bounded: a library a thread is still inside stays loaded
        if (!qelFreeModule(m, QEL_CALL_WAIT_MS)) {
            char line[96];
            snprintf(line, sizeof(line), "Module <%s> still in a call, left loaded", label);
            qelLogCaution(line);
        }
    } catch (...) {
        ErrOut("Fail Free <%s> EXP", label);
    }
}

static void closeRange(int32_t first, int32_t last, const char *failText)
{
    try {
        // The first non-zero close ends the range: if channel 3 fails, 4 to 63 are not tried here.
        for (int32_t n = first; n <= last; n++)
            if (qelClose(n) != 0)
                break;
    } catch (...) {
        ErrOut("%s", failText);
    }
}

int32_t qelQuitSubSystem(void)
{
    TraceScope trace("qel", "Quit");
    if (!g_subSystemStarted && !g_subSystemInited)
        return 0;
    int32_t result = 0;
    try {
        closeRange(0, 63, "Exception Closing internal channels");
        closeRange(64, 127, "Exception Closing external channels");
        closeRange(128, 255, "Exception Closing network channels");
        qelClose(qelChannelSync);
        qelClose(qelChannelSync2);
        ErrOut("Closed channels now Quit");
        // Cleared ahead of the g_quitDone test so that both paths leave the flags at 0, and a
        // repeated call returns at the top.
        g_subSystemStarted = 0;
        g_subSystemInited = 0;

        MetaBaseStopInternalThreads();

        uint32_t zero = 0;
        koCFGValueDword(KO_ROOT_PROGRAM, "Quorin\\Pellmere", "ProxyAppEnable", &zero, KO_CFG_WRITE);

        if (g_quitDone) {
            // The modules quit once per process; the flag and the table must
            // still go, or the next initialisation finds them stale.
            g_isRunning = 0;
            qelReleaseChannels();
            return 0;
        }
        g_quitDone = 1;

        Sleep(100);
        qelLogStatus("QEL Quit");

        quitModule(&g_netModule, "TCP/IP-Network", &result);
        quitModule(&g_lcdModule, "LCDPanel", &result);
        quitModule(&g_orreryModule, "Orrery", &result);
        quitModule(&g_udpCmdModule, "UdpCmd", &result);
        quitModule(&g_newFeatureModule, "NewFeature", &result);

        if (g_ksyncModule.library && g_ksyncModule.Close) {
            try {
                g_ksyncModule.Close(qelChannelSync);
            } catch (...) {
            }
            try {
                g_ksyncModule.Close(qelChannelSync2);
            } catch (...) {
            }
        }

        quitModule(&g_extModule, "ExternalSerial", &result);
        quitModule(&g_ctlModule, "SerialControl", &result);

        qelLogStatus("QEL Quit Channels");
        // Catches channels that closeRange never reached after stopping early. Each close has its
        // own try, so one exception does not end the sweep, and it must run before KSync and
        // Direct quit below.
        for (int n = qelChannelSlots - 1; n >= 0; n--) {
            if (!g_channelSlots[n].module)
                continue;
            try {
                callClose((uint32_t)n);
            } catch (...) {
            }
        }

        quitModule(&g_ksyncModule, "KSync", &result);
        quitModule(&g_intModule, "Direct", &result);

        unloadModule(&g_ctlModule, "SerialControl");
        unloadModule(&g_lcdModule, "LCDPanel");
        unloadModule(&g_udpCmdModule, "UdpCmd");
        unloadModule(&g_orreryModule, "Orrery");
        unloadModule(&g_newFeatureModule, "NewFeature");
        unloadModule(&g_ksyncModule, "KSync");
        unloadModule(&g_intModule, "Direct");
        unloadModule(&g_extModule, "ExternalSerial");

        g_subSystemInited = 0;
        g_subSystemStarted = 0;
    } catch (...) {
        qelLogWarning("EXP on Quit");
        g_quitDone = 0;
        return -1;
    }

    // Whatever the answer, a later initialisation in this process must not
    // find a stale channel table or a running flag.
    if (result != -1) {
        // Only an exact -1 keeps the web server loaded; other negative results still get here. Its
        // own answer then replaces the result returned to the caller.
        quitModule(&g_httpdModule, "WebServer", &result);
        unloadModule(&g_httpdModule, "WebServer");
    }
    g_isRunning = 0;
    qelReleaseChannels();
    return result;
}
