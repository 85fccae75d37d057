// Small text operations on names: bounded copies, the table-name escape,
// substring replacement, the date suffix, time texts.
#include "metabase.h"
#include <windows.h>
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "koutil.h"

// Copies, escapes, edits and formats short texts in fixed buffers for the table and tag code.
// Sizes are in bytes and include the terminator. mbCopy, mbAppend and EscapeTableName refuse a
// result that does not fit and leave the target as it was, while mbCopyCut shortens it. The
// functions keep no state between calls.
bool mbCopy(char *dst, size_t size, const char *src)
{
    if (!dst || size == 0)
        return false;
    if (!src)
        src = "";
    size_t n = strlen(src);
    if (n >= size)
        return false;
    memmove(dst, src, n + 1);
    return true;
}

bool mbAppend(char *dst, size_t size, const char *src)
{
    if (!dst || size == 0)
        return false;
    if (!src)
        return true;
    // A dst without a terminator within size counts as full, so the append is refused.
    size_t have = strnlen(dst, size);
    size_t n = strlen(src);
    if (have + n >= size)
        return false;
    memmove(dst + have, src, n + 1);
    return true;
}

void mbCopyCut(char *dst, size_t size, const char *src)
{
    if (!dst || size == 0)
        return;
    if (!src)
        src = "";
    // One byte is kept for the terminator: size 4 takes at most 3 characters.
    size_t n = strnlen(src, size - 1);
    memmove(dst, src, n);
    dst[n] = 0;
}

std::string mbQuotedName(const char *name)
{
    std::string q = "\"";
    for (const char *p = name; *p; p++) {
        if (*p == '"')
            q += '"';
        q += *p;
    }
    return q + "\"";
}

// Builds the replaced text aside so a text that would not fit stays as it was.
static bool replaceAll(char *text, size_t size, const char *pattern, const char *replacement)
{
    std::string out;
    size_t plen = strlen(pattern);
    for (const char *p = text; *p;) {
        // Scanning continues in the original text, so inserted replacements are not searched
        // again. pattern must not be empty, or p would never advance.
        if (strncmp(p, pattern, plen) == 0) {
            out += replacement;
            p += plen;
        } else {
            out += *p++;
        }
    }
    if (out.size() >= size)
        return false;
    memcpy(text, out.c_str(), out.size() + 1);
    return true;
}

bool EscapeTableName(char *text, int back, size_t size)
{
    if (!text)
        return false;
    // The first replacement may fit and the second not; the saved text then undoes the first. C:\a
    // becomes C%3A\a and then C%3A%5Ca.
    std::string saved(text);
    bool ok = true;
    if (back == 0) {
        if (!strchr(text, ':'))
            return true;
        ok = replaceAll(text, size, ":", "%3A") && replaceAll(text, size, "\\", "%5C");
    } else {
        if (!strstr(text, "%3A"))
            return true;
        ok = replaceAll(text, size, "%3A", ":") && replaceAll(text, size, "%5C", "\\");
    }
    if (!ok)
        memcpy(text, saved.c_str(), saved.size() + 1);
    return ok;
}

int ReplaceSubstring(char *text, const char *pattern, const char *replacement, int most, int last, size_t size)
{
    if (!text || !pattern || !*pattern || !replacement)
        return 0;
    size_t plen = strlen(pattern), rlen = strlen(replacement);
    int made = 0;
    size_t pos = 0;
    while (made < most) {
        char *hit = strstr(text + pos, pattern);
        if (!hit)
            break;
        size_t at = (size_t)(hit - text);
        // Positions are those of the text as already changed. In aXbXc, replacing X by two dashes
        // moves the second X from 3 to 4, so last 3 stops before it.
        if ((long long)at > (long long)last)
            break;
        size_t len = strlen(text);
        if (len - plen + rlen >= size)
            break;
        memmove(hit + rlen, hit + plen, len - at - plen + 1);
        memcpy(hit, replacement, rlen);
        // Continues behind the replacement, so one that contains the pattern is not replaced
        // again.
        pos = at + rlen;
        made++;
    }
    return made;
}

void StripDateSuffix(char *name)
{
    if (!name || !strchr(name, '_'))
        return;
    size_t n = strlen(name);
    if (n < 9)
        return;
    // Game_20240131 has 13 characters: positions 5 to 12 are digits, and the cut at 4 leaves Game.
    for (size_t i = n - 8; i < n; i++) {
        if (name[i] < '0' || name[i] > '9')
            return;
    }
    name[n - 9] = 0;
}

int FindCharIndex(const char *text, char c)
{
    if (!text || !*text)
        return -1;
    const char *p = strchr(text, c);
    return p ? (int)(p - text) : -1;
}

int32_t mbDecimal(const char *text)
{
    if (!text)
        return 0;
    // Read as 64 bits so that the limits can be applied: 3000000000 gives INT_MAX instead of
    // wrapping.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int32_t)v;
}

void MetaBaseTimeText(char *out, size_t size)
{
    SYSTEMTIME t;
    koOSGetLocalTime(&t);
    int hour = t.wHour;
    const char *half = "AM";
    // 15:07 becomes 3:07 PM and noon stays 12 PM; the hour after midnight is written as 0 AM.
    if (hour > 12) {
        hour -= 12;
        half = "PM";
    } else if (hour == 12) {
        half = "PM";
    }
    snprintf(out, size, "%02i/%02i/%i %i:%02i %s", t.wMonth, t.wDay, t.wYear, hour, t.wMinute, half);
}

void mbBaseName(const char *path, char *out, size_t size)
{
    const char *start = path ? path : "";
    for (const char *p = start; *p; p++) {
        if (*p == '\\' || *p == '/' || *p == ':')
            start = p + 1;
    }
    std::string base(start);
    // Only the last extension goes: a.b.db gives a.b.
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.resize(dot);
    mbCopyCut(out, size, base.c_str());
}

void mbSpacesToUnderscores(char *text)
{
    for (char *p = text; p && *p; p++) {
        if (*p == ' ')
            *p = '_';
    }
}
