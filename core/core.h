// core.h - the concentrator core's process-wide state and internal steps.
// Internal to qel.dll; the public interface is qel.h.
#ifndef QEL_CORE_H
#define QEL_CORE_H

#include "qel.h"
// the public headers of the subsystems the core calls back into
#include "../api/qelapi.h"
#include "../metabase/qelmeta.h"
#include "koutil.h"
#include "scoped.h"   // CritSecLock, SrwLockGuard and the owning handles
#include <windows.h>
#include <stdint.h>

// ---- log formats of the core ---------------------------------------------
#define QEL_FMT_STATUS  "STATUS(qelLOAD): %s\n"
#define QEL_FMT_CAUTION "CAUTION(qelLOAD): %s\n"
#define QEL_FMT_WARNING "WARNING(qelLOAD): %s\n"
#define QEL_FMT_ERROR   "ERROR(qelLOAD): %s\n"

void qelLogStatus(const char *text);
void qelLogCaution(const char *text);
void qelLogWarning(const char *text);
void qelLogError(const char *text);

// ---- scope helpers -------------------------------------------------------

// Holds one of the core's sections, made with koOSInitializeCriticalSection,
// for the lifetime of the scope: entered and left through the same library
// that made it (CritSecLock is for sections made with the plain calls).
class KoCritSecLock {
public:
    explicit KoCritSecLock(CRITICAL_SECTION *lock) : m_lock(lock) { koOSEnterCriticalSection(m_lock); }
    ~KoCritSecLock() { koOSLeaveCriticalSection(m_lock); }
    KoCritSecLock(const KoCritSecLock &) = delete;
    KoCritSecLock &operator=(const KoCritSecLock &) = delete;

private:
    CRITICAL_SECTION *m_lock;
};

// Writes "\n[prefix] step() " on entry and "Done[prefix] step().\n" on exit.
class TraceScope {
public:
    TraceScope(const char *prefix, const char *step);
    ~TraceScope();
    TraceScope(const TraceScope &) = delete;
    TraceScope &operator=(const TraceScope &) = delete;

private:
    char m_prefix[261];
    char m_step[261];
};

// ---- request records (orvex.cpp) ----------------------------------------
// Beside the public InitCmdRecord and CopyClipName (qel.h): what every
// request the library builds itself starts from.

// The request template: zero, magic, size 1116, channel -1, the command,
// flags 0, speed not set, all masks, dwCmdAlt 0, positions -1.
void InitRequestRecord(Orvex *record, uint32_t command);
// The request template for a value command (GetValue, SetValue,
// ValueSupport): cfCmdAlt and the given flags, the value code in dwCmdAlt.
void InitValueRequest(Orvex *record, uint32_t command, uint32_t code, uint32_t flags);

// Copies a zero-terminated text into the record from offset 76 or 85 (or
// any text field), cut to fit what remains of the record.
void PutRecordText(Orvex *record, size_t offset, const char *text);

// Copies the text from offset `offset` of a reply into a caller buffer of
// `size` bytes, stopping at the record's end; always terminated.
void GetRecordText(const Orvex *record, size_t offset, char *buffer, size_t size);

// ---- entry-point globals (DllMain) --------------------------------------
extern HINSTANCE g_hInstance;
extern HANDLE g_hProcess;
extern CRITICAL_SECTION g_openLock;   // re-entrant: qelOpen, the core's open, the open-all
extern CRITICAL_SECTION g_editLock;   // two steps of the edit pairing
extern volatile int32_t g_locksInitialised;

// ---- configuration (config.cpp) -----------------------------------------
struct SubSystemConfig {
    int32_t IgnoreKSync;
    int32_t IgnoreHttpd;
    int32_t IgnoreInt;
    int32_t IgnoreExt;
    int32_t IgnoreNet;
    int32_t IgnoreCtl;
    int32_t IgnoreLCDPanel;
    int32_t IgnoreOrrery;
    int32_t IgnoreNewFeature;
    int32_t IgnoreUdpCmd;
    int32_t AllowIndependentChannelConfigs;
};
extern SubSystemConfig g_subSystemConfig;

