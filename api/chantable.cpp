// The table of opened channels: the open-all walk, channel resolution, the
// common dispatch and the small table exports.
#include "api.h"
#include "core.h"
#include "koutil.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

ChannelEntry *g_channelTable = nullptr;
uint32_t g_channelCount = 0;
uint32_t g_internalChannelCount = 0;
uint32_t g_networkChannelCount = 0;
volatile int32_t g_openingAllChannels = 0;
uint32_t g_useAbsoluteTC = 0;

// Readers copy rows under the shared side; a rebuild, a release and a
// reply stored into a row take the exclusive side, only for the copy.
// Never held across a call into the core.
static SRWLOCK g_channelTableLock = SRWLOCK_INIT;

// 256 core rows and the sync row
#define SCRATCH_ROWS 257

bool apiTableExists(void)
{
    return g_channelTable != nullptr && g_channelCount != 0;
}

bool apiResolves(int32_t channel)
{
    uint32_t ch = (uint32_t)channel;
    return OpenAllChannels(&ch, nullptr) == 0;
}

bool apiUsable(int32_t channel)
{
    return apiTableExists() && apiResolves(channel);
}

static bool tableBuilt(void)
{
    return g_channelCount != 0 && g_channelTable != nullptr && g_internalChannelCount != 0;
}

// An open failed when any of the three highest bits of the low word is set.
static bool openFailed(int64_t result)
{
    return (((uint32_t)(uint64_t)result) & 0xE0000000u) != 0;
}

static void readyLine(void)
{
    fputs("All channels opened, READY\n", stdout);
    fflush(stdout);
}

// Swaps the new rows in (or none) under the exclusive lock; frees the old.
static void replaceTable(ChannelEntry *rows, uint32_t count)
{
    ChannelEntry *old;
    {
        SrwLockGuard lock(&g_channelTableLock, SrwLockGuard::exclusive);
        old = g_channelTable;
        g_channelTable = rows;
        g_channelCount = count;
    }
    KOFree(old);
}

static int32_t networkEnabled(uint32_t n)
{
    char key[64];
    snprintf(key, sizeof(key), "QEL\\Network%u", n - 127);
    uint32_t enabled = 0;
    if (koCFGValueDword(KO_ROOT_PROGRAM, key, "Enabled", &enabled, KO_CFG_READ) != 0)
        enabled = 0;
    return enabled != 0;
}

// Walks core channels 0-255 and then the sync channel into the scratch
// rows. Counts start at 0 so a second initialisation does not double them.
static void walkChannels(ChannelEntry *scratch, uint32_t *rows, uint32_t *internals,
                         uint32_t *networks)
{
    *rows = *internals = *networks = 0;
    try {
        uint32_t n = 0;
        while (n < 256) {
            ChannelEntry *row = &scratch[*rows];
            int64_t h = qelOpen((int32_t)n);
            row->handle = (uint64_t)h;
            if (!openFailed(h)) {
                InitCmdRecord(&row->status, ctGetState);
                row->statusInterval = QEL_STATUS_INTERVAL_MS;
                (*rows)++;
                if (n < 64)
                    (*internals)++;
                else if (n >= 128)
                    (*networks)++;
                n++;
                continue;
            }
            row->handle = QEL_HANDLE_UNUSABLE;
            if (n < 64)
                n = 64;
            else if (n < 128)
                n = 128;
            else if (networkEnabled(n))
                n++;
            else
                break;
        }
    } catch (...) {
        // the rows opened so far stand; the sync channel is not opened
        return;
    }
    int64_t h = qelOpen(qelChannelSync);
    if (h != 0) {
        ChannelEntry *row = &scratch[*rows];
        memset(row, 0, sizeof(*row));
        row->handle = (uint64_t)h;
        (*rows)++;
    }
}

