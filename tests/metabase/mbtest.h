// Shared by the metabase tests: the media folder in the isolated store,
// reading metabase files back with SQLite, records for the interface.
#ifndef MBTEST_H
#define MBTEST_H

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "qel.h"
#include "qelmeta.h"
#include "testsupport.h"

typedef std::vector<std::vector<std::string>> Rows;

// Runs sql on the file (opened read-only by a connection of its own);
// NULL reads as "<null>".
Rows sqlRows(const std::string &path, const std::string &sql);
// Table names of the file, in name order.
std::vector<std::string> sqlTables(const std::string &path);
// Tag rows (MetaDataTag, sValue, iValue, Type) of a table in rowid order.
Rows sqlTagRows(const std::string &path, const std::string &table);

// Media folder of this executable, with a trailing backslash.
std::string mbMediaDir();
// Writes "Dir" of "QEL\Internal<n>".
void mbSetDir(int n, const std::string &dir);
// Empties the media folder of its files.
void mbCleanMedia();
// Pins the library's local time ("YYYY-MM-DD HH:MM:SS"), or unpins (empty).
void mbPinTime(const std::string &when);
std::string mbToday();
// Trace lines to the family log ("zem_dbmsg"), not to the fixed debug file.
void mbEnableTrace();

// A record of the metabase interface with the request text at +76.
Orvex mbRecord(uint32_t command, uint32_t code, const std::string &text, const std::string &second = "");
std::string mbText(const Orvex &r);          // text from +76
std::string mbSecondText(const Orvex &r);    // text after the first zero from +76

// The library initialised and started in process (the channel modules'
// stand-ins, system calls recorded, not made), so that the metabase's own
// requests through qelCmd reach its router. Register once per executable.
void mbLibraryEnvironment();

// Every test starts with the metabase closed, a fresh store and an empty
// media folder configured for internal channel 1.
class MetaBaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

#endif