extern int32_t EnableAppPipeServer;
extern int32_t DebugVBlank;
extern int32_t DebugVCross;
extern int32_t DebugChannels;
extern int32_t DisableOpenAllChannels;
extern int32_t EditRecorder;
extern int32_t EditChannelMask;
extern int32_t EditRecordChannel;
extern int32_t EditPlayChannel;
extern int32_t KillAjaService;

#define QEL_CONFIG_KEY "QEL\\Config"

// Reads every core setting, writing back the defaults of missing ones.
int32_t qelReadConfig(void);
// The store probes that run before the reader (each may reset the store).
void qelProbeConfigStore(void);

// ---- module records (subsystem.cpp) -------------------------------------
typedef int32_t (*ModInitFn)(void);
typedef int32_t (*ModStartFn)(void);
typedef int32_t (*ModQuitFn)(void);
typedef int64_t (*ModOpenFn)(int32_t subChannel);
typedef int32_t (*ModConfigureFn)(int32_t subChannel, intptr_t config);
typedef int32_t (*ModCmdFn)(int64_t handle, Orvex *record);
typedef int32_t (*ModCloseFn)(int64_t handle);

struct SubSystemModule {
    HMODULE volatile library;   // null = not loaded (or being unloaded)
    volatile LONG calls;        // threads inside one of its entries now
    int32_t initResult;
    int32_t startResult;
    ModInitFn Init;
    ModStartFn Start;
    ModQuitFn Quit;
    ModOpenFn Open;
    ModConfigureFn Configure;
    ModCmdFn Cmd;
    ModCloseFn Close;
};

extern SubSystemModule g_intModule;
extern SubSystemModule g_ksyncModule;
extern SubSystemModule g_httpdModule;
extern SubSystemModule g_netModule;
extern SubSystemModule g_extModule;
extern SubSystemModule g_ctlModule;
extern SubSystemModule g_lcdModule;
extern SubSystemModule g_newFeatureModule;
extern SubSystemModule g_orreryModule;
extern SubSystemModule g_udpCmdModule;

// Unloads the module's library and clears its record. A library that a
// thread is still inside after limitMs is left loaded (its code must not
// go from under that thread); false then.
bool qelFreeModule(SubSystemModule *module, DWORD limitMs = 0);

// How long a close or an unload waits for the calls still inside a channel
// or a module before it leaves it as it is.
#define QEL_CALL_WAIT_MS 3000

// True once *calls is 0, waiting at most limitMs.
bool qelCallsEnded(volatile LONG *calls, DWORD limitMs);

// Counts the calling thread as inside a call into the module for the
// scope. Only while loaded() may an entry be called: the unload lets go of
// the library first and then waits for the count.
class ModuleCall {
public:
    explicit ModuleCall(SubSystemModule *module) : m_module(module) { InterlockedIncrement(&m_module->calls); }
    ~ModuleCall() { InterlockedDecrement(&m_module->calls); }
    bool loaded() const { return m_module->library != NULL; }
    ModuleCall(const ModuleCall &) = delete;
    ModuleCall &operator=(const ModuleCall &) = delete;

private:
    SubSystemModule *m_module;
};

extern volatile int32_t g_subSystemInited;
extern volatile int32_t g_subSystemStarted;
extern volatile int32_t g_lateStartDone;
extern volatile uint8_t g_loadExternalModules;
// One word shared by every process that loads the library.
extern volatile int32_t g_isRunning;

int32_t qelInitSubSystem(void);
int32_t qelStartSubSystem(void);
int32_t qelStartDeferredSubSystems(void);