// Builds the table unless it exists or another thread is building it. The
// core's open lock is held throughout, the deferred start and the ready
// line included. 0, or what the failed initialisation or start answered.
static int32_t buildTable(uint64_t *handle)
{
    KoCritSecLock lock(&g_openLock);
    if (g_openingAllChannels || tableBuilt())
        return 0;
    g_openingAllChannels = 1;
    if (handle)
        *handle = 0;
    char appDir[260] = {0};
    koOSGetAppDir(appDir);
    koOSChangeDir(appDir);
    ChannelEntry *scratch = (ChannelEntry *)KOAlloc(sizeof(ChannelEntry) * SCRATCH_ROWS);
    if (scratch)
        ZeroMemoryFast(scratch, sizeof(ChannelEntry) * SCRATCH_ROWS);
    int32_t failed = 0;
    if (!scratch) {
        failed = -1;
    } else if (!apiTableExists()) {
        failed = qelInit();
        if (failed == 0)
            failed = qelStart();
    } else {
        qelReleaseChannels();
    }
    if (failed != 0) {
        KOFree(scratch);
        g_openingAllChannels = 0;
        return failed;
    }
    if (apiTableExists()) {
        // someone built it while the modules started
        KOFree(scratch);
        g_openingAllChannels = 0;
    } else {
        uint32_t rows = 0, internals = 0, networks = 0;
        walkChannels(scratch, &rows, &internals, &networks);
        ChannelEntry *table = nullptr;
        if (rows) {
            table = (ChannelEntry *)KOAlloc(sizeof(ChannelEntry) * rows);
            if (table)
                memcpy(table, scratch, sizeof(ChannelEntry) * rows);
            else
                rows = internals = networks = 0;
        }
        g_internalChannelCount = internals;
        g_networkChannelCount = networks;
        replaceTable(table, rows);
        KOFree(scratch);
        koOSChangeDir(appDir);
        g_openingAllChannels = 0;
    }
    qelStartDeferredSubSystems();
    readyLine();
    return 0;
}

// The row index (or the sync handle) a channel argument names in the
// table as it stands.
static int32_t resolveChannel(uint32_t *channel, uint64_t *handle)
{
    if (!apiTableExists())
        return -1;
    if (*channel == qelChannelSync) {
        if (handle)
            *handle = qelChannelSync;
        return 0;
    }
    if (*channel >= 128)
        *channel = (uint32_t)qelHandleToChannel(*channel);
    uint64_t h = 0;
    if (*channel == 0xFFFFFFFFu || !apiRowHandle(*channel, &h))
        return -1;
    if (handle)
        *handle = h;
    return h == QEL_HANDLE_UNUSABLE ? -1 : 0;
}

int32_t OpenAllChannels(uint32_t *channel, uint64_t *handle)
{
    if (!channel || *channel == 0xFFFFFFFFu)
        return -1;
    if (!g_locksInitialised) {
        koOSInitializeCriticalSection(&g_openLock);
        koOSInitializeCriticalSection(&g_editLock);
        g_locksInitialised = 1;
    }
    for (int i = 0; i < 99 && g_openingAllChannels; i++)
        Sleep(50);
    int32_t failed = buildTable(handle);
    if (failed != 0)
        return failed;
    return resolveChannel(channel, handle);
}

int32_t apiResolveRow(uint32_t channel)
{
    if (OpenAllChannels(&channel, nullptr) != 0 || channel == qelChannelSync)
        return -1;
    return (int32_t)channel;
}

int32_t DispatchChannelCmd(uint32_t channel, Orvex *record)
{
    uint64_t h = 0;
    if (OpenAllChannels(&channel, &h) != 0)
        return -1;
    return qelCmd((int64_t)h, record);
}

// Runs f on the row under the table lock (shared for readers, exclusive for
// writers); false when there is no such row.
template <typename F> static bool withRow(uint32_t row, bool exclusive, F f)
{
    SrwLockGuard lock(&g_channelTableLock, exclusive ? SrwLockGuard::exclusive : SrwLockGuard::shared);
    if (!g_channelTable || row >= g_channelCount)
        return false;
    f(g_channelTable[row]);
    return true;
}

bool apiRowHandle(uint32_t row, uint64_t *handle)
{
    return withRow(row, false, [&](ChannelEntry &e) { *handle = e.handle; });
}

bool apiCopyStatus(uint32_t row, Orvex *status, uint32_t *interval)
{
    return withRow(row, false, [&](ChannelEntry &e) {
        if (status)
            *status = e.status;
        if (interval)
            *interval = e.statusInterval;
    });
}

bool apiStoreStatus(uint32_t row, const Orvex *status)
{
    return withRow(row, true, [&](ChannelEntry &e) { e.status = *status; });
}

bool apiMarkLost(uint32_t row)
{
    return withRow(row, true, [&](ChannelEntry &e) {
        e.status.ctCmd = ctError;
        e.status.dwPosition = -1;
    });
}

