// The record face of the metabase: value codes 157-172 of GetValue and
// SetValue records, with the request text parsed out of the text area.
#include "metabase.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "koutil.h"

// Turns a GetValue or SetValue record into a metabase call and writes the answer back into the
// same record. qelMetaBaseCmd hands the record to MetaBaseCmd, which settles a few requests from
// three plain statics, has parseRequest split the text area into an MbRequest, and passes both to
// the handler for the value code. Request and reply share the same bytes, so handlers take what
// they need into MbRequest or locals before clearText wipes the text. cmdDump goes round once
// more: it sends tag requests through MetaBaseSelfRequest and collects the replies.
#define SEL_REPLAY_COUNT 0x10005
#define SEL_REVIEW_TIME  0x10006

// Plain stores shared by every caller, as the replay application expects.
static uint8_t g_replayCountFlag;
// Written by a REVIEW_TIME set that carries cfEnd; a get on either selector hands it back in
// dwEnd.
static int32_t g_storedEnd;
// Written by a REVIEW_TIME set without cfEnd; read back by a gsMBTag get whose text contains
// REVIEW_TIME.
static int32_t g_reviewTime;

// The parts of one request.
struct MbRequest {
    // Before table names are escaped, "Game?Play3$x,TAG=val!flt" gives clip "Game", sub "Play3",
    // suffix "x", tag "TAG", value "val" and filter "flt"; table is then joined as "Game?Play3$x".
    // Parts that are not in the text stay empty strings.
    char clip[MB_PATH_LEN];
    char sub[MB_PATH_LEN];
    char suffix[MB_PATH_LEN];
    char tag[MB_PATH_LEN];
    char value[MB_PATH_LEN];
    char filter[MB_FILTER_LEN];
    char table[MB_FILTER_LEN];
};

// The long text: from arbID to the end of the record.
static char *textArea(Orvex *r)
{
    return (char *)r + ORVEX_TEXT_OFFSET;
}

// Wipes everything from arbID to the end of the record, so whatever is still needed from the
// request text must have been copied out first.
static void clearText(Orvex *r)
{
    memset(textArea(r), 0, ORVEX_TEXT_LEN);
}

// Copies [from, from + len) into a part; false when it does not fit.
static bool takePart(char *dst, size_t size, const char *from, size_t len)
{
    // A length equal to the size is refused too, since the terminating zero needs a byte of its
    // own.
    if (len >= size)
        return false;
    memcpy(dst, from, len);
    dst[len] = 0;
    return true;
}

// Only the first separator of each kind splits, so later ones stay data: "Game:Play3$,TAG=10:30"
// gives clip "Game", sub "Play3", an empty suffix, tag "TAG" and value "10:30". The ":" that
// separates is overwritten with "?" in the record itself, which cmdDefaultTags sees when it reads
// the text again.
static bool parseQuestionMarkForm(char *text, MbRequest *q)
{
    // a ":" is the separator only before any "?": one after it is data
    // (a time in a value)
    char *colon = strchr(text, ':');
    char *mark = strchr(text, '?');
    if (colon && (!mark || colon < mark)) {
        *colon = '?';
        mark = colon;
    }
    // parseRequest gets here with text that has a "$" but neither "?" nor ":"; the whole text, "$"
    // included, then becomes the clip.
    if (!mark)
        return takePart(q->clip, sizeof(q->clip), text, strlen(text));
    if (!takePart(q->clip, sizeof(q->clip), text, (size_t)(mark - text)))
        return false;
    const char *sub = mark + 1;
    const char *dollar = strchr(sub, '$');
    if (!dollar)
        return takePart(q->sub, sizeof(q->sub), sub, strlen(sub));
    if (!takePart(q->sub, sizeof(q->sub), sub, (size_t)(dollar - sub)))
        return false;
    std::string suffix(dollar + 1), tag, value;
    // The tag starts at the first comma and the value at the first "=" after it, so a value may
    // contain further commas and equal signs.
    size_t comma = suffix.find(',');
    if (comma != std::string::npos) {
        tag = suffix.substr(comma + 1);
        suffix.resize(comma);
        size_t eq = tag.find('=');
        if (eq != std::string::npos) {
            value = tag.substr(eq + 1);
            tag.resize(eq);
        }
    }
    return mbCopy(q->suffix, sizeof(q->suffix), suffix.c_str()) && mbCopy(q->tag, sizeof(q->tag), tag.c_str()) &&
           mbCopy(q->value, sizeof(q->value), value.c_str());
}

