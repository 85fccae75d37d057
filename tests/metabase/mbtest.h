// Shared by the metabase tests: the media folder in the isolated store,
// reading metabase files back with SQLite, the reply's second text.
#ifndef MBTEST_H
#define MBTEST_H

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "qel.h"
#include "qelmeta.h"
#include "records.h"
#include "testsupport.h"

typedef std::vector<std::vector<std::string>> Rows;

// Runs sql on the file (opened read-only by a connection of its own); each
// row's columns as texts, whole, NULL as "<null>".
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

// Adds clip?sub$ (no GUID, the general set) through the export, which must
// answer 1; the full name comes back.
std::string mbFileAdd(const char *clip, const char *sub);
// The reply's second text: the one after the first zero from +76.
std::string mbSecondText(const Orvex &r);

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
