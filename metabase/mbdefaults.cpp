// The default tag sets: the general clip set and the two sports-review
// sets (game information; play and hold tables).
#include "metabase.h"
#include <stdio.h>
#include <string.h>

// A row of a set: a string row when text is set, else an integer row.
struct DefaultRow {
    const char *tag;
    // Null marks an integer row. An empty string still makes a string row, so "" and nullptr can't
    // be swapped here.
    const char *text;
    // Read only when text is null. The string rows carry a 0 here that is not written to the
    // table.
    int32_t value;
};

#define S(name) {name, "", 0}
#define I(name, v) {name, nullptr, v}

// Tag names stay as they are spelled here (VideoYPelsPeMeter, REPLAY_OFFICAL,
// ROFFICIAL_RESULT): the files' readers look the tags up by these names.
static const DefaultRow kGeneralSet[] = {
    S("FileName"), S("NativeLocator"), S("UniversalName"), S("IP"), S("SourceLocator"), S("Channel"),
    S("ChannelName"), S("ChannelDescription"), S("Title"), S("Subject"), S("Category"), S("Keywords"),
    S("Ratings"), S("Comments"), S("Owner"), S("Editor"), S("Supplier"), S("Source"), S("Project"),
    S("Status"), S("Author"), S("RevisionNumber"), S("Produced"), S("Album"), S("Artist"), S("Composer"),
    S("Copyright"), S("CreationData"), S("Description"), S("Director"), S("Disclaimer"), S("EncodedBy"),
    S("FullName"), S("Genre"), S("HostComputer"), S("Information"), S("Make"), S("Model"),
    S("OriginalArtist"), S("OriginalFormat"), S("Performers"), S("Producer"), S("Product"), S("Software"),
    S("SpecialPlaybackRequirements"), S("Track"), S("Warning"), S("URLLink"), S("EditData1"),
    S("EditData2"), S("EditData3"), S("EditData4"), S("EditData5"), S("EditData6"), S("EditData7"),
    S("EditData8"), S("EditData9"), S("VersionString"), S("Manufacturer"), S("Language"), S("Format"),
    S("InputDevice"), S("DeviceModelNum"), S("DeviceSerialNum"), S("Reel"), S("Shot"), S("Take"),
    S("SlateInfo"), S("FrameAttribute"), S("Episode"), S("Scene"), S("DailyRoll"), S("CamRoll"),
    S("SoundRoll"), S("LabRoll"), S("KeyNumberPrefix"), S("InkNumberPrefix"), S("PictureIcon"),
    S("ProxyFile"),
    I("TimeCode", 0), I("UserBits", -1), I("VITCTimeCode", 0), I("VITCUserBits", -1), I("VITCLine3", -1),
    I("PosterFrame", 0), I("AFrame", 0),
    I("AspectRatio", -1), I("OriginalRate", -1), I("OriginalScale", -1), I("Conversions", -1),
    I("VersionNumber", -1), I("FileSize", -1), I("FileDate", -1), I("FileTime", -1),
    I("SequenceNumber", -1), I("TotalStreams", -1), I("TotalLength", -1), I("FilmManufacturerCode", -1),
    I("FilmTypeCode", -1), I("WhitePoint", -1), I("BlackPoint", -1), I("BlackGain", -1),
    I("BreakPoint", -1), I("Gamma1000", -1), I("TagNumber", -1), I("Flags", -1), I("TimeCodeType", -1),
    I("LTCTimeCodeType", -1), I("VITCTimeCodeType", -1), I("ProdDate", -1), I("UniqueID", -1),
    I("VideoWidth", 0), I("VideoHeight", 0), I("VideoPlanes", 0), I("VideoBitCount", 0),
    I("VideoCompression", 0), I("VideoSizeImage", 0), I("VideoXPelsPerMeter", 0),
    I("VideoYPelsPeMeter", 0), I("VideoClrUsed", 0), I("VideoClrImportant", 0), I("VideoReserved", 0),
    I("VideoFccType", 0), I("VideoFccHandler", 0), I("VideoFlags", 0), I("VideoCaps", 0),
    I("VideoPriority", 0), I("VideoLanguage", 0), I("VideoScale", 0), I("VideoRate", 0),
    I("VideoStart", 0), I("VideoLength", 0), I("VideoInitialFrames", 0), I("VideoSuggestedBufferSize", 0),
    I("VideoQuality", 0), I("VideoSampleSize", 0), I("VideoEditCount", 0), I("VideoFormatChangeCount", 0),
    I("VideoPitch", 0), I("VideoDrFlags", 0), I("VideoFileType", 0), I("VideoResKorvane", 0),
    I("AudioType", 0), I("AudioChannels", 0), I("AudioFrequency", 0), I("AudioBits", 0),
};