// Edits the record's text in place as the grammar says (the request text
// of qelMetaBaseCmd, in qelmeta.h). false when a part is longer than its
// buffer.
static bool parseRequest(Orvex *r, uint32_t code, MbRequest *q)
{
    memset(q, 0, sizeof(*q));
    char *text = textArea(r);
    // The filter is cut off before the other separators are searched, so that a "?", ":" or "$"
    // inside it cannot split the request.
    char *bang = strchr(text, '!');
    if (bang) {
        if (!mbCopy(q->filter, sizeof(q->filter), bang + 1))
            return false;
        *bang = 0;
    }
    char *mark = strchr(text, '?');
    char *colon = strchr(text, ':');
    char *sep = mark;
    if (colon && (!mark || colon < mark))
        sep = colon;
    bool ok;
    if (sep) {
        ReplaceSubstring(text, " ", "_", 99, (int)(sep - text), ORVEX_TEXT_LEN);
        ok = parseQuestionMarkForm(text, q);
    } else {
        if (code == gsMBTag)
            ReplaceSubstring(text, " ", "_", 999, 999, ORVEX_TEXT_LEN);
        if (strchr(text, '$')) {
            ok = parseQuestionMarkForm(text, q);
        } else {
            // Without separators the request uses two fields: the text is the sub and szFileName
            // the clip. With "Game$T" in szFileName the clip is "Game" and the table "T", but a
            // non-empty sub such as "Play3" makes the join below replace that table with
            // "Game?Play3$".
            ok = mbCopy(q->sub, sizeof(q->sub), text);
            const char *second = r->szFileName;
            const char *dollar = strchr(second, '$');
            if (dollar) {
                ok = ok && takePart(q->clip, sizeof(q->clip), second, (size_t)(dollar - second)) &&
                     mbCopy(q->table, sizeof(q->table), dollar + 1);
            } else {
                ok = ok && mbCopy(q->clip, sizeof(q->clip), second);
            }
        }
    }
    if (!ok)
        return false;

    // Open and create keep the clip as it was sent; cmdOpen and cmdCreate do their own work on the
    // name.
    if (q->clip[0] && code != gsMBOpen && code != gsMBCreate) {
        if (!EscapeTableName(q->clip, 0))
            return false;
        if (strchr(q->clip, '_')) {
            StripDateSuffix(q->clip);
            mbSpacesToUnderscores(q->clip);
        }
    }
    // The joined name has both "?" and "$" even when the suffix is empty, as in "Game?Play3$";
    // cmdGetTag builds its "?Hold$" name in the same form.
    if (q->clip[0] && (q->sub[0] || q->suffix[0])) {
        std::string table = std::string(q->clip) + "?" + q->sub + "$" + q->suffix;
        if (!mbCopy(q->table, sizeof(q->table), table.c_str()))
            return false;
    }
    return true;
}

// Runs before parseRequest, which edits the text in place, so the log shows the request as it came
// in. Text that mentions REPLAY_COUNT is not logged at all.
static void trace(Orvex *r, uint32_t code)
{
    const char *text = textArea(r);
    if (strstr(text, "REPLAY_COUNT"))
        return;
    switch (code) {
    case gsMBSetTag:
        if (strstr(text, "_TIMECODE_START")) {
            MetaBaseLog("WARNING: _TIMECODE_START is being set (command to follow)");
            MetaBaseLog(text);
        }
        MetaBaseLog("Processing Database Request: Set Value (command to follow)");
        MetaBaseLog(text);
        break;
    case gsMBCreate:
        // Deleting the file before the first entry is written makes the log start afresh with each
        // create request.
        if (koOSFileExists(MB_DEBUG_LOG_FILE))
            koOSDeleteFile(MB_DEBUG_LOG_FILE);
        MetaBaseLog("Processing Database Request: Create (command to follow)");
        MetaBaseLog(r->szFileName);
        break;
    case gsMBFileAdd:
        MetaBaseLog("Processing Database Request: Add Default Fields (command to follow)");
        MetaBaseLog(text);
        break;
    case gsMBReplayMark:
        MetaBaseLog(r->ctCmd == ctGetValue ? "Processing Database Request: Get Replay Mark"
                                           : "Processing Database Request: Set Replay Mark");
        MetaBaseLog(text);
        break;
    case gsMBTag:
        MetaBaseLog(text);
        break;
    default:
        MetaBaseLog("Processing Database Request: (command to follow)");
        MetaBaseLog(text);
        break;
    }
}

