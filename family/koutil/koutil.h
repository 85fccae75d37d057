/*
 * koutil.h - the family's utility library: operating-system layer,
 * configuration store, log, lists, memory and string helpers.
 *
 * Configuration store: the registry. Root -1 is this program's keys,
 * HKEY_CURRENT_USER\Software\Korvane unless KORVANE_CFG_KEY names another
 * base key (a path under HKEY_CURRENT_USER). Keys are subkey paths such as
 * "QEL\Config"; 32-bit values are REG_DWORD, strings REG_SZ.
 *
 * Configuration folder: KORVANE_CONFIG_DIR, else "Korvane" under the common
 * application-data folder; created on demand.
 *
 * Log file: KORVANE_LOG_FILE, else "qel.log" in the configuration folder.
 */
#ifndef KOUTIL_H
#define KOUTIL_H

#include <windows.h>
#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KOUTIL_BUILDING_DLL)
#define KOAPI __declspec(dllexport)
#else
#define KOAPI __declspec(dllimport)
#endif

#define KO_ROOT_PROGRAM (-1)
#define KO_CFG_READ     0
#define KO_CFG_WRITE    1

/* Log levels of ErrFmtOut */
#define KO_LEVEL_STATUS   0x00000000u
#define KO_LEVEL_CAUTION  0x40000000u
#define KO_LEVEL_WARNING  0x80000000u
#define KO_LEVEL_ERROR    0xC0000000u

/* ---- configuration store ---------------------------------------------- */

/* Reads (direction 0) or writes (1) a 32-bit value. 0 done, non-zero
 * missing or failed; a failed read leaves *value alone. */
KOAPI int koCFGValueDword(int root, const char *key, const char *name,
                          uint32_t *value, int direction);

/* Reads or writes a string value; size is the buffer's size in bytes and a
 * read always leaves a zero-terminated text (cut to fit). */
KOAPI int koCFGValueString(int root, const char *key, const char *name,
                           char *buffer, uint32_t size, int direction);

/* Non-zero when the key exists. */
KOAPI int koCFGKeyExists(int root, const char *key);

/* Replaces all of this program's keys with their defaults. 0 done. */
KOAPI int koCFGDefaultQEL(int root);

/* Makes the store persistent (flushes). 0 done. */
KOAPI int koCFGSave(int root, int flags);

/* ---- log --------------------------------------------------------------- */

/* One plain entry, the text exactly as formatted. */
KOAPI void ErrOut(const char *format, ...);

/* One leveled entry: format is applied to text (format holds one %s). */
KOAPI void ErrFmtOut(uint32_t level, int unused1, int unused2,
                     const char *format, const char *text);

/* One debug entry: to the log file and to the debug output. */
KOAPI void _DbgOut(const char *format, ...);

/* Closes the log; the next entry opens it again. */
KOAPI void ErrLogClose(void);

/* ---- locks (re-entrant for the owning thread) --------------------------- */
KOAPI void koOSInitializeCriticalSection(CRITICAL_SECTION *lock);
KOAPI void koOSEnterCriticalSection(CRITICAL_SECTION *lock);
KOAPI void koOSLeaveCriticalSection(CRITICAL_SECTION *lock);
KOAPI void koOSDeleteCriticalSection(CRITICAL_SECTION *lock);
// Tests: how many section enters and thread closes came through this library.
KOAPI void koOSCallCounts(long *sectionEnters, long *threadsClosed);

/* ---- threads ----------------------------------------------------------- */
typedef DWORD (WINAPI *KO_THREAD_PROC)(void *argument);

/* A handle, null on failure. The name is given to the thread for debuggers. */
KOAPI HANDLE koOSCreateThread(void *security, size_t stack, KO_THREAD_PROC procedure,
                              void *argument, uint32_t flags, uint32_t *id,
                              const char *name);
KOAPI void koOSExitThread(uint32_t code);

/* Non-zero when the exit code could be read; *code is 259 (STILL_ACTIVE)
 * while the thread runs. */
KOAPI int koOSGetExitCodeThread(HANDLE thread, uint32_t *code, const char *name);
KOAPI int koOSTerminateThread(HANDLE thread, uint32_t code, const char *name);
KOAPI int koOSCloseThread(HANDLE thread, const char *name);

/* ---- folders and files ------------------------------------------------- */
KOAPI int koOSGetCWD(char *buffer260);
KOAPI int koOSChangeDir(const char *path);

/* Folder of the library that calls it, with a trailing backslash. */
KOAPI int koOSGetAppDir(char *buffer260);

