// Helpers shared by the test executables: the isolated store, folder and
// log of this run, child processes with a watchdog, file reading, polling.
#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <windows.h>
#include <functional>
#include <string>

// Base key (under HKEY_CURRENT_USER) this executable's store lives in.
std::string tsCfgKey();
// Configuration folder of this run, with a trailing backslash.
std::string tsConfigDir();
// The log file the family's log writes to.
std::string tsLogPath();
// Folder of the running executable (build/bin), with a trailing backslash.
std::string tsBinDir();

std::string tsReadFile(const std::string &path);
bool tsWriteFile(const std::string &path, const std::string &data);
std::string tsLogText();
// Empties the log file (the library reopens it on its next write).
void tsClearLog();
// Times what occurs in text (occurrences that do not overlap).
int tsCount(const std::string &text, const std::string &what);
// Times the text occurs in the log.
int tsLogCount(const std::string &text);

// Runs a command line, waits at most timeoutMs (then kills it and answers
// -999). Standard output and error are captured into *output when given.
int tsRunChild(const std::string &commandLine, DWORD timeoutMs, std::string *output = nullptr);

// Tests that need a process of their own (the library's module quit runs
// once per process): tsRunTestInChild starts this executable again for the
// current test only, checks that it passed and answers false; in that child
// it answers true. *output receives the child's output in the parent.
bool tsRunTestInChild(std::string *output = nullptr);
// True in a child started by tsRunTestInChild.
bool tsIsTestChild();

// Deletes a folder with everything in it.
void tsRemoveTree(const std::string &dir);
// Deletes the files of a folder (dir with a trailing backslash); its
// subfolders stay.
void tsEmptyFolder(const std::string &dir);

// Deletes the whole isolated store.
void tsResetStore();

// Polls the condition every 20 ms until it holds (true) or the waits
// between polls add up to ms (false).
bool tsWaitFor(DWORD ms, const std::function<bool()> &condition);

// Writes the channel modules' script to modules.script in the config folder
// and points QEL_MODULE_SCRIPT at it ("" removes both).
void tsSetModuleScript(const std::string &text);

#endif
