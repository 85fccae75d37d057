// Scripted answers: the control file named by QEL_MODULE_SCRIPT, read again
// whenever its size or time changes.
#include "modscript.h"
#include "scoped.h"
#include <windows.h>
#include <stdexcept>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Turns the control file into a list of rules and answers each entry call from the first rule that
// fits. A lookup goes through find, which takes the lock, lets refresh read the file again if it
// changed, and copies the matching rule out. modScriptAnswer then throws, sleeps or returns the
// value after the lock is released, so a sleeping call does not hold up lookups by other threads.
struct Rule {
    std::string module;   // lower case, or "*"
    std::string entry;    // verb, or "channels"
    bool hasArg;
    int64_t arg;
    bool raise;
    int64_t value;
    int64_t sleepMs;      // "sleep": wait, then answer as without the rule
};

// The rules together with the path, size and write time of the file they came from; refresh
// compares these to decide on a new read. find touches them only under lock.
struct ScriptState {
    CRITICAL_SECTION lock;
    std::string path;
    FILETIME time;
    uint64_t size;
    bool loaded;
    std::vector<Rule> rules;
    ScriptState() : time(), size(0), loaded(false) { InitializeCriticalSection(&lock); }
};

ScriptState &state()
{
    static ScriptState s;
    return s;
}

std::string lower(std::string s)
{
    for (auto &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

void parse(const std::string &text, std::vector<Rule> &rules)
{
    rules.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        char module[MAX_PATH], entry[64], action[32], value[64];
        value[0] = 0;
        // Each width is one less than its buffer, leaving room for the terminating zero. Blank
        // lines give fewer than 3 words and are skipped.
        int got = sscanf(line.c_str(), " %259s %63s %31s %63s", module, entry, action, value);
        if (got < 3 || module[0] == '#')
            continue;
        Rule r;
        r.module = lower(module);
        r.hasArg = false;
        r.arg = 0;
        r.raise = false;
        r.value = 0;
        r.sleepMs = 0;
        std::string e = entry;
        size_t colon = e.find(':');
        if (colon != std::string::npos) {
            r.hasArg = true;
            // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8.
            r.arg = strtoll(e.c_str() + colon + 1, NULL, 0);
            e = e.substr(0, colon);
        }
        r.entry = e;
        if (e == "channels") {
            // Here the count is the third word, where other rules have their action.
            r.value = strtoll(action, NULL, 0);
        } else if (strcmp(action, "throw") == 0) {
            r.raise = true;
        } else if (strcmp(action, "return") == 0 && got == 4) {
            r.value = strtoll(value, NULL, 0);
        } else if (strcmp(action, "sleep") == 0 && got == 4) {
            r.sleepMs = strtoll(value, NULL, 0);
        } else {
            // An unknown action or a missing number drops the line, so a later one can still
            // match.
            continue;
        }
        rules.push_back(r);
    }
}

// Brings the rules up to date with the file; called under the lock.
void refresh(ScriptState &s)
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QEL_MODULE_SCRIPT", path, sizeof(path));
    if (n == 0 || n >= sizeof(path)) {
        s.rules.clear();
        // Forces a read once the file is back, even with the same size and time.
        s.loaded = false;
        return;
    }
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info)) {
        s.rules.clear();
        s.loaded = false;
        return;
    }
    uint64_t size = ((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    if (s.loaded && s.path == path && size == s.size &&
        CompareFileTime(&info.ftLastWriteTime, &s.time) == 0)
        return;
    std::string text;
    UniqueFile f(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                             OPEN_EXISTING, 0, NULL));
    if (f) {
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(f.get(), buf, sizeof(buf), &got, NULL) && got > 0)
            text.append(buf, got);
        f.reset();
    }
    parse(text, s.rules);
    s.path = path;
    s.size = size;
    // The time was taken before the read, so a write during it shows as a newer time on the next
    // call.
    s.time = info.ftLastWriteTime;
    s.loaded = true;
}

bool find(const char *entry, bool useArg, int64_t arg, Rule *out)
{
    ScriptState &s = state();
    CritSecLock lock(&s.lock);
    refresh(s);
    const std::string me = modFileName();
    for (const Rule &r : s.rules) {
        if (r.entry != entry || (r.module != "*" && r.module != me))
            continue;
        // A rule with an argument needs an equal one from the caller; the channels lookup passes
        // none, so such a rule does not fit it.
        if (r.hasArg && (!useArg || r.arg != arg))
            continue;
        *out = r;
        return true;
    }
    return false;
}

} // namespace

bool modScriptAnswer(const char *entry, int64_t arg, int64_t *result)
{
    Rule r;
    if (!find(entry, true, arg, &r))
        return false;
    if (r.raise)
        throw std::runtime_error(std::string("scripted exception in ") + entry);
    if (r.sleepMs > 0) {
        // a slow call: the journal shows when it came back out
        Sleep((DWORD)r.sleepMs);
        std::string woke = std::string(entry) + "Woke";
        modJournal(woke.c_str(), 1, &arg, nullptr);
        // False sends the caller on to its normal answer; later rules for the same call are not
        // tried.
        return false;
    }
    *result = r.value;
    return true;
}

int modScriptChannels(int fallback)
{
    Rule r;
    if (!find("channels", false, 0, &r))
        return fallback;
    return (int)r.value;
}
