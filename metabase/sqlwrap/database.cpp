// One connection to a database file.
#include "sqlwrap.h"
#include <windows.h>
#include <stdlib.h>
#include <string>

static const int kDefaultBusyTimeoutMs = 60000;

CSQLite3DataBase::CSQLite3DataBase() : m_db(nullptr), m_busyTimeoutMs(kDefaultBusyTimeoutMs) {}

CSQLite3DataBase::CSQLite3DataBase(const CSQLite3DataBase &other)
    : m_db(other.m_db), m_busyTimeoutMs(kDefaultBusyTimeoutMs)
{
}

CSQLite3DataBase &CSQLite3DataBase::operator=(const CSQLite3DataBase &other)
{
    m_db = other.m_db;
    m_busyTimeoutMs = kDefaultBusyTimeoutMs;
    return *this;
}

CSQLite3DataBase::~CSQLite3DataBase()
{
    close();
}

// The engine takes UTF-8 file names; ours come in the ANSI code page.
static std::string ansiToUtf8(const char *text)
{
    int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wide <= 0)
        return text;
    std::wstring w((size_t)wide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return text;
    std::string out((size_t)bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize((size_t)bytes - 1);
    return out;
}

void CSQLite3DataBase::open(const char *path)
{
    std::string utf8 = ansiToUtf8(path ? path : "");
    sqlite3 *db = nullptr;
    int rc = sqlite3_open(utf8.c_str(), &db);
    if (rc != SQLITE_OK) {
        CSQLite3Exception e(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), false);
        if (db)
            sqlite3_close(db);
        throw e;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void CSQLite3DataBase::close()
{
    if (m_db) {
        // _v2: another thread may still be finalising a statement; the
        // engine closes once the last one is gone.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void CSQLite3DataBase::checkDB()
{
    if (!m_db)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Database not open", false);
}

sqlite3_stmt *CSQLite3DataBase::compile(const char *sql)
{
    checkDB();
    sqlite3_stmt *vm = nullptr;
    const char *tail = nullptr;
    // _v2: a statement prepared just before another connection changed
    // the schema is prepared again by the engine instead of failing with
    // SQLITE_SCHEMA; errors still surface through finalize and reset.
    // The engine's message goes with the code (a file that is no database
    // fails here first, and its code alone says little).
    CSQLite3EngineLock engine(m_db);
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &vm, &tail);
    if (rc != SQLITE_OK)
        throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
    return vm;
}

bool CSQLite3DataBase::tableExists(const char *table)
{
    CSQLite3Statement st = compileStatement(
        "select count(*) from sqlite_master where type='table' and name=?");
    st.bind(1, table ? table : "");
    CSQLite3Query q = st.execQuery();
    if (q.eof() || q.numFields() < 1)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query", false);
    return atoi(q.fieldValue(0)) > 0;
}

int CSQLite3DataBase::execDML(const char *sql)
{
    return execDML(sql, nullptr);
}

int CSQLite3DataBase::execDML(const char *sql, std::string *error)
{
    checkDB();
    char *message = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // the engine's own copy of its message: another thread's call on
        // the connection may already have replaced sqlite3_errmsg's
        if (error)
            *error = CSQLite3Exception(rc, message ? message : sqlite3_errstr(rc), false).errorMessage();
        if (message)
            sqlite3_free(message);
        return -1;
    }
    return sqlite3_changes(m_db);
}

void CSQLite3DataBase::beginImmediate()
{
    checkDB();
    ULONGLONG start = GetTickCount64();
    for (;;) {
        char *message = nullptr;
        int rc = sqlite3_exec(m_db, "begin immediate transaction;", nullptr, nullptr, &message);
        if (rc == SQLITE_OK)
            return;
        if ((rc & 0xFF) != SQLITE_BUSY || GetTickCount64() - start >= (ULONGLONG)m_busyTimeoutMs) {
            if (message)
                throw CSQLite3Exception(rc, message);
            throw CSQLite3Exception(rc, sqlite3_errstr(rc), false);
        }
        if (message)
            sqlite3_free(message);
        Sleep(5);
    }
}

bool CSQLite3DataBase::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

CSQLite3Query CSQLite3DataBase::execQuery(const char *sql)
{
    checkDB();
    return CSQLite3Query::first(m_db, compile(sql), true);
}

int CSQLite3DataBase::execScalar(const char *sql)
{
    CSQLite3Query q = execQuery(sql);
    if (q.eof() || q.numFields() < 1)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query", false);
    // a NULL first column has no text: it reads as 0
    const char *text = q.fieldValue(0);
    return text ? atoi(text) : 0;
}

CSQLite3Table CSQLite3DataBase::getTable(const char *sql)
{
    checkDB();
    char *error = nullptr;
    char **results = nullptr;
    int rows = 0, cols = 0;
    int rc = sqlite3_get_table(m_db, sql, &results, &rows, &cols, &error);
    if (rc != SQLITE_OK)
        throw CSQLite3Exception(rc, error, true);
    if (error)
        sqlite3_free(error);
    return CSQLite3Table(results, rows, cols);
}

CSQLite3Statement CSQLite3DataBase::compileStatement(const char *sql)
{
    sqlite3_stmt *vm = compile(sql);
    return CSQLite3Statement(m_db, vm);
}

sqlite_int64 CSQLite3DataBase::lastRowId()
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void CSQLite3DataBase::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}