bool apiCopyEdlCursor(uint32_t row, Orvex *cursor)
{
    return withRow(row, false, [&](ChannelEntry &e) { *cursor = e.edlCursor; });
}

bool apiStoreEdlCursor(uint32_t row, const Orvex *cursor)
{
    return withRow(row, true, [&](ChannelEntry &e) { e.edlCursor = *cursor; });
}

/* ---- exports ----------------------------------------------------------- */

extern "C" int32_t qelGetMaxChannels(void)
{
    if (g_channelCount == 0) {
        uint32_t ch = 0;
        OpenAllChannels(&ch, nullptr);
    }
    return (int32_t)g_channelCount;
}

extern "C" int32_t qelGetMaxInternalChannels(void)
{
    if (g_internalChannelCount == 0) {
        uint32_t ch = 0;
        OpenAllChannels(&ch, nullptr);
    }
    return (int32_t)g_internalChannelCount;
}

extern "C" int32_t qelGetMaxNetworkChannels(void)
{
    if (g_internalChannelCount == 0) {
        uint32_t ch = 0;
        OpenAllChannels(&ch, nullptr);
    }
    return (int32_t)g_networkChannelCount;
}

extern "C" int64_t qelChannelToHandle(int32_t channel)
{
    uint32_t ch = (uint32_t)channel;
    uint64_t h = 0;
    if (OpenAllChannels(&ch, &h) != 0)
        return -1;
    return (int64_t)h;
}

extern "C" int32_t qelHandleToChannel(uint64_t handle)
{
    SrwLockGuard lock(&g_channelTableLock, SrwLockGuard::shared);
    if (g_channelTable) {
        for (uint32_t i = 0; i < g_channelCount; i++) {
            if (g_channelTable[i].handle == handle)
                return (int32_t)i;
        }
    }
    return -1;
}

extern "C" int32_t qelGetChannelName(int32_t channel, char *name)
{
    uint32_t ch = (uint32_t)channel;
    uint64_t h = 0;
    if (OpenAllChannels(&ch, &h) != 0)
        return -1;
    Orvex r;
    InitRequestRecord(&r, ctGetValue);
    r.dwCmdAlt = gsChannelName;
    DispatchChannelCmd((uint32_t)channel, &r);
    if (!name)
        return qelChannelNameSize;
    GetRecordText(&r, ORVEX_TEXT_OFFSET, name, qelChannelNameSize);
    if (name[0] == 0) {
        if (h == qelChannelSync)
            snprintf(name, qelChannelNameSize, "Sync");
        else if (h >= 128)
            snprintf(name, qelChannelNameSize, "Net %lld", (long long)h);
        else if (h >= 64)
            snprintf(name, qelChannelNameSize, "Ext %lld", (long long)h);
        else
            snprintf(name, qelChannelNameSize, "Int %lld", (long long)h);
    }
    return 0;
}

extern "C" int32_t qelGetChannelType(int32_t channel)
{
    uint32_t ch = (uint32_t)channel;
    uint64_t h = 0;
    if (OpenAllChannels(&ch, &h) != 0)
        return -1;
    if (h == qelChannelSync)
        return qelChannelTypeSync;
    if (h < 64)
        return qelChannelTypeInternal;
    if (h < 128)
        return qelChannelTypeExternal;
    return qelChannelTypeNetwork;
}

extern "C" int32_t qelShowConfigDialog(int32_t channel, uint32_t hWnd)
{
    uint32_t ch = (uint32_t)channel;
    uint64_t h = 0;
    if (OpenAllChannels(&ch, &h) != 0)
        return -1;
    // a window handle value widens with its sign, as handles do on 64 bits
    return qelConfigure((int32_t)(uint32_t)h, (intptr_t)(int32_t)hWnd);
}

extern "C" int32_t qelEnableChannels(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
{
    g_internalChannelCount = 0;
    g_networkChannelCount = 0;
    return 0;
}

extern "C" int32_t qelReleaseChannels(void)
{
    if (g_channelTable)
        replaceTable(nullptr, 0);
    return 0;
}

extern "C" int32_t qelIsOpen(void)
{
    return g_channelCount != 0;
}

extern "C" uint32_t qelSetUseAbsoluteTC(uint32_t value)
{
    g_useAbsoluteTC = value;
    return value;
}

extern "C" void qelFreeString(char *text)
{
    if (text)
        KOFree(text);
}

char *apiDupString(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text) + 1;
    char *copy = (char *)KOAlloc(n);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}
