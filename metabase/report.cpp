// The XML report of a game ("report.xml", through the configuration
// store's file writer) and the export of reviewed plays to core channel 0.
#include "workers.h"
#include "metabase.h"
#include "qelapi.h"
#include "koutil.h"
#include "clavis.h"
#include "horolog.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>


// Writes a game's tables to an XML report and asks channel index 0 to export chosen plays.
// MetaBaseOutputReport settles the path, collects the table names, then takes each matching table
// in turn: it may export the play, and it copies the rows to a key under "report". The review
// lengths returned by those copies add up to one _REVIEW_TIME. ExportPreviousPlayIfReviewed
// reaches the same ExportPlay for the play before a given one. The helpers rely on table names of
// the form "Game?Play3$".
static void replaceChar(char *text, char from, char to)
{
    for (char *p = text; *p; p++)
        if (*p == from)
            *p = to;
}


// Timecode flags of the report: the type of channel index 0 with the
// library's text options.
static int32_t tcFlags()
{
    return mbChannel([] { return qelGetTCType(0); }) | 0x30100;
}

// Gives an empty string when the library entry is not available. The converted text has to fit in
// 14 characters and a terminator.
static std::string tcText(int32_t frames)
{
    HorologFramesToTextFn toText = (HorologFramesToTextFn)(void *)qelHorologEntry(HOROLOG_ORD_FRAMESTOTEXT);
    char text[15] = {};
    if (toText)
        toText(frames, tcFlags(), text);
    return text;
}

// The -1 for a missing library entry reads as "no length" to the caller, which accepts only values
// above 0.
static int32_t tcFrames(const char *text)
{
    HorologTextToFramesFn toFrames = (HorologTextToFramesFn)(void *)qelHorologEntry(HOROLOG_ORD_TEXTTOFRAMES);
    return toFrames ? toFrames(text, tcFlags(), nullptr) : -1;
}

// A tag read by name: its text (string rows) and integer (its reading of
// the text for string rows). false when the tag is not there.
static bool readTag(const char *table, const char *tag, char *text, int32_t *value)
{
    char name[260], sval[1040] = "";
    int32_t ival = 0, type = 0;
    mbCopyCut(name, sizeof(name), tag);
    if (mbGetTag(table, -1, name, sval, &ival, &type) != 1)
        return false;
    // The caller's text buffer must have room for 260 bytes. Neither output is touched when the
    // tag is missing, so callers preset both.
    if (text)
        mbCopyCut(text, 260, sval);
    if (value)
        *value = ival;
    return true;
}

// "Home?Play3$" gives "Home"; a name without "?" is taken whole. The game buffer must hold 260
// bytes.
static void gameOfTable(const char *table, char *game)
{
    mbCopyCut(game, 260, table);
    char *q = strchr(game, '?');
    if (q)
        *q = 0;
}

static int32_t playNumber(const char *table)
{
    char text[260] = "";
    int32_t value = 0;
    if (!readTag(table, "PLAY_NUMBER", text, &value))
        return 0;
    // Text wins over the integer, so a row with the text "12" gives 12 whatever its number says. A
    // missing tag gave 0 above.
    return text[0] ? atoi(text) : value;
}