// The result goes to dwPosition as well as to the caller. Whatever the open answered, a base name
// with an underscore is sent back in szFileName without its date suffix; other names leave the
// text as it is.
static int32_t cmdOpen(Orvex *r, MbRequest *q)
{
    int32_t result = mbOpen(q->clip);
    r->dwPosition = result;
    char base[MB_PATH_LEN];
    mbBaseName(q->clip, base, sizeof(base));
    if (strchr(base, '_')) {
        StripDateSuffix(base);
        mbSpacesToUnderscores(base);
        memset(textArea(r), 0, 260);
        mbCopyCut(r->szFileName, ORVEX_FILENAME_LEN, base);
    }
    return result;
}

static int32_t cmdCreate(Orvex *r, MbRequest *q)
{
    // The old metabases are deleted before the new path is made, so they are gone even when
    // MakeDatedMetaBasePath fails and the answer is 0.
    DeleteAllMetaBases();
    mbSpacesToUnderscores(q->clip);
    int32_t result = 0;
    if (MakeDatedMetaBasePath(q->clip))
        result = mbCreate(q->clip);
    r->dwPosition = result;
    return result;
}

static int32_t cmdFileName(Orvex *r, MbRequest *q)
{
    // dwPosition is the index on the way in and the result on the way out. The parts found come
    // back in q, so the record's text can be cleared before the reply is written.
    int32_t result = mbFileName(r->dwPosition, q->clip, q->sub, q->suffix, q->filter, r->dwStart, r->dwEnd);
    r->dwPosition = result;
    clearText(r);
    if (result == -1)
        return -1;
    EscapeTableName(q->clip, 1);
    // Nine bytes are eight characters and the zero: "GameInfo" just fits, a longer sub is cut.
    mbCopyCut(r->arbID, 9, q->sub);
    r->arbID[8] = 0;
    std::string name = std::string(q->clip) + q->suffix;
    mbCopyCut(r->szFileName, ORVEX_FILENAME_LEN, name.c_str());
    r->cfFlags = cfClipID;
    return r->dwPosition;
}

static int32_t cmdFileRemove(Orvex *r, MbRequest *q)
{
    int32_t result = mbFileRemove(q->clip, q->sub, q->suffix);
    const char *play = strstr(q->sub, "Play");
    // With dwStart 1, removing a play puts the tags of the play before it into Hold, whatever the
    // removal answered. "Play5" gives n = 4 and copies Play4; "Play2" gives n = 1 and copies
    // nothing.
    if (r->dwStart == 1 && play) {
        int n = atoi(play + 4) - 1;
        if (n >= 2) {
            char from[32];
            snprintf(from, sizeof(from), "Play%i", n);
            CopyTableTags(q->clip, from, "Hold");
        }
    }
    return result;
}