/* The configuration folder with a trailing backslash, created on demand. */
KOAPI int koOSGetConfigDir(char *buffer260);
KOAPI int koOSMakeDir(const char *path, int mode);
KOAPI int koOSFileExists(const char *path);
KOAPI int koOSDeleteFile(const char *path);

/* ---- libraries ---------------------------------------------------------- */

/* Flag 2: a bare file name loads from the folder of the library that calls
 * it, by full path. The flag never reaches LoadLibraryEx. */
KOAPI HMODULE koOSLoadLibrary(const char *file, int flags);
KOAPI void *koOSGetProcAddress(HMODULE library, const char *name);
KOAPI int koOSFreeLibrary(HMODULE library);

/* ---- others ------------------------------------------------------------ */
KOAPI int koOSSerialSetupSystem(int flags);
KOAPI int koOSSetPriorityClass(HANDLE process, uint32_t priorityClass);
KOAPI int koOSMakeGUID(GUID *guid);

/* Text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (36 characters and a
 * zero); returns text. */
KOAPI char *strSetGUID(char *text, const GUID *guid, int unused1, int unused2);

/* Drops trailing blanks (spaces, tabs, line ends) within the first count
 * bytes; returns text. */
KOAPI char *strStripEnd(char *text, int count);
KOAPI void koOSCopyMemory(void *destination, const void *source, size_t count);
KOAPI void ZeroMemoryFast(void *block, size_t count);
KOAPI void *KOAlloc(size_t size);
KOAPI void KOFree(void *block);

/* ---- first-in first-out list ------------------------------------------ */
typedef struct D_LISTNODE {
    struct D_LISTNODE *next;
    void *data;
} D_LISTNODE;

typedef struct D_LIST {
    D_LISTNODE *head;
    D_LISTNODE *tail;
    int count;
} D_LIST;

KOAPI int d_ListInit(D_LIST *list);
KOAPI int d_ListAddTail(D_LIST *list, void *data);
/* The oldest entry's data, null when empty. */
KOAPI void *d_ListRemoveHead(D_LIST *list);
KOAPI int d_ListReCount(D_LIST *list);
/* Frees the nodes (not the data they point to). */
KOAPI int d_ListClose(D_LIST *list);


/* ---- the store's file writer (XML) -------------------------------------- */

/* A new, empty store bound to file; nothing is written before koCFGClose.
 * Null when file is missing. flags: 0. */
typedef void *KOCFGSTORE;
KOAPI KOCFGSTORE koCFGOpen(const char *file, int flags);

/* Adds the key (a path such as "report\GameInfo"; missing steps are
 * created) and, when addValue is 1, the string value name under it (an
 * existing value of that name is replaced). With addValue 0 name and text
 * are not used. Last argument 0. 0 done, -1 for a bad argument. */
KOAPI int koCFGAddKeyString(KOCFGSTORE store, const char *key, const char *name,
                            const char *text, int addValue, int reserved);

/* As koCFGAddKeyString for a 32-bit value. */
KOAPI int koCFGAddKeyDword(KOCFGSTORE store, const char *key, const char *name,
                           uint32_t value, int addValue, int reserved);

/* Renames the first key oldName under parent (a path; empty or null for
 * the top) to newName. Sibling keys may share a name; a path step names
 * the first of them. 0 done, -1 when the key is not there. */
KOAPI int koCFGRenameKey(KOCFGSTORE store, const char *parent, const char *oldName,
                         const char *newName);

/* Ends the store: with write 1 the file is written (replaced), then the
 * store is freed either way. 0 done, -1 when the file could not be written.
 *
 * Layout: one root element <koCFG>; each key is an element, each value an
 * element with the attribute type="string" or type="dword" and its text.
 * Names that an XML name cannot hold are escaped as "_xHHHH_" (the
 * character's code); texts are escaped and written as UTF-8. */
KOAPI int koCFGClose(KOCFGSTORE store, int write);

/* ---- file search and local time (files_search.cpp) --------------------- */

/* Called once per file found; a non-zero answer ends the walk. */
typedef int (*KO_FILE_VISIT)(const char *fileName, void *context);

/* Walks the files (not folders) matching an absolute pattern such as
 * "C:\\media\\*.db" in the order the file system lists them, without
 * touching the working folder. The number of files visited. */
KOAPI int koOSFindFiles(const char *pattern, KO_FILE_VISIT visit, void *context);

/* The local date and time. KORVANE_LOCAL_TIME ("YYYY-MM-DD HH:MM[:SS]")
 * pins it, for tests of time-stamped texts. */
KOAPI void koOSGetLocalTime(SYSTEMTIME *time);

#ifdef __cplusplus
}
#endif

#endif /* KOUTIL_H */