// The play runs from its own _TIMECODE_START to that of the next play, but for no more than 5400
// frames. Without a usable start nothing is sent.
void ExportPlay(const char *table)
{
    char game[260], next[600], text[600];
    gameOfTable(table, game);
    int32_t n = playNumber(table);
    snprintf(next, sizeof(next), "%s?Play%i$", game, n + 1);
    int32_t in = 0;
    readTag(table, "_TIMECODE_START", nullptr, &in);
    if (in <= 0) {
        MetaBaseLog("ExportPlay: Previous Play _TIMECODE_START = Illegal Value");
        return;
    }
    // This end stands when the next play has no table or no start later than this one.
    int32_t out = in + 5400;
    if (MetaBaseTableExists(next)) {
        int32_t start = 0;
        readTag(next, "_TIMECODE_START", nullptr, &start);
        if (start == 0 || start == -1)
            MetaBaseLog("ExportPlay: Next Play _TIMECODE_START = Illegal Value");
        else if (start <= in)
            MetaBaseLog("ExportPlay: Next Play _TIMECODE_START = Illegal Value"); // would give no length
        else
            out = start;
    } else {
        MetaBaseLog("ExportPlay: Next Play _TIMECODE_START = Table Invalid");
    }
    snprintf(text, sizeof(text), "ExportPlay: Next Play _TIMECODE_START = %i", out);
    MetaBaseLog(text);
    // Must come after the next play's table name is built, as that lookup needs the name with its
    // spaces. From here on the name serves the output file only.
    replaceChar(game, ' ', '_');
    // With in = 1000, a next start of 4000 gives 3000 frames, while one of 9000 would give 8000
    // and is cut to 5400.
    int32_t length = out - in > 5400 ? 5400 : out - in;
    snprintf(text, sizeof(text), "Exporting Reviewed Play (in = %i, out = %i)", in, length);
    MetaBaseLog(text);

    Orvex r;
    InitCmdRecord(&r, ctSetValue);
    r.cfFlags = cfCmdAlt | cfClipID | cfEnd | cfStart;
    r.dwCmdAlt = gsExportFile;
    r.dwStart = in;
    r.dwEnd = length;
    r.dwPosition = -1;
    r.dwVideoChannels = r.dwAudioChannels = r.dwInfoChannels = qelMaskAll;
    r.lSpeed = qelSpeedNotSet;
    strcpyClip(r.arbID, "::Edit  ");
    // For game "Home_Team", play 3 and in = 1000 this is "Home_Team_Play3_1000.wmv".
    snprintf(r.szFileName, sizeof(r.szFileName), "%s_Play%i_%i.wmv", game, n, in);
    mbChannel([&] { return qelCmd(0, &r); });
}

void ExportPreviousPlayIfReviewed(const char *table, const char *playName)
{
    // Play1 has no play before it, and a GameInfo table is no play.
    if (!table || !playName || strstr(table, "GameInfo") || strcmp(playName, "Play1") == 0)
        return;
    char game[260], previous[600], result[260] = "";
    gameOfTable(table, game);
    int32_t n = playNumber(table);
    // Falls back on the name when the table has no number yet: "Play7" gives 7, so "Play6" is the
    // one looked at.
    if (n == 0 && strncmp(playName, "Play", 4) == 0)
        n = atoi(playName + 4);
    snprintf(previous, sizeof(previous), "%s?Play%i$", game, n - 1);
    if (readTag(previous, "ROFFICIAL_RESULT", result, nullptr) && strstr(result, "Review")) {
        char text[700];
        snprintf(text, sizeof(text), "Exporting Reviewed Play (%s)", previous);
        MetaBaseLog(text);
        ExportPlay(previous);
    }
}

