// Channel slots: which module serves each core channel 0-255 and the handle
// its Open gave; open, configure and close by core number.
#include "core.h"
#include <stdio.h>
#include <string.h>

// Keeps for each core channel the serving module and its handle, and turns channel numbers into
// calls on that module. An open brings the subsystem up if needed, then picks the module by range:
// direct, external or network. The module must stand in the slot before callOpen or callConfigure
// can find it, so each failed attempt clears the slot again. Opens are serialized by g_openLock;
// commands, configuration and closes do not take it here. In edit-recorder mode channel 0 stands
// for a pair of direct channels.
ChannelSlot g_channelSlots[qelChannelSlots];

// What opening each half of the edit pair returned: its channel number, or -1 if it failed. The
// close uses these numbers.
int64_t g_editPlayOpen = -1;
int64_t g_editRecordOpen = -1;
// -3 means not asked yet; qelOpenSubSystem fills it in only while it holds that value.
int32_t g_openAllResult = -3;

uint32_t qelChannelNumber(int64_t channel)
{
    // A plain cast would turn 0x100000000 into channel 0. Anything out of range becomes 0xFFFFFFFF
    // instead, which the slot functions refuse.
    if (channel < 0 || channel > 0xFFFFFFFFll)
        return 0xFFFFFFFFu;
    return (uint32_t)channel;
}

static bool editMode(void)
{
    return EditRecorder != 0;
}

int64_t callOpen(uint32_t n, uint32_t sub)
{
    if (n >= qelChannelSlots)
        return -1;
    SubSystemModule *m = g_channelSlots[n].module;
    if (!m)
        return -1;
    ModuleCall call(m);
    if (!call.loaded() || !m->Open)
        return -1;
    try {
        return m->Open((int32_t)(sub & 63));
    } catch (...) {
        qelLogCaution("qelOpen:Exp ");
        return -1;
    }
}

int32_t callConfigure(uint32_t n, uint32_t sub, intptr_t cfg)
{
    if (n >= qelChannelSlots) {
        ErrOut("qel:callConfigure(0x%lX)", (unsigned long)(uint32_t)qelErrChannelRange);
        return qelErrChannelRange;
    }
    SubSystemModule *m = g_channelSlots[n].module;
    if (!m)
        return -1;
    ModuleCall call(m);
    if (!call.loaded() || !m->Configure)
        return -1;
    try {
        return m->Configure((int32_t)(sub & 63), cfg);
    } catch (...) {
        qelLogCaution("qelConfigure:Exp ");
        return -1;
    }
}

int32_t callCmd(uint32_t n, Orvex *record)
{
    if (n >= qelChannelSlots) {
        ErrOut("qel:callCmd(0x%lX)", (unsigned long)(uint32_t)qelErrChannelRange);
        return qelErrChannelRange;
    }
    // Counted in the slot before it is read: a close running beside us
    // either finds the count or has freed the slot before we look.
    ChannelSlot &slot = g_channelSlots[n];
    SlotCall inSlot(&slot);
    SubSystemModule *m = slot.module;
    uint64_t handle = slot.handle;
    if (!m)
        return -1;
    ModuleCall call(m);
    if (!call.loaded() || !m->Cmd)
        return -1;
    return m->Cmd((int64_t)handle, record);
}

// Frees the slot for the commands that come from now on and waits for the
// ones inside it. A channel still busy after the wait is not closed under
// its call: the slot gets its module back (unless an open took it
// meanwhile) and null is answered. Once a wait gave up, the next close of
// the same busy channel (the quit tries more than one) does not wait again.
static SubSystemModule *detachSlot(uint32_t n)
{
    ChannelSlot &slot = g_channelSlots[n];
    InterlockedExchange(&slot.closing, 1);
    SubSystemModule *m = (SubSystemModule *)InterlockedExchangePointer((PVOID volatile *)&slot.module, NULL);
    if (!m) {
        InterlockedExchange(&slot.closing, 0);
        return m;
    }
    if (qelCallsEnded(&slot.calls, slot.stuck ? 0 : QEL_CALL_WAIT_MS)) {
        InterlockedExchange(&slot.stuck, 0);
        return m;
    }
    InterlockedExchange(&slot.stuck, 1);
    // the call may have ended between the wait and the mark
    if (slot.calls <= 0) {
        InterlockedExchange(&slot.stuck, 0);
        return m;
    }
    InterlockedCompareExchangePointer((PVOID volatile *)&slot.module, m, NULL);
    InterlockedExchange(&slot.closing, 0);
    char line[96];
    snprintf(line, sizeof(line), "Channel %ld still in a call, not closed", (long)n);
    qelLogCaution(line);
    return nullptr;
}

// The end of a close that detachSlot let go on: the slot opens again.
static void endClose(ChannelSlot &slot)
{
    slot.handle = 0;
    InterlockedExchange(&slot.closing, 0);
}

