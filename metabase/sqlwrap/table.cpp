// Whole result of one statement, all values as texts.
#include "sqlwrap.h"
#include <stdlib.h>
#include <string.h>

// Gives access by row and column to a result that SQLite delivers as one flat array of strings:
// the column names first, then the values row after row. setRow picks the row, and the getters
// read it through fieldValue; those taking a name turn it into an index with fieldIndex first. The
// array has one owner, copying moves it, and reading a table without one throws in checkResults.
CSQLite3Table::CSQLite3Table() : m_cols(0), m_rows(0), m_currentRow(0), m_results(nullptr) {}

CSQLite3Table::CSQLite3Table(const CSQLite3Table &other) : CSQLite3Table()
{
    *this = other;
}

CSQLite3Table::CSQLite3Table(char **results, int rows, int cols)
    : m_cols(cols), m_rows(rows), m_currentRow(0), m_results(results)
{
}

CSQLite3Table &CSQLite3Table::operator=(const CSQLite3Table &other)
{
    if (this == &other)
        return *this;
    finalizeQuietly(this);
    m_results = other.m_results;
    // The source loses the array so that it is freed once; its counts stay, but checkResults keeps
    // them from being used.
    other.m_results = nullptr;
    m_cols = other.m_cols;
    m_rows = other.m_rows;
    m_currentRow = other.m_currentRow;
    return *this;
}

CSQLite3Table::~CSQLite3Table()
{
    finalizeQuietly(this);
}

void CSQLite3Table::finalize()
{
    if (m_results) {
        // Pointers handed out by fieldName, fieldValue and getStringField point into this array
        // and end with it.
        sqlite3_free_table(m_results);
        m_results = nullptr;
    }
}

void CSQLite3Table::checkResults()
{
    if (!m_results)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Null Results pointer", false);
}

int CSQLite3Table::numFields()
{
    checkResults();
    return m_cols;
}

int CSQLite3Table::numRows()
{
    checkResults();
    return m_rows;
}

const char *CSQLite3Table::fieldName(int col)
{
    checkResults();
    if (col < 0 || col > m_cols - 1)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested", false);
    return m_results[col];
}

const char *CSQLite3Table::fieldValue(int field)
{
    checkResults();
    if (field < 0 || field > m_cols - 1)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested", false);
    // The + 1 skips the names. With 3 columns, row 1 and field 2 the index is (1 + 1) * 3 + 2 = 8.
    // An SQL NULL is a null pointer here.
    return m_results[(m_currentRow + 1) * m_cols + field];
}

int CSQLite3Table::fieldIndex(const char *name)
{
    checkResults();
    if (name) {
        for (int i = 0; i < m_cols; i++) {
            // Case counts, and of two columns with the same name the first is found.
            if (m_results[i] && strcmp(name, m_results[i]) == 0)
                return i;
        }
    }
    throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid field name requested", false);
}

const char *CSQLite3Table::fieldValue(const char *field)
{
    return fieldValue(fieldIndex(field));
}

int CSQLite3Table::getIntField(int field, int nullValue)
{
    const char *v = fieldValue(field);
    // Only NULL gives nullValue: text without a leading number gives 0, and "12abc" gives 12.
    return v ? atoi(v) : nullValue;
}

int CSQLite3Table::getIntField(const char *field, int nullValue)
{
    return getIntField(fieldIndex(field), nullValue);
}

double CSQLite3Table::getFloatField(int field, double nullValue)
{
    const char *v = fieldValue(field);
    return v ? atof(v) : nullValue;
}

double CSQLite3Table::getFloatField(const char *field, double nullValue)
{
    return getFloatField(fieldIndex(field), nullValue);
}

const char *CSQLite3Table::getStringField(int field, const char *nullValue)
{
    const char *v = fieldValue(field);
    return v ? v : nullValue;
}

const char *CSQLite3Table::getStringField(const char *field, const char *nullValue)
{
    return getStringField(fieldIndex(field), nullValue);
}

bool CSQLite3Table::fieldIsNull(int field)
{
    return fieldValue(field) == nullptr;
}

bool CSQLite3Table::fieldIsNull(const char *field)
{
    return fieldIsNull(fieldIndex(field));
}

void CSQLite3Table::setRow(int row)
{
    checkResults();
    // Rows count from 0: with 3 rows the last is 2, and an empty result refuses every row.
    if (row < 0 || row > m_rows - 1)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Invalid row index requested", false);
    m_currentRow = row;
}
