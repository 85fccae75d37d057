// Small object layer over SQLite: one connection, forward-only cursors,
// whole-result tables, prepared statements and one exception type that
// carries the engine's code and the text "name[code]: message".
#ifndef SQLWRAP_H
#define SQLWRAP_H

#include <stdarg.h>
#include <string>
#include "sqlite3.h"

#define CPPSQLITE_ERROR 1000

// Holds the connection's own mutex from an engine call to the reading of
// its message: the connection is shared between threads, and another
// thread's call would otherwise replace the message first.
class CSQLite3EngineLock {
public:
    explicit CSQLite3EngineLock(sqlite3 *db) : m_mutex(db ? sqlite3_db_mutex(db) : nullptr)
    {
        sqlite3_mutex_enter(m_mutex);
    }
    ~CSQLite3EngineLock() { sqlite3_mutex_leave(m_mutex); }
    CSQLite3EngineLock(const CSQLite3EngineLock &) = delete;
    CSQLite3EngineLock &operator=(const CSQLite3EngineLock &) = delete;

private:
    sqlite3_mutex *m_mutex;
};

// Finalises where a failure has nowhere to go: destructors and
// assignments.
template <class T> void finalizeQuietly(T *object)
{
    try {
        object->finalize();
    } catch (...) {
    }
}

class CSQLite3Exception {
public:
    CSQLite3Exception(int code, const char *text, bool releaseText = true);
    CSQLite3Exception(const CSQLite3Exception &other);
    CSQLite3Exception &operator=(const CSQLite3Exception &) = delete;
    virtual ~CSQLite3Exception();

    int errorCode() const { return m_code; }
    const char *errorMessage() const { return m_message; }
    static const char *errorCodeAsString(int code);

private:
    int m_code;
    char *m_message;
};

class CSQLite3Buffer {
public:
    CSQLite3Buffer();
    ~CSQLite3Buffer();
    CSQLite3Buffer(const CSQLite3Buffer &) = delete;
    CSQLite3Buffer &operator=(const CSQLite3Buffer &) = delete;

    const char *format(const char *format, ...);
    void clear();
    operator const char *() { return m_text; }

private:
    char *m_text;
};

// Bytes kept in a text column as a text without NUL bytes.
class CSQLite3Binary {
public:
    CSQLite3Binary();
    ~CSQLite3Binary();
    CSQLite3Binary(const CSQLite3Binary &) = delete;
    CSQLite3Binary &operator=(const CSQLite3Binary &) = delete;

    void setBinary(const unsigned char *data, int length);
    void setEncoded(const unsigned char *text);
    const unsigned char *getEncoded();
    const unsigned char *getBinary();
    int getBinaryLength();
    unsigned char *allocBuffer(int length);
    void clear();

    // The codec itself: out must hold 3 + (257 * n) / 254 bytes. The
    // encoded length, or -1 for a bad encoded text (decode).
    static int encodeBinary(const unsigned char *in, int n, unsigned char *out);
    static int decodeBinary(const unsigned char *in, unsigned char *out);

private:
    unsigned char *m_buffer;
    int m_binaryLength;
    int m_bufferLength;
    int m_encodedLength;
    bool m_encoded;
};

class CSQLite3Query {
public:
    CSQLite3Query();
    // Takes over the other's statement (the source is left without it).
    CSQLite3Query(const CSQLite3Query &other);
    CSQLite3Query(sqlite3 *db, sqlite3_stmt *vm, bool eof, bool ownVM = true);
    // Steps a fresh statement to its first row. A failure releases the
    // statement (finalised when owned, reset otherwise) and throws.
    static CSQLite3Query first(sqlite3 *db, sqlite3_stmt *vm, bool ownVM);
    CSQLite3Query &operator=(const CSQLite3Query &other);
    virtual ~CSQLite3Query();

