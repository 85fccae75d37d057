// Metabase files: the default file, dated game files in the media folder,
// open, create, close, the folder walks and the play-numbering repair.
#include "metabase.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "koutil.h"

// Opened and closed only inside a MetaBaseChange; other use needs a MetaBaseUse or a change on the
// same thread.
CSQLite3DataBase g_metaBase;
// Set after an open or create has succeeded. A plain close leaves it as it is, so a name here
// doesn't prove that a file is open.
char g_metaBaseName[MB_PATH_LEN];

bool InternalChannelKeyExists(int n)
{
    char key[64];
    snprintf(key, sizeof(key), "QEL\\Internal%d", n);
    return koCFGKeyExists(KO_ROOT_PROGRAM, key) != 0;
}

// Steps down from n to the nearest channel that has a key. With n = 1 and no "QEL\Internal1", it
// reads "QEL\Internal0" whether or not that key exists. The buffer must hold 256 bytes.
void GetInternalMediaDir(char *buffer, int n)
{
    int k = n;
    while (!InternalChannelKeyExists(k) && k > 0)
        k--;
    char key[64];
    snprintf(key, sizeof(key), "QEL\\Internal%d", k);
    // Emptied first, so a read that stores nothing leaves an empty folder and not stale bytes.
    buffer[0] = 0;
    koCFGValueString(KO_ROOT_PROGRAM, key, "Dir", buffer, 256, KO_CFG_READ);
    size_t len = strlen(buffer);
    // Callers append a file name directly, so the folder must end in a backslash. The last length
    // that still gets one is 254: the backslash goes to index 254 and the terminator to 255.
    if (len > 0 && buffer[len - 1] != '\\' && len + 1 < 256) {
        buffer[len] = '\\';
        buffer[len + 1] = 0;
    }
}

// name is both input and output and must have room for MB_PATH_LEN bytes. "Bears" becomes the
// media folder plus "Bears_", the year, month and day, and ".db"; month 3 and day 7 print as 0307.
bool MakeDatedMetaBasePath(char *name)
{
    char dir[MB_PATH_LEN];
    GetInternalMediaDir(dir, 1);
    SYSTEMTIME t;
    koOSGetLocalTime(&t);
    // A separate buffer, because name is read while the path is built. It has double size, as
    // folder and name together can pass MB_PATH_LEN.
    char path[MB_PATH_LEN * 2];
    snprintf(path, sizeof(path), "%s%s_%i%02i%02i.db", dir, name, t.wYear, t.wMonth, t.wDay);
    return mbCopy(name, MB_PATH_LEN, path);
}

