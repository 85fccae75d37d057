// Test folders for the core: a copy of the library with its family DLLs
// and the test host, holding only the channel modules a test asks for.
#ifndef CORESTAGE_H
#define CORESTAGE_H

#include <string>
#include <utility>
#include <vector>

// (built file, name in the folder)
typedef std::vector<std::pair<std::string, std::string>> ModuleSet;

// The ten modules and ksync.dll under their own names.
ModuleSet allModules();
// Only the listed files of allModules().
ModuleSet onlyModules(const std::vector<std::string> &files);

// Makes (or refreshes) bin\stage_<name>\ and returns it with a trailing
// backslash.
std::string stageFolder(const std::string &name, const ModuleSet &modules);

// Runs corechild.exe in folder with the steps; returns its output. The
// process gets timeoutMs (killed after it).
std::string runCore(const std::string &folder, const std::string &steps, int *exitCode = nullptr,
                    unsigned timeoutMs = 60000);

// The value printed after prefix on a line of output beginning with prefix
// ("open 5 " -> the handle); INT64_MIN when no such line.
long long outValue(const std::string &output, const std::string &prefix);

// Writes the module script and points QEL_MODULE_SCRIPT at it (empty text:
// no script).
void setModuleScript(const std::string &text);

// The log text from the first occurrence of marker on.
std::string logFrom(const std::string &marker);

#endif
