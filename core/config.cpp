// The core's settings under "QEL\Config": read once per initialisation,
// missing ones written back with their defaults.
#include "core.h"

SubSystemConfig g_subSystemConfig;

int32_t EnableAppPipeServer = 0;
int32_t DebugVBlank = -1;
int32_t DebugVCross = -1;
int32_t DebugChannels = 0;
int32_t DisableOpenAllChannels = 0;
int32_t EditRecorder = 0;
int32_t EditChannelMask = 0;
int32_t EditRecordChannel = 1;
int32_t EditPlayChannel = 0;
int32_t KillAjaService = 1;

// Direction of the ordinary reads: 1 once the store proved unwritable, so
// every read becomes a write of the value in memory.
static int s_direction = KO_CFG_READ;

static int cfgDword(const char *key, const char *name, int32_t *value, int direction)
{
    return koCFGValueDword(KO_ROOT_PROGRAM, key, name, (uint32_t *)value, direction);
}

// Read X; when that fails take the default and write it back. True when
// the first call failed (the value was missing).
static bool readSetting(const char *name, int32_t *value, int32_t def)
{
    if (cfgDword(QEL_CONFIG_KEY, name, value, s_direction) == 0)
        return false;
    *value = def;
    cfgDword(QEL_CONFIG_KEY, name, value, KO_CFG_WRITE);
    return true;
}

int32_t qelReadConfig(void)
{
    SubSystemConfig &c = g_subSystemConfig;

    // The sync module is always loaded: the switch is reset at every start.
    s_direction = cfgDword(QEL_CONFIG_KEY, "IgnoreKSync", &c.IgnoreKSync, KO_CFG_WRITE) != 0 ? KO_CFG_WRITE
                                                                                           : KO_CFG_READ;
    readSetting("IgnoreKSync", &c.IgnoreKSync, 0);

    readSetting("IgnoreInt", &c.IgnoreInt, 0);
    readSetting("IgnoreHttpd", &c.IgnoreHttpd, 0);
    readSetting("IgnoreExt", &c.IgnoreExt, 0);
    readSetting("IgnoreNet", &c.IgnoreNet, 0);
    readSetting("IgnoreCtl", &c.IgnoreCtl, 0);
    readSetting("IgnoreLCDPanel", &c.IgnoreLCDPanel, 1);
    readSetting("IgnoreOrrery", &c.IgnoreOrrery, 1);
    readSetting("IgnoreUdpCmd", &c.IgnoreUdpCmd, 1);
    readSetting("IgnoreNewFeature", &c.IgnoreNewFeature, 1);
    readSetting("AllowIndependentChannelConfigs", &c.AllowIndependentChannelConfigs, 0);
    readSetting("EnableAppPipeServer", &EnableAppPipeServer, 0);
    readSetting("DebugVBlank", &DebugVBlank, -1);
    readSetting("DebugVCross", &DebugVCross, -1);
    readSetting("DebugChannels", &DebugChannels, 0);
    readSetting("DisableOpenAllChannels", &DisableOpenAllChannels, 0);

    // No default: a missing value is written back as it stands.
    if (cfgDword(QEL_CONFIG_KEY, "EditRecorder", &EditRecorder, s_direction) != 0)
        cfgDword(QEL_CONFIG_KEY, "EditRecorder", &EditRecorder, KO_CFG_WRITE);

    switch (EditRecorder) {
    case 0:
        break;
    case 2500:
        EditChannelMask = 7;
        EditPlayChannel = 2;
        EditRecordChannel = 0;
        break;
    case 2508:
        EditChannelMask = 0x77;
        EditPlayChannel = 2;
        EditRecordChannel = 0;
        break;
    case 3000:
        EditChannelMask = 3;
        EditPlayChannel = 0;
        EditRecordChannel = 1;
        break;
    default:
        // A partly configured pair leaves the mode off for this run.
        if (readSetting("EditChannelMask", &EditChannelMask, 3))
            EditRecorder = 0;
        if (readSetting("EditRecordChannel", &EditRecordChannel, 1))
            EditRecorder = 0;
        if (readSetting("EditPlayChannel", &EditPlayChannel, 0))
            EditRecorder = 0;
        break;
    }
    return 0;
}

static void probe(const char *key, const char *name, const char *message)
{
    uint32_t scratch = 0;
    if (koCFGValueDword(KO_ROOT_PROGRAM, key, name, &scratch, KO_CFG_READ) != 0) {
        qelLogError(message);
        koCFGDefaultQEL(KO_ROOT_PROGRAM);
    }
}

void qelProbeConfigStore(void)
{
    // "reseting" as it stands: log readers match these texts
    probe("QEL\\Internal0", "Enabled", "Unable to get internal0 Enabled setting - reseting config");
    probe("QEL\\Advanced\\Pevrin", "DisableWave", "Unable to get pevrin DisableWave setting - reseting config");
    probe(QEL_CONFIG_KEY, "IgnoreInt", "Unable to get config IgnoreInt setting - reseting config");
    if (cfgDword(QEL_CONFIG_KEY, "KillAjaService", &KillAjaService, KO_CFG_READ) != 0)
        cfgDword(QEL_CONFIG_KEY, "KillAjaService", &KillAjaService, KO_CFG_WRITE);
}