// A folder with a drive or a UNC root: the walks never search relative to
// the working folder.
static bool isAbsoluteFolder(const std::string &folder)
{
    // The slash after the colon is required: "C:media" depends on the drive's current folder and
    // is refused.
    if (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/'))
        return true;
    return folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\';
}

struct FindContext {
    // Borrowed from the caller's string, which must outlive the search.
    const char *part;
    std::string found;
};

static int findVisit(const char *fileName, void *context)
{
    FindContext *c = (FindContext *)context;
    if (strstr(fileName, c->part)) {
        c->found = fileName;
        return 1;
    }
    return 0;
}

// Looks in the path's own folder for a .db file whose name contains the wanted one,
// case-sensitively. "D:\m\Bears.db" gives the part "Bears", which matches "Bears_2.db". Without a
// separator, an absolute folder or a match, path stays unchanged.
bool FindMetaBaseFile(char *path)
{
    std::string p(path);
    size_t slash = p.find_last_of("\\/");
    if (slash == std::string::npos)
        return false;
    std::string folder = p.substr(0, slash + 1);
    std::string part = p.substr(slash + 1);
    size_t dot = part.find_last_of('.');
    if (dot != std::string::npos)
        part.resize(dot);
    if (!isAbsoluteFolder(folder))
        return false;
    FindContext c{part.c_str(), std::string()};
    koOSFindFiles((folder + "*.db").c_str(), findVisit, &c);
    if (c.found.empty())
        return false;
    return mbCopy(path, MB_PATH_LEN, (folder + c.found).c_str());
}

struct WalkContext {
    int index;
    int position;
    // May be null when the caller wants no name.
    char *name;
};

// Returns 0 after the wanted file as well, and position counts on. Index 0 is the first file
// visited, and the name is copied without its folder.
static int walkVisit(const char *fileName, void *context)
{
    WalkContext *c = (WalkContext *)context;
    if (c->position == c->index && c->name)
        mbCopy(c->name, MB_PATH_LEN, fileName);
    c->position++;
    return 0;
}

int mbWalkMediaFiles(int index, char *name)
{
    char dir[MB_PATH_LEN];
    GetInternalMediaDir(dir, 1);
    if (!isAbsoluteFolder(dir))
        return 0;
    WalkContext c{index, 0, name};
    return koOSFindFiles((std::string(dir) + "*.db").c_str(), walkVisit, &c);
}

void mbDeleteDbFile(const char *path)
{
    koOSDeleteFile(path);
    // SQLite keeps its rollback journal under this name. One left behind could be taken for an
    // unfinished transaction of a new file with the same path and be played back into it.
    std::string journal = std::string(path) + "-journal";
    if (koOSFileExists(journal.c_str()))
        koOSDeleteFile(journal.c_str());
}

static int deleteVisit(const char *fileName, void *context)
{
    const char *dir = (const char *)context;
    mbDeleteDbFile((std::string(dir) + fileName).c_str());
    return 0;
}

// The first half of a close: the worker threads stop (the stop lets go of
// this thread's hold itself, as they may be inside a metabase call).
static void stopThreadsForClose()
{
    // Must run before the caller makes its MetaBaseChange: a change waits until no thread holds
    // the connection, and a thread that wants a hold can't get one while a change is on.
    MetaBaseLog("Closing Internal Threads");
    MetaBaseStopInternalThreads();
}

// The second half, inside a MetaBaseChange: the calls in flight are done.
static void closeConnection()
{
    if (g_metaBase.isOpen()) {
        MetaBaseLog("Closing Database");
        g_metaBase.close();
    } else {
        MetaBaseLog("Database was not open");
    }
}

// Inside a MetaBaseChange as well; false (logged) when the file does not
// open or is no database the engine can read: the engine opens any file
// and finds it damaged only at its first read, so the schema is read once
// here (random bytes fail it, and so does a file cut short).
// A refused file is also named in the library's log, debug switches or not:
// the caller only sees 0.
static bool openConnection(const char *path)
{
    return mbGuard(false, [&] {
        try {
            g_metaBase.open(path);
            g_metaBase.execScalar("select count(*) from sqlite_master;");
        } catch (CSQLite3Exception &e) {
            g_metaBase.close();
            std::string line = std::string("Cannot open ") + path + ": " + e.errorMessage();
            ErrFmtOut(KO_LEVEL_ERROR, 0, 0, "ERROR(qeliFsql): %s\n", line.c_str());
            throw;
        }
        return true;
    });
}

void DeleteAllMetaBases()
{
    // This answer is only a hint, since its hold ends with the call. The state is asked again
    // inside the change, where no other thread can alter it.
    if (MetaBaseOpenNow())
        stopThreadsForClose();
    MetaBaseChange change;
    if (g_metaBase.isOpen()) {
        closeConnection();
        // The open file is deleted by its own path because it need not lie in the media folder;
        // the default file is in the configuration folder.
        if (g_metaBaseName[0] && koOSFileExists(g_metaBaseName)) {
            mbDeleteDbFile(g_metaBaseName);
            g_metaBaseName[0] = 0;
        }
    }
    char dir[MB_PATH_LEN];
    GetInternalMediaDir(dir, 1);
    if (!isAbsoluteFolder(dir))
        return;
    koOSFindFiles((std::string(dir) + "*.db").c_str(), deleteVisit, dir);
}

// Builds the request that asks the open metabase for its name. The memset comes first, so fields
// not set below are zero.
void mbNameRequest(Orvex *r)
{
    memset(r, 0, sizeof(*r));
    r->dwMagic = ORVEX_MAGIC;
    r->dwSize = ORVEX_SIZE;
    r->ctCmd = ctGetValue;
    r->dwCmdAlt = gsMBName;
    r->dwStart = 1;
    r->dwChannel = -1;
    r->dwPosition = -1;
    r->dwEnd = -1;
    r->dwVideoChannels = qelMaskAll;
    r->dwAudioChannels = qelMaskAll;
    r->dwInfoChannels = qelMaskAll;
    r->cfFlags = 0;
    r->lSpeed = qelSpeedNotSet;
}

// Gives 1 on success and 0 on failure. An existing file at path is deleted, so a create starts
// from nothing. If the open then fails, the former connection is already closed and g_metaBaseName
// keeps its old text.
int32_t mbCreate(const char *path)
{
    if (!path || !*path || strlen(path) >= MB_PATH_LEN)
        return 0;
    std::string target(path);
    if (MetaBaseOpenNow()) {
        MetaBaseLog("WARNING: Closing Database!");
        stopThreadsForClose();
    }
    MetaBaseChange change;
    if (g_metaBase.isOpen())
        closeConnection();
    if (koOSFileExists(target.c_str()))
        mbDeleteDbFile(target.c_str());
    if (!openConnection(target.c_str()))
        return 0;
    mbCopy(g_metaBaseName, sizeof(g_metaBaseName), target.c_str());
    return 1;
}

int32_t mbOpen(char *path)
{
    if (!path)
        return -1;
    if (!*path) {
        char dir[MB_PATH_LEN];
        koOSGetConfigDir(dir);
        std::string def(dir);
        if (!def.empty() && def.back() != '\\')
            def += '\\';
        def += "metabase.db";
        if (!mbCopy(path, MB_PATH_LEN, def.c_str()))
            return 0;
        if (!koOSFileExists(path))
            return mbCreate(path);
    }
    if (strlen(path) < 11)
        return 0;
    char resolved[MB_PATH_LEN];
    if (!mbCopy(resolved, sizeof(resolved), path))
        return 0;
    if (!koOSFileExists(resolved)) {
        char dir[MB_PATH_LEN];
        GetInternalMediaDir(dir, 1);
        std::string candidate = std::string(dir) + path;
        if (candidate.find(".db") == std::string::npos)
            candidate += ".db";
        if (!mbCopy(resolved, sizeof(resolved), candidate.c_str()))
            return 0;
        if (!koOSFileExists(resolved))
            FindMetaBaseFile(resolved);
        if (!koOSFileExists(resolved))
            return 0;
    }
    if (MetaBaseOpenNow())
        stopThreadsForClose();
    char game[MB_PATH_LEN];
    {
        // the close of the old file and the open of the new one in one
        // change: no other open comes between them
        MetaBaseChange change;
        if (g_metaBase.isOpen())
            closeConnection();
        if (!openConnection(resolved))
            return 0;
        mbCopy(g_metaBaseName, sizeof(g_metaBaseName), resolved);
        mbCopy(path, MB_PATH_LEN, resolved);

        Orvex r;
        mbNameRequest(&r);
        MetaBaseCmd(&r);
        mbCopyCut(game, sizeof(game), (const char *)&r + ORVEX_TEXT_OFFSET);
    }
    MetaBaseUse use;
    // its result is not used, and the file is open whatever it meets
    mbGuard(0, [&] { return RenumberPlayTables(game); });
    return 1;
}

extern "C" int32_t qelMetaBaseOpen(char *path)
{
    return mbGuardWith([] { return MetaBaseOpenNow() ? 1 : 0; }, [&] { return mbOpen(path); });
}

extern "C" int32_t qelMetaBaseCreate(const char *path)
{
    return mbCreate(path);
}

extern "C" int32_t qelMetaBaseClose(void)
{
    // Runs even with no file open; closeConnection then only logs that, and the result is 0 either
    // way.
    stopThreadsForClose();
    MetaBaseChange change;
    closeConnection();
    return 0;
}

int RenumberPlayTables(const char *game)
{
    if (!game || !*game)
        return 0;
    int c = 0, n = 1, r = 0;
    // a copied start time's export lets go of the connection: the walk
    // ends when the file changed meanwhile
    LONG file = MetaBaseFileId();
    for (;;) {
        if (!MetaBaseSameFile(file))
            break;
        char table[MB_PATH_LEN * 2];
        snprintf(table, sizeof(table), "%s?Play%i$", game, n);
        if (strlen(table) < MB_PATH_LEN && MetaBaseTableExists(table)) {
            if (r == 1) {
                char name[MB_PATH_LEN], sub[32], from[32];
                mbCopyCut(name, sizeof(name), game);
                snprintf(sub, sizeof(sub), "Play%i", c);
                snprintf(from, sizeof(from), "Play%i", n);
                // only the repair that made the play fills it: two opens
                // of one file repair it once
                if (mbFileAdd(name, sub, 0, 1) == 1) {
                    char made[MB_PATH_LEN * 2];
                    snprintf(made, sizeof(made), "%s?Play%i$", game, c);
                    mbZEMTags(made);
                    CopyTableTags(game, from, sub);
                }
                r = 0;
            }
            c++;
            n++;
        } else {
            r++;
            if (r == 1) {
                c++;
                n++;
            } else {
                c--;
                n--;
                break;
            }
        }
    }
    return c;
}

// Begins and commits with no write between, so 0 tells that the table exists and a commit went
// through.
int MetaBaseEmptyTransaction(const char *table, char *name)
{
    if (!MetaBaseTableExists(table))
        return -1;
    if (name)
        EscapeTableName(name, 1);
    MetaBaseTransaction t;
    return t.commit() ? 0 : -1;
}