// "GAME_DATE" gets the time of the fill in place of its empty text.
static const DefaultRow kGameSet[] = {
    S("GAME_DATE"), S("HOME_TEAM"), I("HOME_SCORE", 0), S("AWAY_TEAM"), I("AWAY_SCORE", 0), S("NETWORK"),
    S("OFFICIATING_CONFERENCE"), S("REPLAY_CONFERENCE"), I("ON_TV", 0), S("SCHED_KICKOFF"), S("KICKOFF"),
    S("LOCATION"), S("ENDTIME"), S("HALFTIME_START"), S("HALFTIME_DURATION"), I("TOTALMINUTES", 0),
    I("_PLAY_COUNT", 0), I("_REPLAY_COUNT", 0), S("REFEREE"), S("UMPIRE"), S("LINESMAN"), S("LINEJUDGE"),
    S("SIDEJUDGE"), S("BACKJUDGE"), S("FIELDJUDGE"), S("TECHNICIAN"), S("COMMUNICATOR"),
    S("REPLAY_OFFICAL"), S("GAME_COMMENTS"), S("GAME_STOP_TIME"),
};

// Two rows are spelled out because S gives only empty text: ROFFICIAL_RESULT starts as "Logged"
// and TURNOVER as "No".
static const DefaultRow kPlaySet[] = {
    S("PLAY_TYPE"), {"ROFFICIAL_RESULT", "Logged", 0}, I("_INT_PLAYTYPE", 0), S("REVIEW_TYPE"),
    S("FOUL_CODE"), S("PENALTY_ACTION"), S("OD"), I("PLAYER_NUMBER", 0), S("PLAYER_POSITION"),
    S("PENALTY_ADO"), S("_PAGER_TIME"), I("GAME_STOPPED", 0), S("COVERING_OFFICIAL"), S("COACH_CHALLENGE"),
    S("REVIEW_LENGTH"), I("TV_TIMEOUT", 0), I("_REVIEW_REPLAYS", 0), I("REVIEWS_UNWATCHED", 0), S("RESULT"),
    S("_UTC_PLAY_TIME"), I("_TIMECODE_START", 0), I("_TIMECODE_END", 0), I("_TIMECODE_LOCK", 0),
    S("POSSESSION"), I("CLOCK_ADJUSTED", 0), I("QTR", 0), S("CLOCK"), I("DOWN", 0), S("DISTANCE"), S("HASH"),
    S("PLAY_COMMENTS"), S("PLAY_NUMBER"), I("SCORING_PLAY", 0), I("REPLAY_COUNT", 0), S("REVIEW_INITIATOR"),
    S("SIGNIFICANT_PLAY"), {"TURNOVER", "No", 0},
};

#undef S
#undef I

// Adding or dropping a row stops the build until the number here is changed with it, so a set
// can't grow or shrink unnoticed.
static_assert(sizeof(kGeneralSet) / sizeof(kGeneralSet[0]) == 146, "general set");
static_assert(sizeof(kGameSet) / sizeof(kGameSet[0]) == 30, "game set");
static_assert(sizeof(kPlaySet) / sizeof(kPlaySet[0]) == 37, "play set");

// One transaction for the whole set, the table checked again under the
// same write lock (no fill of a table dropped meanwhile); before the rows,
// beforeRows runs once the table is found. A failing insert leaves its
// row out and the fill goes on; the answer is -1 when the table is
// missing, any row was not stored or the commit failed, each logged with
// the engine's message.
template <typename BeforeRows>
static int32_t writeSet(const char *table, const DefaultRow *rows, size_t count, bool gameDate, BeforeRows beforeRows)
{
    // a missing table starts no transaction; the check is made again under
    // the lock
    if (!MetaBaseTableExists(table))
        return -1;
    char now[64];
    MetaBaseTimeText(now, sizeof(now));
    MetaBaseTransaction t;
    if (!MetaBaseTableExists(table))
        return -1;
    beforeRows();
    size_t failed = 0;
    for (size_t i = 0; i < count; i++) {
        try {
            if (rows[i].text)
                InsertStringTag(table, rows[i].tag,
                                gameDate && strcmp(rows[i].tag, "GAME_DATE") == 0 ? now : rows[i].text);
            else
                InsertIntTag(table, rows[i].tag, rows[i].value);
        } catch (CSQLite3Exception &e) {
            // the first failure says why; the count says how many
            if (failed++ == 0)
                MetaBaseLog(e.errorMessage());
        }
    }
    if (failed > 0) {
        char text[600];
        snprintf(text, sizeof(text), "Default tags: %u of %u rows not stored in %s", (unsigned)failed,
                 (unsigned)count, table);
        MetaBaseLog(text);
    }
    bool committed = t.commit();
    return committed && failed == 0 ? 0 : -1;
}

int32_t mbDefaultTags(const char *table, char *clip)
{
    return writeSet(table, kGeneralSet, sizeof(kGeneralSet) / sizeof(kGeneralSet[0]), false, [clip] {
        if (clip)
            EscapeTableName(clip, 1);
    });
}

int32_t mbZEMTags(const char *table)
{
    if (!table)
        return -1;
    if (strstr(table, "GameInfo"))
        return writeSet(table, kGameSet, sizeof(kGameSet) / sizeof(kGameSet[0]), true, [] {});
    return writeSet(table, kPlaySet, sizeof(kPlaySet) / sizeof(kPlaySet[0]), false, [] {});
}

extern "C" int32_t qelMetaBaseDefaultTags(const char *table, char *clip)
{
    MetaBaseUse use;
    return mbGuard(-1, [&] { return mbDefaultTags(table, clip); });
}

extern "C" int32_t qelMetaBaseZEMTags(const char *table)
{
    MetaBaseUse use;
    return mbGuard(-1, [&] { return mbZEMTags(table); });
}
