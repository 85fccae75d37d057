// scoped.h - scope guards for locks and owning handles, header-only.
// It needs nothing but windows.h, so every layer uses the same ones: the
// family libraries and the modules as well as qel.dll, the host and the
// service. A lock or handle released by hand on each way out is one that
// the next early return leaks.
#ifndef QEL_SCOPED_H
#define QEL_SCOPED_H

#ifdef __cplusplus

#include <windows.h>

// Holds a critical section made with the plain Windows call for the
// lifetime of the scope (the core's sections made through the utility
// library have KoCritSecLock, core.h).
class CritSecLock {
public:
    explicit CritSecLock(CRITICAL_SECTION *lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~CritSecLock() { LeaveCriticalSection(m_lock); }
    CritSecLock(const CritSecLock &) = delete;
    CritSecLock &operator=(const CritSecLock &) = delete;

private:
    CRITICAL_SECTION *m_lock;
};

// Holds a slim reader/writer lock for the lifetime of the scope: the
// shared side for readers, the exclusive side for writers.
class SrwLockGuard {
public:
    enum Side { shared, exclusive };
    SrwLockGuard(SRWLOCK *lock, Side side) : m_lock(lock), m_side(side)
    {
        if (m_side == exclusive)
            AcquireSRWLockExclusive(m_lock);
        else
            AcquireSRWLockShared(m_lock);
    }
    ~SrwLockGuard()
    {
        if (m_side == exclusive)
            ReleaseSRWLockExclusive(m_lock);
        else
            ReleaseSRWLockShared(m_lock);
    }
    SrwLockGuard(const SrwLockGuard &) = delete;
    SrwLockGuard &operator=(const SrwLockGuard &) = delete;

private:
    SRWLOCK *m_lock;
    Side m_side;
};

// Waits for a mutex (at most limitMs; abandoned counts as owned) and
// releases it when the scope ends, if the wait got it: a mutex this
// thread does not own is not its to release. A null mutex is neither
// waited for nor released.
class MutexLock {
public:
    MutexLock(HANDLE mutex, DWORD limitMs) : m_mutex(NULL)
    {
        if (!mutex)
            return;
        DWORD got = WaitForSingleObject(mutex, limitMs);
        if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED)
            m_mutex = mutex;
    }
    ~MutexLock()
    {
        if (m_mutex)
            ReleaseMutex(m_mutex);
    }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

private:
    HANDLE m_mutex;   // null unless owned
};

// What a kind of handle holds when it holds none: null, or
// INVALID_HANDLE_VALUE (files, pipe instances, searches, ICMP handles).
enum HandleNone { noneIsNull, noneIsInvalid };

// Owns one handle of type T and closes it with Close when the scope ends.
template <typename T, typename R, R(WINAPI *Close)(T), HandleNone None = noneIsNull> class UniqueHandleOf {
public:
    UniqueHandleOf() : m_handle(none()) {}
    explicit UniqueHandleOf(T handle) : m_handle(handle) {}
    ~UniqueHandleOf() { reset(); }
    UniqueHandleOf(UniqueHandleOf &&other) noexcept : m_handle(other.release()) {}
    UniqueHandleOf &operator=(UniqueHandleOf &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandleOf(const UniqueHandleOf &) = delete;
    UniqueHandleOf &operator=(const UniqueHandleOf &) = delete;

    static T none() { return None == noneIsInvalid ? (T)INVALID_HANDLE_VALUE : (T)NULL; }
    T get() const { return m_handle; }
    explicit operator bool() const { return m_handle != none(); }

    // Hands the handle over: whoever takes it closes it.
    T release()
    {
        T handle = m_handle;
        m_handle = none();
        return handle;
    }
    void reset(T handle = none())
    {
        if (m_handle != none())
            Close(m_handle);
        m_handle = handle;
    }
    // For the calls that answer the handle through a pointer.
    T *put()
    {
        reset();
        return &m_handle;
    }

private:
    T m_handle;
};

// Kernel objects: events, threads, mutexes, tokens.
typedef UniqueHandleOf<HANDLE, BOOL, CloseHandle> UniqueHandle;
// Files and pipe instances.
typedef UniqueHandleOf<HANDLE, BOOL, CloseHandle, noneIsInvalid> UniqueFile;
typedef UniqueHandleOf<HANDLE, BOOL, FindClose, noneIsInvalid> UniqueFind;
typedef UniqueHandleOf<HKEY, LONG, RegCloseKey> UniqueKey;
typedef UniqueHandleOf<SC_HANDLE, BOOL, CloseServiceHandle> UniqueService;

#endif // __cplusplus

#endif
