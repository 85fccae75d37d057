// scoped.h - scope guards for locks and owning handles, header-only.
// It needs nothing but windows.h, so every layer uses the same ones: the
// family libraries and the modules as well as qel.dll, the host and the
// service. A lock or handle released by hand on each way out is one that
// the next early return leaks.
#ifndef QEL_SCOPED_H
#define QEL_SCOPED_H

#ifdef __cplusplus

#include <windows.h>

// Holds a critical section for the lifetime of the scope.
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
// releases it when the scope ends. A null mutex is neither waited for nor
// released.
class MutexLock {
public:
    MutexLock(HANDLE mutex, DWORD limitMs) : m_mutex(mutex)
    {
        if (m_mutex)
            WaitForSingleObject(m_mutex, limitMs);
    }
    ~MutexLock()
    {
        if (m_mutex)
            ReleaseMutex(m_mutex);
    }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

private:
    HANDLE m_mutex;
};

// Owns one handle and closes it when the scope ends. Traits gives the
// handle's type, the value that owns nothing and the close.
template <typename Traits> class UniqueHandleOf {
public:
    typedef typename Traits::Type Type;

    UniqueHandleOf() : m_handle(Traits::none()) {}
    explicit UniqueHandleOf(Type handle) : m_handle(handle) {}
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

    Type get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Traits::none(); }

    // Hands the handle over: whoever takes it closes it.
    Type release()
    {
        Type handle = m_handle;
        m_handle = Traits::none();
        return handle;
    }
    void reset(Type handle = Traits::none())
    {
        if (m_handle != Traits::none())
            Traits::close(m_handle);
        m_handle = handle;
    }
    // For the calls that answer the handle through a pointer.
    Type *put()
    {
        reset();
        return &m_handle;
    }

private:
    Type m_handle;
};

// Kernel objects that are null when there is none: events, threads,
// mutexes, tokens.
struct KernelHandleTraits {
    typedef HANDLE Type;
    static HANDLE none() { return NULL; }
    static void close(HANDLE handle) { CloseHandle(handle); }
};
// Files and pipe instances: INVALID_HANDLE_VALUE when there is none.
struct FileHandleTraits {
    typedef HANDLE Type;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE handle) { CloseHandle(handle); }
};
struct FindHandleTraits {
    typedef HANDLE Type;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE handle) { FindClose(handle); }
};
struct RegKeyTraits {
    typedef HKEY Type;
    static HKEY none() { return NULL; }
    static void close(HKEY key) { RegCloseKey(key); }
};
struct ServiceHandleTraits {
    typedef SC_HANDLE Type;
    static SC_HANDLE none() { return NULL; }
    static void close(SC_HANDLE handle) { CloseServiceHandle(handle); }
};

typedef UniqueHandleOf<KernelHandleTraits> UniqueHandle;
typedef UniqueHandleOf<FileHandleTraits> UniqueFile;
typedef UniqueHandleOf<FindHandleTraits> UniqueFind;
typedef UniqueHandleOf<RegKeyTraits> UniqueKey;
typedef UniqueHandleOf<ServiceHandleTraits> UniqueService;

#endif // __cplusplus

#endif