// The module's Close of a slot that detachSlot gave.
static int32_t closeModuleChannel(SubSystemModule *m, uint64_t handle, int32_t result)
{
    ModuleCall call(m);
    if (call.loaded() && m->Close)
        result = m->Close((int64_t)handle);
    return result;
}

// Closes one slot: *result gets the module's answer, -1 when the channel is
// still busy and left open, and stays as it was when nothing is open there.
static void closeSlot(int32_t ch, const char *failFormat, int32_t *result)
{
    if (ch < 0 || ch >= (int32_t)qelChannelSlots)
        return;
    ChannelSlot &slot = g_channelSlots[ch];
    uint64_t handle = slot.handle;
    SubSystemModule *m = detachSlot((uint32_t)ch);
    if (!m) {
        if (slot.module)
            *result = -1; // still busy, left open
        return;
    }
    try {
        *result = closeModuleChannel(m, handle, *result);
    } catch (...) {
        ErrOut(failFormat, (long)ch);
    }
    endClose(slot);
}

int32_t callClose(uint32_t n)
{
    int32_t result = -1;
    if (n >= qelChannelSlots) {
        ErrOut("qel:callClose(0x%lX)", (unsigned long)(uint32_t)qelErrChannelRange);
        return qelErrChannelRange;
    }
    // channel 0 in edit-recorder mode is the pair
    if (editMode() && n == 0) {
        closeSlot(EditPlayChannel, "Fail Close Edit <%ld> EXP", &result);
        closeSlot(EditRecordChannel, "Fail Close2 <%ld> EXP", &result);
        return result;
    }
    closeSlot((int32_t)n, "Fail Close <%ld> EXP", &result);
    return result;
}

// One direct-open attempt through module m; true when the module gave back n.
static bool tryDirect(int32_t n, SubSystemModule *m, const char *label)
{
    ChannelSlot &slot = g_channelSlots[n];
    try {
        // callOpen finds the module through the slot, so it has to be entered before the attempt.
        slot.module = m;
        slot.handle = 0;
        slot.handle = (uint64_t)callOpen((uint32_t)n, (uint32_t)n);
    } catch (...) {
        ErrOut("Fail Open <%s> EXP", label);
    }
    // Only the channel's own number counts as success: channel 5 must get handle 5. A failed open
    // gives -1, which as an unsigned handle matches no channel.
    if (slot.handle == (uint64_t)(int64_t)n) {
        ErrOut("Opened(%ld done %s)", (long)n, label);
        return true;
    }
    slot.module = nullptr;
    slot.handle = 0;
    return false;
}

int64_t qelOpenDirectChannel(int32_t n)
{
    if (n < 0 || n > 63)
        return -1;
    // The new-feature module is tried only when the internal one is not loaded or refuses; the
    // failed attempt has left the slot free for it.
    if (g_intModule.library && tryDirect(n, &g_intModule, "Direct"))
        return n;
    if (g_newFeatureModule.library && tryDirect(n, &g_newFeatureModule, "NewFeature"))
        return n;
    return -1;
}

// External or network open through module m: the module must answer with
// the sub-channel.
static int64_t openRanged(int32_t ch, SubSystemModule *m, const char *format)
{
    if (!m->library)
        return -1;
    ChannelSlot &slot = g_channelSlots[ch];
    slot.module = m;
    slot.handle = (uint64_t)callOpen((uint32_t)ch, (uint32_t)ch);
    // For core channel 70 the module must answer 6, while the caller gets 70 back because it works
    // with core numbers.
    if (slot.handle == (uint64_t)(ch & 63)) {
        ErrOut(format, (long)ch);
        return ch;
    }
    slot.module = nullptr;
    slot.handle = 0;
    return -1;
}

// Gives the sync module channel 0's timecode type.
static void copyTcTypeToSync(int32_t ch)
{
    if (!g_channelSlots[0].module)
        return;
    Orvex r;
    InitValueRequest(&r, ctGetValue, gsTcType, cfPosition);
    r.dwPosition = 0;
    callCmd(0, &r);
    r.ctCmd = ctSetValue;
    ModuleCall call(&g_ksyncModule);
    if (call.loaded() && g_ksyncModule.Cmd)
        g_ksyncModule.Cmd(ch, &r);
}

