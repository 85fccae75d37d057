// A prepared statement with bound values.
#include "sqlwrap.h"

// Runs one prepared statement repeatedly with different values. Values are bound first; then
// execDML() runs it to completion and resets it, while execQuery() lends it to a cursor, after
// which reset() is needed before the next bind. Copying hands the statement over, and the object
// left holding it finalises it.
CSQLite3Statement::CSQLite3Statement() : m_db(nullptr), m_vm(nullptr) {}

// Starts from null pointers, since the assignment finalises whatever the target holds.
CSQLite3Statement::CSQLite3Statement(const CSQLite3Statement &other) : CSQLite3Statement()
{
    *this = other;
}

CSQLite3Statement::CSQLite3Statement(sqlite3 *db, sqlite3_stmt *vm) : m_db(db), m_vm(vm) {}

CSQLite3Statement &CSQLite3Statement::operator=(const CSQLite3Statement &other)
{
    if (this == &other)
        return *this;
    finalizeQuietly(this);
    m_db = other.m_db;
    m_vm = other.m_vm;
    other.m_vm = nullptr;
    return *this;
}

CSQLite3Statement::~CSQLite3Statement()
{
    finalizeQuietly(this);
}

void CSQLite3Statement::checkDB()
{
    if (!m_db)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Database not open", false);
}

void CSQLite3Statement::checkVM()
{
    if (!m_vm)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer", false);
}

int CSQLite3Statement::execDML()
{
    checkDB();
    checkVM();
    CSQLite3EngineLock engine(m_db);
    int rc = sqlite3_step(m_vm);
    if (rc == SQLITE_DONE) {
        // Read under the same lock as the step, so another thread's change on this connection
        // cannot replace the count.
        int changes = sqlite3_changes(m_db);
        rc = sqlite3_reset(m_vm);
        if (rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
        return changes;
    }
    rc = sqlite3_reset(m_vm);
    throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
}

CSQLite3Query CSQLite3Statement::execQuery()
{
    checkDB();
    checkVM();
    return CSQLite3Query::first(m_db, m_vm, false);
}

// The text is fixed, so no engine message has to be read under a lock.
static void checkBound(int rc, const char *text)
{
    if (rc != SQLITE_OK)
        throw CSQLite3Exception(rc, text, false);
}

void CSQLite3Statement::bind(int param, const char *value)
{
    checkVM();
    // Parameters count from 1. The engine copies the text up to its NUL, so the caller may free it
    // at once; a null pointer binds NULL.
    checkBound(sqlite3_bind_text(m_vm, param, value, -1, SQLITE_TRANSIENT), "Error binding string param");
}

void CSQLite3Statement::bind(int param, int value)
{
    checkVM();
    checkBound(sqlite3_bind_int(m_vm, param, value), "Error binding int param");
}

void CSQLite3Statement::bind(int param, double value)
{
    checkVM();
    checkBound(sqlite3_bind_double(m_vm, param, value), "Error binding double param");
}

void CSQLite3Statement::bind(int param, const unsigned char *blob, int length)
{
    checkVM();
    checkBound(sqlite3_bind_blob(m_vm, param, blob, length, SQLITE_TRANSIENT), "Error binding blob param");
}

void CSQLite3Statement::bindNull(int param)
{
    checkVM();
    checkBound(sqlite3_bind_null(m_vm, param), "Error binding NULL param");
}

void CSQLite3Statement::reset()
{
    if (m_vm) {
        CSQLite3EngineLock engine(m_db);
        // Reports the error of the last failed step, so this can throw although the statement has
        // been reset.
        int rc = sqlite3_reset(m_vm);
        if (rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
    }
}

void CSQLite3Statement::finalize()
{
    if (m_vm) {
        int rc = sqlite3_finalize(m_vm);
        m_vm = nullptr;
        if (rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
    }
}