static int32_t cmdFileAdd(Orvex *r, MbRequest *q)
{
    if (!q->clip[0]) {
        MetaBaseLog("Error creating table, zero file name length.");
        return -1;
    }
    int32_t result = mbFileAdd(q->clip, q->sub, r->dwPosition, r->dwEnd);
    if (result != 1) {
        // "already exist." as it stands: log readers match these texts
        MetaBaseLog(result == 0 ? "Error creating table, it most likely already exist."
                                : "Error creating table, Database was NOT open.");
        r->dwPosition = -1;
    }
    // Does not depend on the result, so a table that already existed goes through mbZEMTags too. A
    // GameInfo table also brings a Hold table for the same clip.
    if (r->dwEnd == 1) {
        mbZEMTags(q->clip);
        if (strstr(q->sub, "GameInfo")) {
            char game[MB_PATH_LEN];
            mbCopy(game, sizeof(game), q->clip);
            char *mark = strchr(game, '?');
            if (mark)
                *mark = 0;
            mbFileAdd(game, "Hold", r->dwPosition, r->dwEnd);
            mbZEMTags(game);
        }
    }
    // A result of 0, the table already being there, leaves the request text in the record; other
    // results replace it with the clip name.
    if (result != 0) {
        clearText(r);
        mbCopyCut(textArea(r), ORVEX_TEXT_LEN, q->clip);
    }
    return result;
}

static bool containsAny(const char *text, const char *const *words)
{
    for (; *words; words++) {
        if (strstr(text, *words))
            return true;
    }
    return false;
}

static int32_t cmdGetTag(Orvex *r, MbRequest *q)
{
    // With cfClipAll the request is for a report instead of a tag: sub is passed to
    // MetaBaseOutputReport and sent back as the reply text.
    if (r->cfFlags & cfClipAll) {
        int32_t result = MetaBaseOutputReport(q->sub, r->dwPosition);
        r->dwPosition = result;
        clearText(r);
        mbCopyCut(textArea(r), ORVEX_TEXT_LEN, q->sub);
        return result;
    }
    // Tags of the newest play are read from the Hold table. With a count of 7, "Play7" is
    // redirected to "?Hold$" while "Play6" is read directly. Tags containing a word of kPlayOnly
    // stay with the play's own table, and cfTagDirect switches the redirection off.
    if (!(r->cfFlags & cfTagDirect) && strstr(q->sub, "Play")) {
        static const char *const kPlayOnly[] = {"REPLAY", "PENALTY", "FOUL", "COACH_CHALLENGE", "REVIEW_TYPE",
                                                nullptr};
        int32_t count = mbFileCount(q->clip, "Play", "", "", 1, 0);
        char last[32];
        snprintf(last, sizeof(last), "Play%i", count);
        if (strncmp(q->sub, last, strlen(last)) == 0 && !containsAny(q->tag, kPlayOnly)) {
            std::string hold = std::string(q->clip) + "?Hold$";
            if (!mbCopy(q->table, sizeof(q->table), hold.c_str()))
                return -1;
        }
    }
    int32_t intValue = r->dwStart, type = r->lSpeed;
    // When the request gives a row number in dwPosition and no tag, mbGetTag fills in q->tag as
    // well; cmdDump relies on this to walk a table.
    int32_t result = mbGetTag(q->table, r->dwPosition, q->tag, q->value, &intValue, &type);
    r->dwStart = intValue;
    r->lSpeed = type;
    r->dwPosition = result;
    // Setting dwEnd to 1 makes the test below apply to this tag even if the caller did not ask for
    // it.
    if (strcmp(q->tag, "REPLAY_COUNT") == 0) {
        r->dwInfoChannels = g_replayCountFlag;
        r->dwEnd = 1;
    }
    r->cfFlags = cfClipID | cfSpeed;
    // A caller that sends dwEnd 1 gets an integer tag (type 2) in dwPosition instead of the
    // result: a stored 12 gives dwPosition 12, while the function still returns the result.
    if (r->dwEnd == 1 && r->lSpeed == 2) {
        r->cfFlags = cfClipID | cfSpeed | cfPosition;
        r->dwPosition = r->dwStart;
    }
    clearText(r);
    size_t tagLen = strlen(q->tag);
    // dwEnd now carries the tag's length, so this must follow the test of dwEnd above. The reply
    // text is tag, zero, value: for "DOWN" dwEnd is 4 and the value starts at offset 5, the zero
    // between them left by clearText.
    r->dwEnd = (int32_t)tagLen;
    memcpy(textArea(r), q->tag, tagLen);
    mbCopyCut(textArea(r) + tagLen + 1, ORVEX_TEXT_LEN - tagLen - 1, q->value);
    return result;
}