int64_t qelOpenSubSystem(int32_t ch)
{
    KoCritSecLock lock(&g_openLock);
    TraceScope trace("qel", "Open");
    try {
        if (!g_subSystemInited && qelInit() != 0)
            return -1;
        if (!g_subSystemStarted) {
            if (qelStart() != 0 || !g_subSystemStarted)
                return -1;
        }
        if (!g_subSystemInited)
            return -1;

        if (!g_openingAllChannels && g_openAllResult == -3 && !DisableOpenAllChannels)
            g_openAllResult = qelGetMaxChannels();

        ErrOut("Opening channel %ld ", (long)ch);

        if (ch == qelChannelSync || ch == qelChannelSync2) {
            ModuleCall call(&g_ksyncModule);
            if (call.loaded()) {
                int64_t result = g_ksyncModule.Open(ch);
                copyTcTypeToSync(ch);
                return result;
            }
        }
        if (ch == -1) {
            if (!g_lateStartDone)
                qelStartDeferredSubSystems();
            return -1;
        }
        if (ch < 0 || ch >= (int32_t)qelChannelSlots)
            return -1;
        // a close waiting for the channel's calls has it still
        if (g_channelSlots[ch].closing)
            return -1;
        if (g_channelSlots[ch].module)
            return ch;
        if (ch < qelChannelExtFirst) {
            if (editMode() && ch == 0) {
                g_editRecordOpen = qelOpenDirectChannel(EditRecordChannel);
                g_editPlayOpen = qelOpenDirectChannel(EditPlayChannel);
                return 0;
            }
            return qelOpenDirectChannel(ch);
        }
        if (ch < qelChannelNetFirst)
            return openRanged(ch, &g_extModule, "Opened(%ld Ext)");
        return openRanged(ch, &g_netModule, "Opened(%ld Net)");
    } catch (...) {
        qelLogWarning("QELOpen:EXP!!!");
        return -1;
    }
}

static int32_t configureRange(int32_t ch, int32_t sub, SubSystemModule *m, intptr_t cfg, bool *served)
{
    ChannelSlot &slot = g_channelSlots[ch];
    // served tells the caller whether the return value is an answer. With no open slot and no
    // library it stays false, and the caller reports a range error.
    if (slot.module) {
        *served = true;
        return callConfigure((uint32_t)ch, (uint32_t)sub, cfg);
    }
    if (!m->library)
        return 0;
    slot.module = m;
    int32_t r = callConfigure((uint32_t)ch, (uint32_t)sub, cfg);
    // The slot never keeps a module whose Open did not run: a handle it did
    // not give must not reach its Cmd later.
    slot.module = nullptr;
    slot.handle = 0;
    *served = true;
    // For a channel that is not open only -1 counts as failure; other codes from the module become
    // 0.
    return r == -1 ? -1 : 0;
}

int32_t qelConfigureSubSystem(int32_t ch, intptr_t cfg)
{
    TraceScope trace("qel", "Configure");
    try {
        if (!g_subSystemInited)
            qelInit();
        if (!g_subSystemStarted)
            qelStart();

        if (ch == qelChannelSync) {
            ModuleCall call(&g_ksyncModule);
            if (call.loaded())
                return g_ksyncModule.Configure(ch, cfg);
        }

        bool served = false;
        if (ch >= 0 && ch < qelChannelExtFirst) {
            ChannelSlot &slot = g_channelSlots[ch];
            if (slot.module)
                return callConfigure((uint32_t)ch, (uint32_t)ch, cfg);
            if (g_intModule.library && g_intModule.initResult == 0 && g_intModule.startResult == 0) {
                slot.module = &g_intModule;
                int32_t r = callConfigure((uint32_t)ch, (uint32_t)ch, cfg);
                slot.module = nullptr;
                slot.handle = 0;
                if (r == 0)
                    return 0;
            }
        } else if (ch >= qelChannelExtFirst && ch < qelChannelNetFirst) {
            int32_t r = configureRange(ch, ch - qelChannelExtFirst, &g_extModule, cfg, &served);
            if (served)
                return r;
        } else if (ch >= qelChannelNetFirst && ch < (int32_t)qelChannelSlots) {
            int32_t r = configureRange(ch, ch - qelChannelNetFirst, &g_netModule, cfg, &served);
            if (served)
                return r;
        }
    } catch (...) {
        qelLogWarning("QELConfig:Exp ");
    }
    ErrOut("qel:Configure(0x%lX)", (unsigned long)(uint32_t)qelErrChannelRange);
    return qelErrChannelRange;
}

int32_t qelCloseSubSystem(int32_t ch)
{
    TraceScope trace("qel", "Close");
    try {
        ErrOut("qel:Close(%ld) ", (long)ch);
        if ((ch == qelChannelSync || ch == qelChannelSync2) && g_ksyncModule.library) {
            ModuleCall call(&g_ksyncModule);
            int32_t result = call.loaded() ? g_ksyncModule.Close(ch) : -1;
            ErrOut("qel:Close(done) ");
            return result;
        }
        if (ch < 0 || ch >= (int32_t)qelChannelSlots) {
            ErrOut("qel:Close(0x%lX)", (unsigned long)(uint32_t)qelErrChannelRange);
            return qelErrChannelRange;
        }
        if (editMode() && ch == 0) {
            int32_t result = callClose(qelChannelNumber(g_editPlayOpen));
            callClose(qelChannelNumber(g_editRecordOpen));
            return result;
        }
        return callClose((uint32_t)ch);
    } catch (...) {
        qelLogCaution("qelClose:Exp ");
        return -1;
    }
}
