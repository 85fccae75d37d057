// Forward-only cursor over the rows of one statement.
#include "sqlwrap.h"
#include <stdlib.h>
#include <string.h>

// Steps a prepared SQLite statement forward and reads columns of the row it stands on. first() has
// already made the first step, so callers test eof(), read fields, then call nextRow(). Access by
// name resolves to an index, and the statement pointer and index are checked before a column is
// read. Copying moves the statement, so one cursor at most finalises it; a borrowed statement is
// left to its owner.
CSQLite3Query::CSQLite3Query() : m_db(nullptr), m_vm(nullptr), m_eof(true), m_cols(0), m_ownVM(false) {}

CSQLite3Query::CSQLite3Query(const CSQLite3Query &other) : CSQLite3Query()
{
    *this = other;
}

CSQLite3Query::CSQLite3Query(sqlite3 *db, sqlite3_stmt *vm, bool eof, bool ownVM)
    : m_db(db), m_vm(vm), m_eof(eof), m_cols(sqlite3_column_count(vm)), m_ownVM(ownVM)
{
}

CSQLite3Query CSQLite3Query::first(sqlite3 *db, sqlite3_stmt *vm, bool ownVM)
{
    CSQLite3EngineLock engine(db);
    int rc = sqlite3_step(vm);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return CSQLite3Query(db, vm, rc == SQLITE_DONE, ownVM);
    // Finalise and reset return the failed step's code, so rc is taken from them. The message is
    // read while the lock still holds.
    rc = ownVM ? sqlite3_finalize(vm) : sqlite3_reset(vm);
    throw CSQLite3Exception(rc, sqlite3_errmsg(db), false);
}

CSQLite3Query &CSQLite3Query::operator=(const CSQLite3Query &other)
{
    if (this == &other)
        return *this;
    finalizeQuietly(this);
    m_db = other.m_db;
    m_vm = other.m_vm;
    m_eof = other.m_eof;
    m_cols = other.m_cols;
    m_ownVM = other.m_ownVM;
    // The source keeps its connection and column count but no statement, so its destructor
    // releases nothing and its checked calls throw.
    other.m_vm = nullptr;
    other.m_ownVM = false;
    return *this;
}

CSQLite3Query::~CSQLite3Query()
{
    finalizeQuietly(this);
}

void CSQLite3Query::checkVM()
{
    if (!m_vm)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer", false);
}

int CSQLite3Query::numFields()
{
    checkVM();
    return m_cols;
}

int CSQLite3Query::fieldIndex(const char *name)
{
    checkVM();
    if (name) {
        // The match is case-sensitive, and the first of several equal names wins.
        for (int i = 0; i < m_cols; i++) {
            const char *col = sqlite3_column_name(m_vm, i);
            if (col && strcmp(name, col) == 0)
                return i;
        }
    }
    throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid field name requested", false);
}

static void checkIndex(int field, int cols)
{
    // With 3 columns, 2 passes and 3 is refused; with 0 columns every index is refused.
    if (field < 0 || field > cols - 1)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested", false);
}

const char *CSQLite3Query::fieldName(int col)
{
    checkVM();
    checkIndex(col, m_cols);
    return sqlite3_column_name(m_vm, col);
}

const char *CSQLite3Query::fieldDeclType(int col)
{
    checkVM();
    checkIndex(col, m_cols);
    return sqlite3_column_decltype(m_vm, col);
}

int CSQLite3Query::fieldDataType(int col)
{
    checkVM();
    checkIndex(col, m_cols);
    return sqlite3_column_type(m_vm, col);
}

const char *CSQLite3Query::fieldValue(int field)
{
    checkVM();
    checkIndex(field, m_cols);
    return (const char *)sqlite3_column_text(m_vm, field);
}

const char *CSQLite3Query::fieldValue(const char *field)
{
    return fieldValue(fieldIndex(field));
}

// fieldIsNull checks statement and index before the engine call. Values beyond 32 bits keep their
// low half: 5000000000 reads as 705032704.
int CSQLite3Query::getIntField(int field, int nullValue)
{
    return fieldIsNull(field) ? nullValue : sqlite3_column_int(m_vm, field);
}

int CSQLite3Query::getIntField(const char *field, int nullValue)
{
    return getIntField(fieldIndex(field), nullValue);
}

double CSQLite3Query::getFloatField(int field, double nullValue)
{
    return fieldIsNull(field) ? nullValue : sqlite3_column_double(m_vm, field);
}

double CSQLite3Query::getFloatField(const char *field, double nullValue)
{
    return getFloatField(fieldIndex(field), nullValue);
}

const char *CSQLite3Query::getStringField(int field, const char *nullValue)
{
    return fieldIsNull(field) ? nullValue : (const char *)sqlite3_column_text(m_vm, field);
}

const char *CSQLite3Query::getStringField(const char *field, const char *nullValue)
{
    return getStringField(fieldIndex(field), nullValue);
}

const unsigned char *CSQLite3Query::getBlobField(int field, int &length)
{
    checkVM();
    checkIndex(field, m_cols);
    // Blob before bytes: fetching may convert the value, and the length must be that of the
    // converted form. The engine owns the memory, which lasts at most until the next step or
    // release.
    const unsigned char *blob = (const unsigned char *)sqlite3_column_blob(m_vm, field);
    length = sqlite3_column_bytes(m_vm, field);
    return blob;
}

const unsigned char *CSQLite3Query::getBlobField(const char *field, int &length)
{
    return getBlobField(fieldIndex(field), length);
}

bool CSQLite3Query::fieldIsNull(int field)
{
    return fieldDataType(field) == SQLITE_NULL;
}

bool CSQLite3Query::fieldIsNull(const char *field)
{
    return fieldIsNull(fieldIndex(field));
}

bool CSQLite3Query::eof()
{
    checkVM();
    return m_eof;
}

void CSQLite3Query::nextRow()
{
    checkVM();
    CSQLite3EngineLock engine(m_db);
    int rc = sqlite3_step(m_vm);
    if (rc == SQLITE_DONE) {
        m_eof = true;
    } else if (rc == SQLITE_ROW) {
        // on the new row
    } else {
        rc = m_ownVM ? sqlite3_finalize(m_vm) : sqlite3_reset(m_vm);
        // Cleared so the destructor cannot finalise the statement again; a borrowed one has only
        // been reset and stays with its owner.
        m_vm = nullptr;
        throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
    }
}

// Counts from the current row and uses the cursor up: on the third of five rows it returns 3, and
// a second call returns 0.
int CSQLite3Query::countRows()
{
    int rows = 0;
    while (!eof()) {
        rows++;
        nextRow();
    }
    return rows;
}

void CSQLite3Query::finalize()
{
    if (m_vm && m_ownVM) {
        int rc = sqlite3_finalize(m_vm);
        // Cleared before the throw, since sqlite3_finalize frees the statement even when it
        // reports an earlier step's error.
        m_vm = nullptr;
        if (rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
    }
}