static int32_t cmdSetTag(Orvex *r, MbRequest *q)
{
    // Type 0 means the caller does not know the type, so the stored one is looked up. A tag that
    // is not there yet therefore cannot be set this way and answers -1.
    if (r->lSpeed == 0) {
        char tag[MB_PATH_LEN], old[MB_PATH_LEN] = "";
        mbCopy(tag, sizeof(tag), q->tag);
        // the stored value goes to a scratch buffer: only the type is wanted
        int32_t intValue = r->dwStart, type = r->lSpeed;
        if (mbGetTag(q->table, -1, tag, old, &intValue, &type) != 1) {
            r->dwPosition = -1;
            return -1;
        }
        r->dwStart = intValue;
        r->lSpeed = type;
    }
    // Integer tags take their number from the value text; for other types the number is 0.
    r->dwPosition = r->lSpeed == 2 ? mbDecimal(q->value) : 0;
    if (strstr(q->tag, "GAME_STOP_TIME") && strstr(q->table, "GameInfo"))
        r->dwPosition = 0;
    int32_t result = mbSetTag(q->table, q->tag, q->value, r->dwPosition, r->lSpeed);
    // KICKOFF on GameInfo is written twice: when the first write answers 0, the second replaces
    // the sent value with the text from MetaBaseTimeText.
    if (result == 0 && strstr(q->table, "GameInfo") && strcmp(q->tag, "KICKOFF") == 0) {
        char now[64];
        MetaBaseTimeText(now, sizeof(now));
        result = mbSetTag(q->table, q->tag, now, r->dwPosition, r->lSpeed);
    }
    return result;
}

static int32_t cmdDefaultTags(Orvex *r, MbRequest *q)
{
    char table[ORVEX_TEXT_LEN];
    // Takes the text as parseRequest left it, without the filter and with a separating ":" already
    // turned into "?", and not q->table.
    mbCopyCut(table, sizeof(table), textArea(r));
    if (r->dwEnd == 1) {
        mbZEMTags(table);
    } else {
        mbDefaultTags(table, q->clip);
        if (r->dwStart == 1)
            MetaBaseEmptyTransaction(table, q->clip);
    }
    return 0;
}

static int32_t cmdReplayMarkSet(Orvex *r, MbRequest *q)
{
    if (r->dwEnd == 1) {
        MetaBaseDeletePicons();
        r->dwPosition = 0;
        return 0;
    }
    int32_t result = MetaBaseSetReplayMark(q->table, q->tag, q->value, r->dwPosition);
    r->dwPosition = result;
    return result;
}

static int32_t cmdReplayMarkGet(Orvex *r, MbRequest *q)
{
    int32_t type = 0;
    char tag[MB_PATH_LEN];
    // mbGetTag can write to the tag it is given, and q->tag is still needed below, so it works on
    // a copy.
    mbCopy(tag, sizeof(tag), q->tag);
    int32_t frame = r->dwStart;
    mbGetTag(q->table, -1, tag, q->value, &frame, &type);
    r->dwStart = frame;
    r->dwPosition = frame;
    r->cfFlags |= cfStart;
    int32_t result = MetaBaseGetReplayMark(q->table, q->tag, q->value, &frame);
    r->dwStart = frame;
    r->dwPosition = result;
    // The mark's number is what follows the first six characters of the tag: "REPLAY3" gives 3,
    // plain "REPLAY" gives 0.
    r->lSpeed = strlen(q->tag) > 6 ? atoi(q->tag + 6) : 0;
    r->cfFlags |= cfSpeed;
    // On -1 the value goes back at the start of the text area, on 0 the text is left alone, and
    // otherwise the value goes to szFileName and the review state is looked up too.
    if (result == -1) {
        clearText(r);
        mbCopyCut(textArea(r), ORVEX_TEXT_LEN, q->value);
    } else if (result != 0) {
        clearText(r);
        mbCopyCut(r->szFileName, ORVEX_FILENAME_LEN, q->value);
        // The review state is a tag of its own: for "REPLAY3" it is "REPLAY3_REVIEWED", and its
        // integer is returned in dwEnd.
        mbAppend(q->tag, sizeof(q->tag), "_REVIEWED");
        r->cfFlags |= cfEnd;
        int32_t reviewed = 0;
        mbGetTag(q->table, -1, q->tag, nullptr, &reviewed, &type);
        r->dwEnd = reviewed;
    }
    return r->dwPosition;
}

