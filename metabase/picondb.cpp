// The picture-icon database: a separate SQLite file with one table per
// caller-chosen name, each row a picon file's path and its bytes.
#include "workers.h"
#include "metabase.h"
#include "koutil.h"
#include <stdio.h>
#include <string.h>
#include <string>


// Stores one picon file's bytes in a SQLite table, in the row keyed by the file's path. The whole
// file is read into memory before the database is opened, so an unreadable file leaves the
// database untouched. An existing table is updated first and gets a new row only when the update
// changed none; a missing table is created and then filled. The buffer passes from readWhole to
// the export, which frees it on success and error alike.
static bool readWhole(const char *path, char **data, DWORD *size)
{
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER n;
    // Sizes from 1 GiB up are refused, so the cast to DWORD loses nothing and the later cast to
    // int for the bind stays positive.
    bool ok = GetFileSizeEx(f, &n) && n.QuadPart < 0x40000000;
    if (ok) {
        *size = (DWORD)n.QuadPart;
        *data = (char *)KOAlloc(*size ? *size : 1);
        DWORD got = 0;
        // A short read counts as failure. The buffer is then freed here, so after false the caller
        // has nothing to release.
        ok = *data && ReadFile(f, *data, *size, &got, NULL) && got == *size;
        if (!ok && *data) {
            KOFree(*data);
            *data = nullptr;
        }
    }
    CloseHandle(f);
    return ok;
}

static int insertRow(CSQLite3DataBase &db, const std::string &table, const char *tag, const char *data,
                     DWORD size)
{
    std::string sql = "INSERT INTO " + table + " (PiconTag, PiconData) VALUES (?, ?);";
    CSQLite3Statement st = db.compileStatement(sql.c_str());
    st.bind(1, tag);
    st.bind(2, (const unsigned char *)data, (int)size);
    return st.execDML();
}

extern "C" QELAPI int32_t qelMetaBaseSavePicon(const char *database, const char *table, const char *piconPath)
{
    if (!table || !table[0] || !piconPath || !piconPath[0])
        return 0;
    char *data = nullptr;
    DWORD size = 0;
    if (!readWhole(piconPath, &data, &size))
        return 0;
    char dbPath[300];
    if (database && database[0]) {
        snprintf(dbPath, sizeof(dbPath), "%s", database);
    } else {
        char drive[_MAX_DRIVE], dir[_MAX_DIR];
        _splitpath(piconPath, drive, dir, NULL, NULL);
        // dir keeps its trailing backslash: D:\icons\a.jpg gives D:\icons\picons.db.
        snprintf(dbPath, sizeof(dbPath), "%s%spicons.db", drive, dir);
    }
    int32_t result = 0;
    CSQLite3DataBase db;
    try {
        db.open(dbPath);
        // SQLite cannot bind a table name as a parameter, so it goes into the SQL text in quoted
        // form; tableExists gets the plain name.
        std::string name = mbQuotedName(table);
        if (db.tableExists(table)) {
            db.execDML("begin transaction;");
            std::string sql = "UPDATE " + name + " SET PiconData = ? WHERE PiconTag = ?;";
            CSQLite3Statement st = db.compileStatement(sql.c_str());
            st.bind(1, (const unsigned char *)data, (int)size);
            st.bind(2, piconPath);
            int changed = st.execDML();
            st.finalize();
            // a table made for another picon has no row for this one yet
            if (changed == 0)
                changed = insertRow(db, name, piconPath, data, size);
            // stored only once committed
            result = changed > 0 && db.execDML("commit transaction;") >= 0 ? 1 : 0;
        } else {
            // SQLite does not enforce the declared char length, so a larger picon can be stored in
            // this table later.
            std::string create = "CREATE TABLE " + name + " (PiconTag char(512), PiconData char(" +
                                 std::to_string(size) + "));";
            db.execDML("begin transaction;");
            int made = db.execDML(create.c_str());
            db.execDML("commit transaction;");
            if (made != -1) {
                db.execDML("begin transaction;");
                int changed = insertRow(db, name, piconPath, data, size);
                result = changed > 0 && db.execDML("commit transaction;") >= 0 ? 1 : 0;
            }
        }
    } catch (...) {
        // the wrapper's errors (and a failed allocation): the result stays
        // what it was
    }
    KOFree(data);
    db.close();
    return result;
}
