// Shared between the utility library's own files.
#ifndef KOUTIL_INTERNAL_H
#define KOUTIL_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

struct CfgDefault {
    const char *key;
    const char *name;
    uint32_t value;    // used when text is null
    const char *text;  // string value
};

const CfgDefault *cfgDefaults();
void cfgBaseKey(char *out, size_t size);

// Folder (with trailing backslash) of the module holding the address.
bool moduleDirOf(const void *address, char *out, size_t size);

// Creates every missing folder of path.
void makeDirs(const char *path);

#endif