static int32_t cmdName(Orvex *r)
{
    char path[MB_PATH_LEN] = "";
    int32_t result = qelMetaBaseGetName(path);
    r->dwPosition = result;
    clearText(r);
    if (result != 1)
        return result;
    // dwStart 1 asks for the bare name, anything else for the full path.
    if (r->dwStart == 1) {
        char base[MB_PATH_LEN];
        mbBaseName(path, base, sizeof(base));
        size_t len = strlen(base);
        // The cut goes by length alone: "Cup_YYYYMMDD" has 12 characters, is ended at 3 and
        // becomes "Cup".
        if (strchr(base, '_')) {
            // only a name long enough to carry "_YYYYMMDD" loses its end
            if (len >= 9)
                base[len - 9] = 0;
            mbSpacesToUnderscores(base);
        }
        mbCopyCut(textArea(r), ORVEX_TEXT_LEN, base);
    } else {
        mbCopyCut(textArea(r), ORVEX_TEXT_LEN, path);
    }
    r->cfFlags |= cfClipID;
    return 1;
}

// Reads the table row by row through this library's own router, keeping
// its own row counter, and joins the rows into the caller's text area.
static int32_t cmdDump(Orvex *r, MbRequest *q)
{
    clearText(r);
    std::string joined;
    for (int32_t row = 0;; row++) {
        Orvex req;
        InitCmdRecord(&req, ctGetValue);
        req.dwCmdAlt = gsMBTag;
        req.dwChannel = -1;
        req.dwPosition = row;
        // Without cfTagDirect the redirection in cmdGetTag applies here too, so dumping the newest
        // play lists the rows of Hold.
        req.cfFlags = 0;
        req.lSpeed = qelSpeedNotSet;
        req.dwStart = -1;
        req.dwEnd = -1;
        mbCopyCut(textArea(&req), ORVEX_TEXT_LEN, q->table);
        // Each row comes back into MetaBaseCmd as a request of its own while the dump is still
        // being answered. The first answer other than 1 ends the table.
        if (MetaBaseSelfRequest(&req) != 1)
            break;
        const char *tag = textArea(&req);
        const char *value = tag + strnlen(tag, ORVEX_TEXT_LEN - 1) + 1;
        // Starts empty for each row, so a row with an empty text value or another type adds
        // nothing and the loop goes on. An integer tag "DOWN" of 3 adds "DOWN=3,".
        char line[ORVEX_TEXT_LEN * 2] = "";
        if (req.lSpeed == 2)
            snprintf(line, sizeof(line), "%s=%i,", tag, req.dwStart);
        else if (req.lSpeed == 1 && *value)
            snprintf(line, sizeof(line), "%s=%s,", tag, value);
        // An entry that does not fit ends the dump instead of being cut, so the text holds whole
        // entries; the answer is still 1.
        if (joined.size() + strlen(line) > ORVEX_TEXT_LEN - 1)
            break;
        joined += line;
    }
    mbCopyCut(textArea(r), ORVEX_TEXT_LEN, joined.c_str());
    return 1;
}