// The rows are read whole first: the timecode conversions ask the channel
// for its timecode type, which goes without the connection.
int32_t CopyTagsToConfigKey(void *store, const char *table, const char *key)
{
    koCFGAddKeyString(store, key, nullptr, nullptr, 0, 0);
    struct Row {
        std::string tag, text;
        int32_t value, type;
    };
    std::vector<Row> rows;
    {
        // The name is quoted because "?" and "$" in it would not parse as a plain SQL table name.
        std::string sql =
            "SELECT MetaDataTag, sValue, iValue, Type FROM " + mbQuotedName(table) + " ORDER BY MetaDataTag;";
        CSQLite3Query q = g_metaBase.execQuery(sql.c_str());
        while (!q.eof()) {
            rows.push_back({q.getStringField(0, ""), q.getStringField(1, ""), q.getIntField(2, 0), q.getIntField(3, 0)});
            q.nextRow();
        }
    }
    // In frames. Each REVIEW_LENGTH row sets it anew, so the last one in tag order counts.
    int32_t review = 0;
    for (Row &row : rows) {
        const std::string &tag = row.tag;
        if (row.type == 1) {
            std::string &text = row.text;
            if (tag.find("REVIEW_LENGTH") != std::string::npos) {
                for (char &c : text)
                    if (c == '?')
                        c = ':';
                // The stored text has "?" where a timecode has ":". "0?01?30" is reported as
                // "0:01:30", and only the conversion sees the added frames field, "0:01:30:00".
                std::string tc = text + ":00";
                int32_t frames = tcFrames(tc.c_str());
                // a length that is no timecode (an empty one) counts nothing
                review = frames > 0 ? frames : 0;
            } else if (tag == "CLOCK") {
                for (char &c : text)
                    if (c == ';')
                        c = ':';
            }
            koCFGAddKeyString(store, key, tag.c_str(), text.c_str(), 1, 0);
        } else {
            int32_t value = row.value;
            if (tag.find("TOTALMINUTES") != std::string::npos) {
                // The stored value is ignored here: the time comes from the live record positions.
                // From 500 to 2300 is 1800 frames; a position of -1 on either side gives 0.
                int32_t start = g_recordStartPosition, current = g_currentRecordPosition;
                int32_t frames = (start == -1 || current == -1) ? 0 : current - start;
                koCFGAddKeyString(store, key, tag.c_str(), tcText(frames).c_str(), 1, 0);
            } else if (tag.find("_TIMECODE_") != std::string::npos) {
                koCFGAddKeyString(store, key, tag.c_str(), tcText(value).c_str(), 1, 0);
            } else {
                // The cast keeps the bits, so a stored -1 is written as 4294967295.
                koCFGAddKeyDword(store, key, tag.c_str(), (uint32_t)value, 1, 0);
            }
        }
    }
    return review;
}

// The report folder: "Path" under "QEL\NetServer\HttpDirs", else the
// fixed share.
static void reportPath(char *path)
{
    int32_t channel = RecordingChannel(0);
    Orvex r;
    InitCmdRecord(&r, ctGetValue);
    r.dwCmdAlt = gsRecordFilePath;
    r.cfFlags = cfCmdAlt;
    mbChannel([&] { return qelOrvex(channel, &r); });
    char recordPath[260];
    mbCopyCut(recordPath, sizeof(recordPath), (const char *)&r + ORVEX_TEXT_OFFSET);
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(recordPath, drive, dir, NULL, NULL);
    char buffer[260];
    if (drive[0])
        snprintf(buffer, sizeof(buffer), "%s%sreport.xml", drive, dir);
    else
        snprintf(buffer, sizeof(buffer), "M:\\Korvane Base Media\\report.xml");
    if (koCFGValueString(KO_ROOT_PROGRAM, "QEL\\NetServer\\HttpDirs", "Path", buffer, sizeof(buffer),
                         KO_CFG_READ) == 0) {
        size_t n = strlen(buffer);
        if (n == 0 || buffer[n - 1] != '\\') {
            // Adds the backslash only if it and the terminator still fit: "D:\web" leads to
            // "D:\web\report.xml".
            if (n + 1 < sizeof(buffer)) {
                buffer[n++] = '\\';
                buffer[n] = 0;
            }
        }
        snprintf(path, 260, "%sreport.xml", buffer);
    } else {
        strcpy(path, "C:\\Share\\inetpub\\report.xml");
    }
}

// The mode picks which plays are exported, not which are reported: 1 takes all, 2 to 4 look for a
// word in one tag, and other modes take none. The match is case-sensitive and may sit anywhere in
// the text.
static bool playQualifies(const char *table, int32_t mode)
{
    char text[260] = "";
    switch (mode) {
    case 1:
        return true;
    case 2:
        return readTag(table, "ROFFICIAL_RESULT", text, nullptr) && strstr(text, "Review");
    case 3:
        return readTag(table, "ROFFICIAL_RESULT", text, nullptr) && strstr(text, "Foul");
    case 4:
        return readTag(table, "SIGNIFICANT_PLAY", text, nullptr) && strstr(text, "Yes");
    default:
        return false;
    }
}

