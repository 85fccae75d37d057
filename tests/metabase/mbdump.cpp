// Reads a metabase from its own process with SQLite.
//   mbdump <file>                      schema, then every row of every table
//   mbdump --whole <file> <n> <ms>     for ms milliseconds, counts the rows of
//                                      every table; a count that is not a
//                                      multiple of n is a torn transaction
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "sqlite3.h"

// Opens a database read-only and either prints it or polls it for half-finished writes. main picks
// the mode from the arguments, and both modes take their table list from here, sorted by name and
// empty if the query fails. The watching mode compares row counts inside one transaction per round
// and reports the outcome through the exit code, so a test can run it beside a writer.
static std::vector<std::string> tables(sqlite3 *db)
{
    std::vector<std::string> names;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' order by name", -1, &st,
                           nullptr) != SQLITE_OK)
        return names;
    while (sqlite3_step(st) == SQLITE_ROW)
        names.push_back((const char *)sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return names;
}

static int dump(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select sql from sqlite_master where type='table' order by name", -1, &st, nullptr);
    // A failed prepare leaves st null, which skips the loop, and finalizing null does nothing.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        printf("%s\n", (const char *)sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    for (const std::string &t : tables(db)) {
        // %w doubles any quote inside the name, so the quoted identifier stays whole. Ordering by
        // rowid keeps the output in a fixed order.
        char *sql = sqlite3_mprintf("select * from \"%w\" order by rowid", t.c_str());
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_free(sql);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            printf("%s", t.c_str());
            for (int i = 0; i < sqlite3_column_count(st); i++) {
                const unsigned char *v = sqlite3_column_text(st, i);
                // SQL NULL comes back as a null pointer and is printed as a marker, which keeps it
                // apart from an empty text.
                printf("|%s", v ? (const char *)v : "<null>");
            }
            printf("\n");
        }
        sqlite3_finalize(st);
    }
    return 0;
}

static int whole(sqlite3 *db, int n, DWORD ms)
{
    DWORD start = GetTickCount();
    int reads = 0, bad = 0, busy = 0;
    // Unsigned subtraction stays right when the tick count wraps to zero.
    while (GetTickCount() - start < ms) {
        // one read transaction: every count comes from the same snapshot
        if (sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) != SQLITE_OK) {
            busy++;
            continue;
        }
        // A plain begin takes no snapshot yet; the first read does, which is the table list.
        for (const std::string &t : tables(db)) {
            char *sql = sqlite3_mprintf("select count(*) from \"%w\"", t.c_str());
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                int count = sqlite3_column_int(st, 0);
                reads++;
                // With n = 3, a count of 6 passes and 7 is torn. An empty table passes too.
                if (count % n != 0) {
                    bad++;
                    printf("torn %s %d\n", t.c_str(), count);
                }
            } else {
                // A count that could not be read is tallied apart, because it says nothing about
                // torn data.
                busy++;
            }
            sqlite3_finalize(st);
            sqlite3_free(sql);
        }
        // Ends the snapshot; without this the next round would not see newer rows.
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        Sleep(1);
    }
    printf("reads %d bad %d busy %d\n", reads, bad, busy);
    // Only torn counts change the exit code; busy rounds show in the printed line alone.
    return bad ? 2 : 0;
}

int main(int argc, char **argv)
{
    bool watch = argc == 5 && strcmp(argv[1], "--whole") == 0;
    if (argc != 2 && !watch) {
        fprintf(stderr, "usage: mbdump <file> | mbdump --whole <file> <n> <ms>\n");
        return 1;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(watch ? argv[2] : argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fprintf(stderr, "cannot open\n");
        return 1;
    }
    // Waits up to ten seconds for a lock before a call fails as busy.
    sqlite3_busy_timeout(db, 10000);
    // n must not be 0, because whole takes each count modulo n.
    int rc = watch ? whole(db, atoi(argv[3]), (DWORD)atoi(argv[4])) : dump(db);
    sqlite3_close(db);
    fflush(stdout);
    return rc;
}