// The order of the checks matters: the selectors are answered before the metabase is put in use,
// logging comes before parsing, and the handlers run on a parsed request.
int32_t MetaBaseCmd(Orvex *r)
{
    if (!r)
        return -1;
    uint32_t code = r->dwCmdAlt;
    // Forces a zero at the end of the text, so that the string searches here and in the parser
    // stop inside the record.
    textArea(r)[ORVEX_TEXT_LEN - 1] = 0;

    if (code == gsMBOpen || code == gsMBCreate || (code == gsMBReplayMark && r->ctCmd == ctSetValue))
        MetaBaseStartInternalThreads();

    // These two selectors travel in dwStart of a gsMBSetTag request and are answered from the
    // statics, without the log or the database. A get returns the flag and the stored end for both
    // of them.
    if (code == gsMBSetTag && (r->dwStart == SEL_REPLAY_COUNT || r->dwStart == SEL_REVIEW_TIME)) {
        if (r->ctCmd == ctGetValue) {
            r->dwEnd = g_storedEnd;
            return g_replayCountFlag;
        }
        if ((r->cfFlags & cfEnd) && r->dwStart == SEL_REVIEW_TIME) {
            g_storedEnd = r->dwEnd;
            return g_storedEnd;
        }
        if (r->dwStart == SEL_REPLAY_COUNT) {
            // The flag keeps just zero or non-zero: a dwEnd of 5 is stored and returned as 1.
            g_replayCountFlag = r->dwEnd != 0 ? 1 : 0;
            return g_replayCountFlag;
        }
        g_reviewTime = r->dwPosition;
        return g_reviewTime;
    }

    // the connection stays what it is until this request is answered
    MetaBaseUse use;

    trace(r, code);
    // Tested after the trace, so a code out of range is logged before it is refused.
    if (code < gsMBOpen || code > gsMBCheckRecord)
        return -1;

    // Matches anywhere in the raw text, before parsing. It answers 0 with the time in dwPosition,
    // where a tag found by cmdGetTag answers 1.
    if (code == gsMBTag && r->ctCmd == ctGetValue && strstr(textArea(r), "REVIEW_TIME")) {
        r->dwPosition = g_reviewTime;
        r->cfFlags |= cfPosition;
        return 0;
    }

    MbRequest q;
    if (!parseRequest(r, code, &q)) {
        MetaBaseLog("Request text too long");
        return -1;
    }
    // Stands before the command check, so a dump is answered for whatever ctCmd the record
    // carries.
    if (code == gsMBDump)
        return cmdDump(r, &q);
    bool get = r->ctCmd == ctGetValue, set = r->ctCmd == ctSetValue;
    if (!get && !set)
        return -1;

    switch (code) {
    case gsMBOpen:
        return set ? cmdOpen(r, &q) : -1;
    case gsMBCreate:
        return set ? cmdCreate(r, &q) : -1;
    case gsMBClose:
        if (!set)
            return -1;
        r->dwPosition = qelMetaBaseClose();
        return r->dwPosition;
    case gsMBFileCount:
        if (!get)
            return -1;
        r->dwPosition = mbFileCount(q.clip, q.sub, q.suffix, q.filter, r->dwStart, r->dwEnd);
        return r->dwPosition;
    case gsMBFileName:
        return get ? cmdFileName(r, &q) : -1;
    case gsMBFileRemove:
        return set ? cmdFileRemove(r, &q) : -1;
    case gsMBFileAdd:
        return set ? cmdFileAdd(r, &q) : -1;
    case gsMBTag:
        return get ? cmdGetTag(r, &q) : -1;
    case gsMBSetTag:
        return set ? cmdSetTag(r, &q) : -1;
    case gsMBDefaultTags:
        return set ? cmdDefaultTags(r, &q) : -1;
    case gsMBFileRename:
        if (!set)
            return -1;
        r->dwPosition = mbFileRename(q.suffix, q.clip);
        return r->dwPosition;
    case gsMBReplayMark:
        // Other commands were turned away above, so a request that is not a set is a get here.
        return set ? cmdReplayMarkSet(r, &q) : cmdReplayMarkGet(r, &q);
    case gsMBName:
        return get ? cmdName(r) : -1;
    case gsMBCheckRecord:
        if (!set)
            return -1;
        CheckRecordFile(r);
        MetaBaseDeletePicons();
        r->dwPosition = 0;
        return 0;
    default:
        return -1;
    }
}

extern "C" int32_t qelMetaBaseCmd(Orvex *record)
{
    return mbGuard(-1, [&] { return MetaBaseCmd(record); });
}

int32_t MetaBaseSelfRequest(Orvex *record)
{
    // The metabase runs in this process in a pipe client too: its requests
    // to itself go to this process's router, never through the pipe.
    if (!qelIsInProcess())
        return qelCmdSubSystem(-1, record);
    return qelCmd(-1, record);
}
