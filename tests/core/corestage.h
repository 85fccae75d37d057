// Test folders for the core: a copy of the library with its family DLLs
// and the test host, holding only the channel modules a test asks for.
#ifndef CORESTAGE_H
#define CORESTAGE_H

#include <stdint.h>
#include <string>
#include <utility>
#include <vector>

// (built file, name in the folder)
typedef std::vector<std::pair<std::string, std::string>> ModuleSet;

// The ten modules and ksync.dll under their own names.
ModuleSet allModules();
// Only the listed files of allModules().
ModuleSet onlyModules(const std::vector<std::string> &files);

// Makes (or refreshes) stage_<name>\ in this run's folder and returns it with a trailing
// backslash.
std::string stageFolder(const std::string &name, const ModuleSet &modules);

// Runs corechild.exe in folder with the steps; returns its output. The
// process gets timeoutMs (killed after it).
std::string runCore(const std::string &folder, const std::string &steps, int *exitCode = nullptr,
                    unsigned timeoutMs = 30000);

// Starts corechild.exe in folder without waiting; the process handle.
void *startCore(const std::string &folder, const std::string &steps);
// Waits for a process from startCore (killed after timeoutMs); its exit code.
int finishCore(void *process, unsigned timeoutMs = 30000);
// Waits for the named event a "hold:NAME" step signals (NAME_ready).
bool waitHeld(const std::string &name, unsigned timeoutMs = 30000);
// Lets a "hold:NAME" step go on.
void releaseHeld(const std::string &name);

// Store helpers on this executable's isolated store.
void storeSet(const char *key, const char *name, uint32_t value);
// True and the value when present.
bool storeGet(const char *key, const char *name, uint32_t *value);
void storeDelete(const char *key, const char *name);

// The value printed after prefix on a line of output beginning with prefix
// ("open 5 " -> the handle); INT64_MIN when no such line.
long long outValue(const std::string &output, const std::string &prefix);


// The log text from the first occurrence of marker on.
std::string logFrom(const std::string &marker);

#endif