// The game buffer is both input and output: it must hold 260 bytes and comes back with the
// report's path. A null game returns 1 before any file is touched.
int32_t MetaBaseOutputReport(char *game, int32_t mode)
{
    char path[260];
    reportPath(path);
    if (!game)
        return 1;
    // Deleted before the store is opened, so keys of an earlier report do not carry over.
    koOSDeleteFile(path);
    KOCFGSTORE store = koCFGOpen(path, 0);
    if (!game[0])
        MetaBaseAskName(game);
    replaceChar(game, ' ', '_');
    int32_t count = mbFileCount(game, "", "", "", 1, 0);
    // With no file for the game the store is still closed and the path handed back, and the answer
    // is 1 as for a full report.
    if (count <= 0) {
        koCFGClose(store, 1);
        mbCopyCut(game, 260, path);
        return 1;
    }
    char gameKey[260] = "", sub[260] = "", suffix[260] = "";
    mbCopyCut(gameKey, sizeof(gameKey), game);
    // The lookup may have written to gameKey, so a failure copies the plain name in again.
    if (mbFileName(0, gameKey, sub, suffix, "", 1, 0) < 0)
        mbCopyCut(gameKey, sizeof(gameKey), game);

    // The game's tables in the order they were made. An error of the
    // wrapper leaves the report as far as it got.
    struct StoreGuard {
        KOCFGSTORE store;
        ~StoreGuard()
        {
            if (store)
                koCFGClose(store, 1);
        }
    } guard{store};
    // The list is read whole first: the exports below go without the
    // connection, and a close or another open meanwhile ends the walk
    // there; the report is finished with what it has.
    LONG file = MetaBaseFileId();
    std::vector<std::string> tables;
    {
        CSQLite3Query q = g_metaBase.execQuery("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid;");
        while (!q.eof()) {
            tables.push_back(q.getStringField(0, ""));
            q.nextRow();
        }
    }
    int32_t review = 0;
    for (const std::string &table : tables) {
        if (!MetaBaseSameFile(file))
            break;
        if (table.find("Hold") != std::string::npos || table.find(game) == std::string::npos)
            continue;
        // In "Game?Play3$" the marks sit at 4 and 10, so 5 characters are taken: "Play3". Without
        // "$" the rest of the name is used, and without "?" the part stays empty.
        size_t qm = table.find('?'), dollar = table.find('$');
        std::string subName;
        if (qm != std::string::npos)
            subName = table.substr(qm + 1, dollar != std::string::npos && dollar > qm ? dollar - qm - 1
                                                                                   : std::string::npos);
        std::string key = "report\\" + subName;
        bool play = subName.find("Play") != std::string::npos;
        if (play && playQualifies(table.c_str(), mode))
            ExportPlay(table.c_str());
        // Asked again because the export may have let go of the connection, and the copy below
        // reads through it.
        if (!MetaBaseSameFile(file))
            break;
        review += CopyTagsToConfigKey(store, table.c_str(), key.c_str());
        // Only after the rows are in, since the copy addresses the key by its numbered name.
        // "Play3" and "Play4" both end up as "Play".
        if (play)
            koCFGRenameKey(store, "report", subName.c_str(), "Play");
    }
    koCFGAddKeyString(store, gameKey, "_REVIEW_TIME", tcText(review).c_str(), 1, 0);
    // Emptied before the close, so the guard does not close the store a second time.
    guard.store = nullptr;
    koCFGClose(store, 1);
    mbCopyCut(game, 260, path);
    return 1;
}

extern "C" int32_t qelOutputReport(char *game, int32_t mode)
{
    // Declared outside the guarded call, so the use lasts until the whole report is done or has
    // failed with -1.
    MetaBaseUse use;
    return mbGuard(-1, [&] { return MetaBaseOutputReport(game, mode); });
}