// ---- channel slots (slots.cpp) ------------------------------------------
struct ChannelSlot {
    SubSystemModule *volatile module;   // null = free
    uint64_t handle;
    volatile LONG calls;                // commands inside the channel now
    volatile LONG stuck;                // a close gave up waiting for them
    volatile LONG closing;              // a close is under way: no open now
};
extern ChannelSlot g_channelSlots[qelChannelSlots];

// Counts a command as inside the slot for the scope (see ModuleCall).
class SlotCall {
public:
    explicit SlotCall(ChannelSlot *slot) : m_slot(slot) { InterlockedIncrement(&m_slot->calls); }
    ~SlotCall()
    {
        if (InterlockedDecrement(&m_slot->calls) == 0)
            InterlockedExchange(&m_slot->stuck, 0);
    }
    SlotCall(const SlotCall &) = delete;
    SlotCall &operator=(const SlotCall &) = delete;

private:
    ChannelSlot *m_slot;
};

extern int64_t g_editPlayOpen;
extern int64_t g_editRecordOpen;
extern int32_t g_openAllResult;   // -3 until the open-all has run

int64_t callOpen(uint32_t channel, uint32_t subChannel);
int32_t callConfigure(uint32_t channel, uint32_t subChannel, intptr_t config);
int32_t callCmd(uint32_t channel, Orvex *record);
int32_t callClose(uint32_t channel);
int64_t qelOpenDirectChannel(int32_t channel);
int64_t qelOpenSubSystem(int32_t channel);
int32_t qelConfigureSubSystem(int32_t channel, intptr_t config);
int32_t qelCloseSubSystem(int32_t channel);

// Core number a 64-bit channel argument names; 0xFFFFFFFF when none fits.
uint32_t qelChannelNumber(int64_t channel);

// ---- quit (quit.cpp) ----------------------------------------------------
extern volatile int32_t g_quitDone;
int32_t qelQuitSubSystem(void);

// ---- lifecycle (lifecycle.cpp) ------------------------------------------
extern volatile uint8_t g_inProcess;
extern volatile uint8_t g_serviceMode;

// ---- router (router.cpp) ------------------------------------------------
int32_t qelCmdSubSystem(int64_t channel, Orvex *record);

// ---- pipe entry points (pipe client and server) --------------------------
extern "C" {
int32_t qelPipeClientConnect(void);
int64_t qelPipeClientOpen(int32_t channel);
int32_t qelPipeClientCmd(int64_t channel, Orvex *record);
int32_t qelPipeClientClose(int64_t channel);
void qelPipeClientQuit(void);
// True while this process is a pipe client with its pipe open.
bool qelPipeClientConnected(void);
void qelPipeServerStop(void);
}

// ---- the timecode library (timecode.cpp) ---------------------------------
// Only its ordinals are fixed (HOROLOG_ORD_* in horolog.h), so its entries
// are looked up by number, never imported by name; null when the library
// or the entry is missing.
FARPROC qelHorologEntry(WORD ordinal);
typedef int32_t (*HorologMaxFrameFn)(int32_t flags);
typedef int32_t (*HorologTextToFramesFn)(const char *text, int32_t flags, int32_t *frames);
typedef char *(*HorologFramesToTextFn)(int32_t frames, int32_t flags, char *text);

// ---- the channel table (api/) -------------------------------------------
extern volatile int32_t g_openingAllChannels;   // set while the open-all walks

// ---- the control (activex/module.cpp) -----------------------------------
// DllMain's COM steps: attach starts the module object, detach ends it.
extern "C" void qelComDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// ---- metabase ---------------------------------------------------------------
// Its internal entry points the core calls, beyond qelmeta.h: declared here
// alone (the metabase's own header includes this one).
// The record interface with the wrapper's exceptions let through to the
// router's guard (the export qelMetaBaseCmd stops them itself).
int32_t MetaBaseCmd(Orvex *record);
extern "C" void MetaBaseStopInternalThreads(void);
// The same from the library's unload (under the loader lock): no waiting
// for a thread that is inside a call.
extern "C" void MetaBaseStopThreadsAtUnload(void);

#endif
