// Defaults written by a reset of this program's keys: every value that the
// concentrator's store probes and readers look for, so a start after a reset
// finds them.
#include "koutil_internal.h"
#include "qel.h"

static const CfgDefault kDefaults[] = {
    // core switches
    {"QEL\\Config", "IgnoreKSync", 0, nullptr},
    {"QEL\\Config", "IgnoreInt", 0, nullptr},
    {"QEL\\Config", "IgnoreHttpd", 0, nullptr},
    {"QEL\\Config", "IgnoreExt", 0, nullptr},
    {"QEL\\Config", "IgnoreNet", 0, nullptr},
    {"QEL\\Config", "IgnoreCtl", 0, nullptr},
    {"QEL\\Config", "IgnoreLCDPanel", 1, nullptr},
    {"QEL\\Config", "IgnoreOrrery", 1, nullptr},
    {"QEL\\Config", "IgnoreUdpCmd", 1, nullptr},
    {"QEL\\Config", "IgnoreNewFeature", 1, nullptr},
    {"QEL\\Config", "AllowIndependentChannelConfigs", 0, nullptr},
    {"QEL\\Config", "EnableAppPipeServer", 0, nullptr},
    {"QEL\\Config", "DebugVBlank", 0xFFFFFFFFu, nullptr},
    {"QEL\\Config", "DebugVCross", 0xFFFFFFFFu, nullptr},
    {"QEL\\Config", "DebugChannels", 0, nullptr},
    {"QEL\\Config", "DisableOpenAllChannels", 0, nullptr},
    {"QEL\\Config", "EditRecorder", 0, nullptr},
    {"QEL\\Config", "EditChannelMask", 3, nullptr},
    {"QEL\\Config", "EditRecordChannel", 1, nullptr},
    {"QEL\\Config", "EditPlayChannel", 0, nullptr},
    {"QEL\\Config", "KillAjaService", 1, nullptr},
    // internal channels: media folder of each (empty: not configured)
    {"QEL\\Internal0", "Enabled", 1, nullptr},
    {"QEL\\Internal0", "Dir", 0, ""},
    {"QEL\\Internal1", "Enabled", 1, nullptr},
    {"QEL\\Internal1", "Dir", 0, ""},
    // network peers: none enabled
    {"QEL\\Network1", "Enabled", 0, nullptr},
    {"QEL\\Advanced\\Pevrin", "DisableWave", 0, nullptr},
    {"Quorin\\Pellmere", "ProxyAppEnable", 0, nullptr},
    // metabase debug switches: family log, and the fixed debug log file
    {"QEL\\Config", "zem_dbmsg", 0, nullptr},
    {"QEL\\Config", "zem_log", 0, nullptr},
    // guard words of the terminate request and of the system commands
    {"QEL\\Config", "TerminateGuard1", QEL_TERMINATE_GUARD1, nullptr},
    {"QEL\\Config", "TerminateGuard2", QEL_TERMINATE_GUARD2, nullptr},
    {"QEL\\Config", "TerminateGuard3", QEL_TERMINATE_GUARD3, nullptr},
    {"QEL\\Config", "TerminateGuardText", 0, QEL_TERMINATE_GUARD_TEXT},
    {"QEL\\Config", "CloseAppGuard1", QEL_CLOSEAPP_GUARD1, nullptr},
    {"QEL\\Config", "CloseAppGuard2", QEL_CLOSEAPP_GUARD2, nullptr},
    {"QEL\\Config", "CloseAppGuard3", QEL_CLOSEAPP_GUARD3, nullptr},
    {"QEL\\Config", "RestartGuard1", QEL_RESTART_GUARD1, nullptr},
    {"QEL\\Config", "RestartGuard2", QEL_RESTART_GUARD2, nullptr},
    {"QEL\\Config", "RestartShutdownWord", QEL_RESTART_SEL_SHUTDOWN, nullptr},
    {"QEL\\Config", "RestartRebootWord", QEL_RESTART_SEL_REBOOT, nullptr},
    {"QEL\\Config", "InstallGuard1", QEL_INSTALL_GUARD1, nullptr},
    {"QEL\\Config", "InstallGuard2", QEL_INSTALL_GUARD2, nullptr},
    {"QEL\\Config", "InstallGuard3", QEL_INSTALL_GUARD3, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const CfgDefault *cfgDefaults()
{
    return kDefaults;
}