    int numFields();
    int fieldIndex(const char *name);
    const char *fieldName(int col);
    const char *fieldDeclType(int col);
    int fieldDataType(int col);
    const char *fieldValue(int field);
    const char *fieldValue(const char *field);
    int getIntField(int field, int nullValue = 0);
    int getIntField(const char *field, int nullValue = 0);
    double getFloatField(int field, double nullValue = 0.0);
    double getFloatField(const char *field, double nullValue = 0.0);
    const char *getStringField(int field, const char *nullValue = "");
    const char *getStringField(const char *field, const char *nullValue = "");
    const unsigned char *getBlobField(int field, int &length);
    const unsigned char *getBlobField(const char *field, int &length);
    bool fieldIsNull(int field);
    bool fieldIsNull(const char *field);
    bool eof();
    void nextRow();
    int countRows();
    void finalize();

private:
    void checkVM();

    mutable sqlite3 *m_db;
    mutable sqlite3_stmt *m_vm;
    mutable bool m_eof;
    mutable int m_cols;
    mutable bool m_ownVM;
};

class CSQLite3Table {
public:
    CSQLite3Table();
    CSQLite3Table(const CSQLite3Table &other);
    CSQLite3Table(char **results, int rows, int cols);
    CSQLite3Table &operator=(const CSQLite3Table &other);
    virtual ~CSQLite3Table();

    int numFields();
    int numRows();
    const char *fieldName(int col);
    const char *fieldValue(int field);
    const char *fieldValue(const char *field);
    int getIntField(int field, int nullValue = 0);
    int getIntField(const char *field, int nullValue = 0);
    double getFloatField(int field, double nullValue = 0.0);
    double getFloatField(const char *field, double nullValue = 0.0);
    const char *getStringField(int field, const char *nullValue = "");
    const char *getStringField(const char *field, const char *nullValue = "");
    bool fieldIsNull(int field);
    bool fieldIsNull(const char *field);
    void setRow(int row);
    void finalize();

private:
    void checkResults();
    int fieldIndex(const char *name);

    mutable int m_cols;
    mutable int m_rows;
    mutable int m_currentRow;
    mutable char **m_results;
};

class CSQLite3Statement {
public:
    CSQLite3Statement();
    CSQLite3Statement(const CSQLite3Statement &other);
    CSQLite3Statement(sqlite3 *db, sqlite3_stmt *vm);
    CSQLite3Statement &operator=(const CSQLite3Statement &other);
    virtual ~CSQLite3Statement();

    int execDML();
    // The query does not own the statement: keep this object alive while
    // the query is in use.
    CSQLite3Query execQuery();
    void bind(int param, const char *value);
    void bind(int param, int value);
    void bind(int param, double value);
    void bind(int param, const unsigned char *blob, int length);
    void bindNull(int param);
    void reset();
    void finalize();

private:
    void checkDB();
    void checkVM();

    mutable sqlite3 *m_db;
    mutable sqlite3_stmt *m_vm;
};

class CSQLite3DataBase {
public:
    CSQLite3DataBase();
    CSQLite3DataBase(const CSQLite3DataBase &other);
    CSQLite3DataBase &operator=(const CSQLite3DataBase &other);
    virtual ~CSQLite3DataBase();

    // path is in the ANSI code page.
    void open(const char *path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    bool tableExists(const char *table);
    int execDML(const char *sql);
    // The same; a failure's text, worded as the exception words it, goes
    // into *error.
    int execDML(const char *sql, std::string *error);
    // "begin immediate transaction;", throwing when it does not begin. The
    // engine answers busy at once, calling no busy handler, while another
    // statement of this connection is reading: that is waited out here, as
    // long as the busy time-out.
    void beginImmediate();
    // True while the connection is inside a transaction.
    bool inTransaction() const;
    CSQLite3Query execQuery(const char *sql);
    int execScalar(const char *sql);
    CSQLite3Table getTable(const char *sql);
    CSQLite3Statement compileStatement(const char *sql);
    sqlite_int64 lastRowId();
    void setBusyTimeout(int ms);

private:
    sqlite3_stmt *compile(const char *sql);
    void checkDB();

    sqlite3 *m_db;
    int m_busyTimeoutMs;
};

#endif
