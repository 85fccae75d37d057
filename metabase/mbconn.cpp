// The life of the shared connection: holds that keep it for a call, the
// change (open, create, close) that waits for them, and the write lock that
// gives every write a transaction of its own.
//
// A thread's holds nest: a call that comes back through the router on the
// same thread (a request on channel -1) only counts up. A change lets go
// of the thread's own hold first and takes it again afterwards, so a call
// that opens a file for itself never waits for itself. While a change
// waits, new holds wait behind it, so a close is not starved by callers.
#include "metabase.h"
#include <windows.h>

namespace {

SRWLOCK g_state = SRWLOCK_INIT;
CONDITION_VARIABLE g_turn = CONDITION_VARIABLE_INIT;
int g_holders = 0;         // threads holding the connection for a call
int g_changesWaiting = 0;
bool g_changing = false;   // a thread holds it alone
volatile LONG g_generation = 0; // changes made so far: which connection a hold saw

thread_local int t_holds = 0;                  // this thread's nested holds
thread_local int t_changes = 0;                // this thread's nested changes
thread_local volatile LONG *t_workerState = nullptr;

INIT_ONCE g_writeOnce = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION g_writeLock;

BOOL CALLBACK initWriteLock(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&g_writeLock);
    return TRUE;
}

void setWorkerState(LONG state)
{
    if (t_workerState)
        InterlockedExchange(t_workerState, state);
}

// The worker state changes inside the state lock together with the count,
// so a stop that finds a thread holding knows its count is still there.
void acquireHold()
{
    setWorkerState(MB_WORKER_WAITING);
    SrwLockGuard state(&g_state, SrwLockGuard::exclusive);
    while (g_changing || g_changesWaiting > 0)
        SleepConditionVariableSRW(&g_turn, &g_state, INFINITE, 0);
    g_holders++;
    setWorkerState(MB_WORKER_HOLDING);
}

void releaseHold()
{
    SrwLockGuard state(&g_state, SrwLockGuard::exclusive);
    if (g_holders > 0 && --g_holders == 0)
        WakeAllConditionVariable(&g_turn);
    setWorkerState(MB_WORKER_OUTSIDE);
}

} // namespace

MetaBaseUse::MetaBaseUse()
{
    if (t_holds++ == 0 && t_changes == 0)
        acquireHold();
}

MetaBaseUse::~MetaBaseUse()
{
    if (--t_holds == 0 && t_changes == 0)
        releaseHold();
}

MetaBaseLetGo::MetaBaseLetGo() : m_saved(t_changes == 0 ? t_holds : 0)
{
    if (m_saved > 0) {
        releaseHold();
        t_holds = 0;
    }
}

MetaBaseLetGo::~MetaBaseLetGo()
{
    if (m_saved > 0) {
        acquireHold();
        t_holds = m_saved;
    }
}

// m_letGo, made first, has let go of this thread's own hold.
MetaBaseChange::MetaBaseChange()
{
    if (t_changes++ > 0)
        return;
    SrwLockGuard state(&g_state, SrwLockGuard::exclusive);
    g_changesWaiting++;
    while (g_changing || g_holders > 0)
        SleepConditionVariableSRW(&g_turn, &g_state, INFINITE, 0);
    g_changesWaiting--;
    g_changing = true;
}

MetaBaseChange::~MetaBaseChange()
{
    if (--t_changes > 0)
        return;
    SrwLockGuard state(&g_state, SrwLockGuard::exclusive);
    InterlockedIncrement(&g_generation);
    g_changing = false;
    WakeAllConditionVariable(&g_turn);
}

bool MetaBaseIsOpen()
{
    return (t_holds > 0 || t_changes > 0) && g_metaBase.isOpen();
}

LONG MetaBaseFileId()
{
    return InterlockedCompareExchange(&g_generation, 0, 0);
}

bool MetaBaseSameFile(LONG id)
{
    return MetaBaseIsOpen() && MetaBaseFileId() == id;
}

bool MetaBaseOpenNow()
{
    MetaBaseUse use;
    return MetaBaseIsOpen();
}

thread_local int t_keptHolds = 0;

MetaBaseKeepHold::MetaBaseKeepHold()
{
    t_keptHolds++;
}

MetaBaseKeepHold::~MetaBaseKeepHold()
{
    t_keptHolds--;
}

bool MetaBaseHoldKept()
{
    return t_keptHolds > 0;
}

MetaBaseInChannel::MetaBaseInChannel() : m_saved(t_workerState ? *t_workerState : MB_WORKER_OUTSIDE)
{
    setWorkerState(MB_WORKER_IN_CHANNEL);
}

MetaBaseInChannel::~MetaBaseInChannel()
{
    setWorkerState(m_saved);
}

void MetaBaseMarkWorker(volatile LONG *state)
{
    t_workerState = state;
}

void MetaBaseHoldAbandoned()
{
    releaseHold();
}

// ---- transactions ---------------------------------------------------------

CRITICAL_SECTION *MetaBaseTransaction::writeLock()
{
    InitOnceExecuteOnce(&g_writeOnce, initWriteLock, NULL, NULL);
    return &g_writeLock;
}

MetaBaseTransaction::MetaBaseTransaction() : m_lock(writeLock()), m_ended(false), m_committed(false)
{
    // immediate: a write's own checks read inside it, and a transaction
    // that has read gets no busy wait for another connection's write lock
    // (the engine answers busy at once), so the lock is taken up front. A
    // begin that fails throws: nothing of the write runs outside it.
    g_metaBase.beginImmediate();
}

MetaBaseTransaction::~MetaBaseTransaction()
{
    try {
        commit();
    } catch (...) {
    }
}

bool MetaBaseTransaction::commit()
{
    if (m_ended)
        return m_committed;
    m_ended = true;
    std::string error;
    if (g_metaBase.execDML("commit transaction;", &error) >= 0) {
        m_committed = true;
        return true;
    }
    MetaBaseLog(error.c_str());
    // a commit that failed without ending the transaction (a busy file)
    // would leave every later write inside it
    if (g_metaBase.inTransaction())
        g_metaBase.execDML("rollback transaction;");
    return false;
}
