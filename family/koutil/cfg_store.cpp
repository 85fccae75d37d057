// Configuration store on the registry: root -1 is this program's base key.
#include "koutil.h"
#include "koutil_internal.h"
#include "scoped.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Base key under HKEY_CURRENT_USER; tests point it elsewhere to stay isolated.
void cfgBaseKey(char *out, size_t size)
{
    // On success the call returns the length without the terminator, and when the buffer is too
    // small it returns the size needed. So n >= size means out holds no usable path and the
    // default applies, as it does for an unset or empty variable.
    DWORD n = GetEnvironmentVariableA("KORVANE_CFG_KEY", out, (DWORD)size);
    if (n == 0 || n >= size)
        snprintf(out, size, "%s", "Software\\Korvane");
}

// Full subkey path of key under the base key; false when it does not fit.
static bool fullKeyPath(const char *key, char *out, size_t size)
{
    char base[512];
    cfgBaseKey(base, sizeof(base));
    int n;
    // A null or empty key means the base key itself, so no backslash is added after it.
    if (key && key[0])
        n = snprintf(out, size, "%s\\%s", base, key);
    else
        n = snprintf(out, size, "%s", base);
    // snprintf returns the length it needed, so a result equal to size is already a cut: with 1024
    // bytes, 1023 characters fit and 1024 do not. A cut path would name a different key.
    return n > 0 && (size_t)n < size;
}

// Every failure, including a root other than the program's, comes back as an empty handle, which
// is what the callers test for. With create, missing steps of the path are made as well; without
// it the key is opened for reading only.
static UniqueKey openKey(int root, const char *key, bool create)
{
    if (root != KO_ROOT_PROGRAM)
        return UniqueKey();
    char path[1024];
    if (!fullKeyPath(key, path, sizeof(path)))
        return UniqueKey();
    HKEY h = NULL;
    LONG rc;
    if (create)
        rc = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, NULL, 0,
                             KEY_READ | KEY_WRITE, NULL, &h, NULL);
    else
        rc = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h);
    return UniqueKey(rc == ERROR_SUCCESS ? h : NULL);
}

extern "C" int koCFGValueDword(int root, const char *key, const char *name,
                               uint32_t *value, int direction)
{
    if (!value || !name)
        return 1;
    UniqueKey h = openKey(root, key, direction == KO_CFG_WRITE);
    if (!h)
        return 1;
    LONG rc;
    if (direction == KO_CFG_WRITE) {
        DWORD v = *value;
        rc = RegSetValueExA(h.get(), name, 0, REG_DWORD, (const BYTE *)&v, sizeof(v));
    } else {
        // The value is read into v first, so a failed read or a wrong type leaves *value as it
        // was.
        DWORD type = 0, v = 0, len = sizeof(v);
        rc = RegQueryValueExA(h.get(), name, NULL, &type, (BYTE *)&v, &len);
        // The length alone proves nothing: the string "abc" with its terminator also takes four
        // bytes, so the type is checked too.
        if (rc == ERROR_SUCCESS && type == REG_DWORD && len == sizeof(v))
            *value = v;
        else if (rc == ERROR_SUCCESS)
            rc = ERROR_INVALID_DATA;
    }
    return rc == ERROR_SUCCESS ? 0 : 1;
}

extern "C" int koCFGValueString(int root, const char *key, const char *name,
                                char *buffer, uint32_t size, int direction)
{
    if (!buffer || !name || size == 0)
        return 1;
    UniqueKey h = openKey(root, key, direction == KO_CFG_WRITE);
    if (!h)
        return 1;
    LONG rc;
    if (direction == KO_CFG_WRITE) {
        // The buffer need not be terminated within size. The copy adds the zero, which the stored
        // length of a REG_SZ has to include: "abc" is written as 4 bytes.
        size_t len = strnlen(buffer, size);
        char *tmp = (char *)malloc(len + 1);
        if (!tmp)
            return 1;
        memcpy(tmp, buffer, len);
        tmp[len] = 0;
        rc = RegSetValueExA(h.get(), name, 0, REG_SZ, (const BYTE *)tmp, (DWORD)len + 1);
        free(tmp);
    } else {
        // This first query has no buffer and only fetches the type and the length in bytes.
        DWORD type = 0, len = 0;
        rc = RegQueryValueExA(h.get(), name, NULL, &type, NULL, &len);
        if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // Registry strings can be stored without a terminator, so one extra byte is kept for
            // the zero set below.
            char *tmp = (char *)malloc(len + 1);
            if (!tmp)
                return 1;
            rc = RegQueryValueExA(h.get(), name, NULL, &type, (BYTE *)tmp, &len);
            if (rc == ERROR_SUCCESS) {
                tmp[len] = 0;
                // The text ends at its first zero and is cut to leave room for the terminator:
                // "abcdef" read into a 4-byte buffer gives "abc".
                size_t n = strlen(tmp);
                if (n >= size)
                    n = size - 1;
                memcpy(buffer, tmp, n);
                buffer[n] = 0;
            }
            free(tmp);
        } else if (rc == ERROR_SUCCESS) {
            rc = ERROR_INVALID_DATA;
        }
    }
    return rc == ERROR_SUCCESS ? 0 : 1;
}

extern "C" int koCFGKeyExists(int root, const char *key)
{
    // Opened without create, so asking about a key never makes it.
    return openKey(root, key, false) ? 1 : 0;
}

extern "C" int koCFGSave(int root, int /*flags*/)
{
    UniqueKey h = openKey(root, "", true);
    if (!h)
        return 1;
    return RegFlushKey(h.get()) == ERROR_SUCCESS ? 0 : 1;
}

extern "C" int koCFGDefaultQEL(int root)
{
    // The deletion below works on the base key whatever root says, so another root has to be
    // turned away first.
    if (root != KO_ROOT_PROGRAM)
        return 1;
    char path[1024];
    if (!fullKeyPath("", path, sizeof(path)))
        return 1;
    // Every key of this program goes; the defaults are written afresh.
    RegDeleteTreeA(HKEY_CURRENT_USER, path);
    int failures = 0;
    // The table ends at an entry with a null key. A failed write is counted and the loop goes on,
    // so one bad entry does not keep the rest from being written.
    for (const CfgDefault *d = cfgDefaults(); d->key; d++) {
        if (d->text) {
            char buf[1024];
            snprintf(buf, sizeof(buf), "%s", d->text);
            failures += koCFGValueString(root, d->key, d->name, buf, sizeof(buf), KO_CFG_WRITE) != 0;
        } else {
            uint32_t v = d->value;
            failures += koCFGValueDword(root, d->key, d->name, &v, KO_CFG_WRITE) != 0;
        }
    }
    koCFGSave(root, 0);
    return failures ? 1 : 0;
}
