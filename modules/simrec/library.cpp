// The simulated recorder's clip list, timeline (EDL), metadata, error log
// and the values it keeps. Called with the module's lock held.
#include "simlib.h"
#include "simapi.h"
#include "qelapi.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {
// What the library keeps beside the clip list of clips.cpp.
struct ClipExtra {
    // Metadata texts by number. The number comes from dwPosition when a text is stored and from
    // dwStart when it is read.
    std::map<int32_t, std::string> meta;
};

// One timeline entry: recordIn is its place on the timeline, playIn and playOut are the range
// inside the clip. It takes up playOut - playIn positions on the timeline.
struct Edit {
    int32_t recordIn, playIn, playOut;
    uint32_t video, audio, info;
    std::string clip;
    // File name given with the insert; answerEdit sends this back, not the clip id.
    std::string text;
};

struct ErrorEntry {
    uint32_t ms;
    std::string text;
    // Filled by fail and packed two to a 32-bit field when gsErrors reads an entry.
    uint16_t parts[7];
};

// A value with its limits; a read returns all three, a set changes only the value.
struct KeptValue {
    int32_t value, minimum, maximum;
};

// A one-time change to the next reply for a value code, queued by gsSimNextReply and used up by
// simShapeReply.
struct Shape {
    uint32_t code;
    std::string rule;
};

struct Library {
    std::map<std::string, ClipExtra> extra;    // by clip id
    // Kept sorted by recordIn, because editAt takes the first match and gsEDLNext the entry behind
    // it.
    std::vector<Edit> edl;
    std::vector<ErrorEntry> errors;
    bool errorLogOn = true;
    uint32_t lastChangeMs = 0, lastXferMs = 0;
    std::map<uint32_t, KeptValue> values;
    // Keyed by the request's lSpeed and dwPosition; holds the text and then dwStart and dwEnd.
    std::map<std::pair<int32_t, int32_t>, std::pair<std::string, std::pair<int32_t, int32_t>>> extInfo;
    std::string projectSaved;
    std::vector<Shape> shapes;
    bool seeded = false;
};

// Indexed by the channel's index. Go through lib() to reach an entry, so that its values are
// seeded first.
Library s_lib[SIM_MAX_CHANNELS];
} // namespace

// A channel's format values as a fresh recorder channel holds them:
// 1920x1080 at 25 frames, 8-bit, codec bit 0x1000000, file type 2.
static void seed(Library &l)
{
    // Seeding happens once per channel; running it again would overwrite values set since.
    if (l.seeded)
        return;
    l.seeded = true;
    l.values[gsVideoFileType] = {2, 0, -1};
    l.values[gsVideoCompression] = {0x1000000, 0, -1};
    l.values[gsVideoBits] = {8, 8, 32};
    l.values[gsVideoWidth] = {1920, 0, 4096};
    l.values[gsVideoHeight] = {1080, 0, 2160};
    l.values[gsFrameRate] = {25, 0, 60000};
    l.values[gsFrameScale] = {1, 0, 1001};
    l.values[gsVideoSignalFlags] = {0x10000000, 0, -1}; // interlaced
    l.values[gsEditReset] = {0, 0, 1};
    l.values[gsSignalFormat] = {0, 0, -1};
    l.values[gsSuperImpose] = {0, 0, 1};
    l.values[gsBackUps] = {0, 0, 99};
}

static Library &lib(SimChannel *c)
{
    Library &l = s_lib[c->index];
    seed(l);
    return l;
}

// Brings an id to the eight-character form used as key here and in the clip table: "AB" becomes
// "AB" and six blanks. Control characters turn into blanks, and the cast keeps characters above
// 127 from counting as negative and being replaced too.
static std::string padId(const char *id, size_t max = 8)
{
    std::string s;
    for (size_t i = 0; i < max && id[i]; i++)
        s.push_back((unsigned char)id[i] < 32 ? ' ' : id[i]);
    s.resize(8, ' ');
    return s;
}

// Reads up to the terminator or the end of the record, whichever comes first, so an unterminated
// text cannot lead past the record. The result is a copy, which lets callers overwrite the field
// afterwards.
static std::string textAt(const Orvex *r, size_t offset)
{
    const char *p = (const char *)r + offset;
    return std::string(p, strnlen(p, sizeof(Orvex) - offset));
}

static void putText(Orvex *r, size_t offset, const std::string &text)
{
    // The room reaches to the end of the record, not of the named field, less one byte for the
    // terminator. A longer text runs on into the fields behind, and what does not fit is cut off.
    size_t room = sizeof(Orvex) - offset - 1;
    size_t n = text.size() < room ? text.size() : room;
    memcpy((char *)r + offset, text.data(), n);
    ((char *)r)[offset + n] = 0;
}

static bool clipExists(SimChannel *c, const std::string &id)
{
    return simClipFind(c, id.c_str()) != nullptr;
}

// Logs a failed command and returns -1, so that callers can return its result directly. With the
// log switched off the command fails just the same, but leaves no entry.
static int32_t fail(SimChannel *c, const Orvex *r, uint16_t code, const std::string &text)
{
    Library &l = lib(c);
    if (!l.errorLogOn)
        return -1;
    ErrorEntry e;
    e.ms = simNowMs();
    e.text = text;
    e.parts[0] = (uint16_t)(0x5100 | r->ctCmd);
    e.parts[1] = (uint16_t)(r->dwCmdAlt >> 16);
    e.parts[2] = (uint16_t)r->dwCmdAlt;
    e.parts[3] = (uint16_t)c->index;
    e.parts[4] = code;
    // Entry number counted from 1: with three errors in the log the new one gets 4. Clearing the
    // log starts the count again.
    e.parts[5] = (uint16_t)(l.errors.size() + 1);
    e.parts[6] = 0x00FF;
    l.errors.push_back(e);
    return -1;
}

static void changed(Library &l) { l.lastChangeMs = simNowMs(); }

// The furthest end of all edits, not the end of the last one, since a long early edit can reach
// past a later one. An empty timeline ends at 0.
static int32_t timelineEnd(const Library &l)
{
    int32_t end = 0;
    for (const Edit &e : l.edl)
        end = std::max(end, e.recordIn + (e.playOut - e.playIn));
    return end;
}

// Stable, so edits with the same recordIn stay in the order they were inserted.
static void sortEdl(Library &l)
{
    std::stable_sort(l.edl.begin(), l.edl.end(),
                     [](const Edit &a, const Edit &b) { return a.recordIn < b.recordIn; });
}

// Without cfChannels in the request an edit covers all channels, as masks with every bit set.
static void masksOf(const Orvex *r, uint32_t *v, uint32_t *a, uint32_t *i)
{
    bool given = (r->cfFlags & cfChannels) != 0;
    *v = given ? r->dwVideoChannels : 0xFFFFFFFFu;
    *a = given ? r->dwAudioChannels : 0xFFFFFFFFu;
    *i = given ? r->dwInfoChannels : 0xFFFFFFFFu;
}

// Puts a clip range on the timeline, at dwPosition or else behind everything already there. Start
// defaults to 0 and end to start + 100, so two plain inserts on an empty timeline land at 0 and
// 100.
static int32_t doInsert(SimChannel *c, Orvex *r)
{
    Library &l = lib(c);
    if (!(r->cfFlags & cfClipID))
        return fail(c, r, 1, "Insert: no clip id");
    std::string id = padId(r->arbID);
    std::string file = textAt(r, offsetof(Orvex, szFileName));
    int32_t start = (r->cfFlags & cfStart) ? r->dwStart : 0;
    int32_t end = (r->cfFlags & cfEnd) ? r->dwEnd : start + 100;
    if (end < start)
        return fail(c, r, 2, "Insert: out point before in point");
    // An unknown clip is added to the library with this range and file. A known one keeps its own
    // in and out points; the range then applies to the edit alone.
    if (!clipExists(c, id) && !simClipAdd(c, id.c_str(), start, end, file.c_str()))
        return fail(c, r, 4, "Insert: clip library full");
    Edit e;
    e.recordIn = (r->cfFlags & cfPosition) ? r->dwPosition : timelineEnd(l);
    e.playIn = start;
    e.playOut = end;
    masksOf(r, &e.video, &e.audio, &e.info);
    e.clip = id;
    e.text = file;
    // Ripple makes room before the new edit is added, so the new one is not moved itself.
    // Inserting 50 positions at 100 moves an edit from 100 to 150 and leaves one at 40 alone.
    if (r->cfFlags & cfRipple) {
        for (Edit &x : l.edl)
            if (x.recordIn >= e.recordIn)
                x.recordIn += end - start;
    }
    l.edl.push_back(e);
    sortEdl(l);
    changed(l);
    return 0;
}

// Removes the timeline range [from, to) (to -1: to the end); with ripple
// the later edits close the gap.
static void cutRange(Library &l, int32_t from, int32_t to, bool ripple, const std::string *clip)
{
    std::vector<Edit> kept;
    for (const Edit &e : l.edl) {
        // Only an edit's start decides, and edits are dropped whole, never split. For the range
        // 100 to 200 an edit starting at 100 goes, while those starting at 50 or 200 stay, even if
        // the first reaches into the range.
        bool inside = e.recordIn >= from && (to == -1 || e.recordIn < to);
        if (inside && (!clip || e.clip == *clip))
            continue;
        kept.push_back(e);
    }
    // An open range leaves nothing behind it to move. Otherwise, for 100 to 200, an edit at 250
    // moves to 150.
    if (ripple && to != -1) {
        for (Edit &e : kept)
            if (e.recordIn >= to)
                e.recordIn -= to - from;
    }
    l.edl.swap(kept);
}

// Takes edits off the timeline and leaves the clips in the library. cfClipAll clears everything,
// lSpeed 0 limits the cut to the clip named in the record, and other speeds cut the range for all
// clips.
static int32_t doBlank(SimChannel *c, Orvex *r)
{
    Library &l = lib(c);
    int32_t from = (r->cfFlags & cfStart) ? r->dwStart : 0;
    int32_t to = (r->cfFlags & cfEnd) ? r->dwEnd : -1;
    bool ripple = (r->cfFlags & cfRipple) != 0;
    if (r->cfFlags & cfClipAll) {
        l.edl.clear();
    } else if (r->lSpeed == 0) {
        std::string id = padId(r->arbID);
        if (!clipExists(c, id))
            return fail(c, r, 1, "Blank: no such clip " + id);
        cutRange(l, from, to, ripple, &id);
    } else {
        cutRange(l, from, to, ripple, nullptr);
    }
    changed(l);
    return 0;
}

// With a clip id the clip leaves the library together with its metadata and its edits, and the
// remaining edits keep their positions. Without one only the timeline range is cut, with ripple if
// asked for.
static int32_t doDelete(SimChannel *c, Orvex *r)
{
    Library &l = lib(c);
    if (r->arbID[0]) {
        std::string id = padId(r->arbID);
        if (!simClipRemove(c, id.c_str()))
            return fail(c, r, 1, "Delete: no such clip " + id);
        l.extra.erase(id);
        cutRange(l, 0, -1, false, &id);
    } else {
        int32_t from = (r->cfFlags & cfStart) ? r->dwStart : 0;
        int32_t to = (r->cfFlags & cfEnd) ? r->dwEnd : -1;
        cutRange(l, from, to, (r->cfFlags & cfRipple) != 0, nullptr);
    }
    changed(l);
    return 0;
}

// Changes the first edit that starts exactly at the position; dwStart and dwEnd are offsets to its
// in and out points. An edit playing 0 to 100 with an end offset of -20 then plays 0 to 80.
static int32_t doTrim(SimChannel *c, Orvex *r)
{
    Library &l = lib(c);
    int32_t at = (r->cfFlags & cfPosition) ? r->dwPosition : 0;
    for (Edit &e : l.edl) {
        if (e.recordIn != at)
            continue;
        int32_t in = e.playIn + ((r->cfFlags & cfStartRel) ? r->dwStart : 0);
        int32_t out = e.playOut + ((r->cfFlags & cfEndRel) ? r->dwEnd : 0);
        // Tested before anything is stored, so a refused trim leaves the edit as it was.
        if (out < in)
            return fail(c, r, 2, "Trim: out point before in point");
        int32_t growth = (out - in) - (e.playOut - e.playIn);
        e.playIn = in;
        e.playOut = out;
        if (r->cfFlags & cfRipple) {
            // Later edits move by the change in length, 20 earlier in the case above. The strict
            // comparison keeps the trimmed edit in place.
            for (Edit &x : l.edl)
                if (x.recordIn > at)
                    x.recordIn += growth;
        }
        changed(l);
        return 0;
    }
    return fail(c, r, 1, "Trim: no edit at the position");
}

int32_t simEditCmd(SimChannel *c, Orvex *r)
{
    switch (r->ctCmd) {
    case ctInsert: return doInsert(c, r);
    case ctBlank: return doBlank(c, r);
    case ctDelete: return doDelete(c, r);
    case ctTrim: return doTrim(c, r);
    // Other commands do not touch the timeline and count as done.
    default: return 0;
    }
}

// Fills the reply from an edit. Without one, position, start and end become -1 and the other
// fields stay as the request had them.
static void answerEdit(Orvex *r, const Edit *e)
{
    if (!e) {
        r->dwPosition = -1;
        r->dwStart = -1;
        r->dwEnd = -1;
        return;
    }
    r->dwPosition = e->recordIn;
    r->dwStart = e->playIn;
    r->dwEnd = e->playOut;
    r->dwVideoChannels = e->video;
    r->dwAudioChannels = e->audio;
    r->dwInfoChannels = e->info;
    putText(r, offsetof(Orvex, arbID), e->text);
}

// The edit the cursor stands on: the first one at or after its record-in.
static int editAt(const Library &l, int32_t position)
{
    // -1 is the position answerEdit gives when there is no edit, so asking again with that reply
    // stays at the end.
    if (position == -1)
        return -1;
    for (size_t i = 0; i < l.edl.size(); i++)
        if (l.edl[i].recordIn >= position)
            return (int)i;
    return -1;
}

// Answers a value request in the record itself. For a code not known here handled becomes false,
// which tells the caller that the -1 is not a failed request.
int32_t simLibraryGet(SimChannel *c, Orvex *r, bool *handled)
{
    Library &l = lib(c);
    *handled = true;
    switch (r->dwCmdAlt) {
    case gsEDLNext: {   // move the EDL cursor on
        // The cursor is the position in the request; nothing is kept between calls. With edits at
        // 0, 100 and 200, position 0 answers 100, and 200 answers that there is no further edit.
        int at = editAt(l, r->dwPosition);
        const Edit *next = (at >= 0 && (size_t)at + 1 < l.edl.size()) ? &l.edl[at + 1] : nullptr;
        answerEdit(r, next);
        return 0;
    }
    case gsEDLEdit: {   // the edit at the cursor
        int at = editAt(l, r->dwPosition);
        answerEdit(r, at >= 0 ? &l.edl[at] : nullptr);
        return 0;
    }
    case gsEDLExtInfo: {
        auto it = l.extInfo.find({r->lSpeed, r->dwPosition});
        if (it == l.extInfo.end()) {
            putText(r, offsetof(Orvex, arbID), "");
            r->dwStart = -1;
            r->dwEnd = -1;
            return -1;
        }
        putText(r, offsetof(Orvex, arbID), it->second.first);
        r->dwStart = it->second.second.first;
        r->dwEnd = it->second.second.second;
        return 0;
    }
    case gsMetaData: {
        std::string id = padId(r->arbID);
        auto x = l.extra.find(id);
        auto it = x != l.extra.end() ? x->second.meta.find(r->dwStart) : std::map<int32_t, std::string>::iterator();
        // The order of the tests matters: when the clip has no entry in extra, it belongs to no
        // map and must not be compared, so x is tested first. The clipExists test hides metadata
        // of clips no longer in the library.
        if (!clipExists(c, id) || x == l.extra.end() || it == x->second.meta.end()) {
            putText(r, offsetof(Orvex, arbID), "");
            r->dwStart = -1;
            return -1;
        }
        putText(r, offsetof(Orvex, arbID), it->second);
        return 0;
    }
    case gsLastChangeMs:
        // The reply carries two things: the clip count here, and the time of the last change as
        // the return value.
        r->dwEnd = simClipCount(c);
        return (int32_t)l.lastChangeMs;
    case gsLastChangeXferMs:
        if (l.lastXferMs)
            r->lSpeed = (int32_t)l.lastXferMs;
        return 0;
    case gsErrorLogMs:
        r->dwPosition = l.errors.empty() ? 0 : (int32_t)l.errors.back().ms;
        return 0;
    case gsErrors: {    // count, or one entry
        // -1 asks for the number of entries; other positions are indexes from 0. An index out of
        // range comes back as -1.
        if (r->dwPosition == -1) {
            r->dwPosition = (int32_t)l.errors.size();
            return 0;
        }
        if (r->dwPosition < 0 || (size_t)r->dwPosition >= l.errors.size()) {
            r->dwPosition = -1;
            return -1;
        }
        const ErrorEntry &e = l.errors[r->dwPosition];
        // The text goes in first, so the numbers below win should a long text run over their
        // fields.
        putText(r, offsetof(Orvex, arbID), e.text);
        r->dwStart = (int32_t)e.ms;
        r->dwCmdAlt = ((uint32_t)e.parts[0] << 16) | e.parts[1];
        r->dwAudioChannels = 0xA5A50000u | e.parts[2];
        // The first part of a pair takes the high half: parts 1 and 2 pack to 0x00010002.
        r->dwVideoChannels = ((uint32_t)e.parts[3] << 16) | e.parts[4];
        r->dwInfoChannels = ((uint32_t)e.parts[5] << 16) | e.parts[6];
        return 0;
    }
    case gsQELVersion:
        putText(r, offsetof(Orvex, arbID), "SimRec 4.2.0");
        return 0;
    case gsQNVersion:
        putText(r, offsetof(Orvex, arbID), "Quorin 2.1");
        return 0;
    case gsQELType: {
        char type[32];
        snprintf(type, sizeof(type), "SimRec channel %d", c->index);
        putText(r, offsetof(Orvex, arbID), type);
        return 0;
    }
    case gsPiconName: { // a clip's picon file
        // Both texts are copied before the reply overwrites arbID. CLIP0001 with second text 7
        // gives a name ending in CLIP0001_7.picon.jpg.
        std::string id = textAt(r, offsetof(Orvex, arbID));
        std::string second = textAt(r, offsetof(Orvex, szFileName));
        if (id.empty()) {
            r->dwStart = -1;
            return -1;
        }
        putText(r, offsetof(Orvex, arbID),
                std::string("C:\\Media\\picons\\") + id + (second.empty() ? "" : "_" + second) + ".picon.jpg");
        r->dwStart = 0;
        return 0;
    }
    default: {
        auto it = l.values.find(r->dwCmdAlt);
        if (it == l.values.end()) {
            *handled = false;
            return -1;
        }
        r->dwPosition = it->second.value;
        r->dwStart = it->second.minimum;
        r->dwEnd = it->second.maximum;
        // Marks dwPosition as holding the answer.
        r->cfFlags |= cfPosition;
        return 0;
    }
    }
}

int32_t simLibrarySet(SimChannel *c, Orvex *r, bool *handled)
{
    Library &l = lib(c);
    *handled = true;
    switch (r->dwCmdAlt) {
    case gsSimNextReply: {
        std::string rule = textAt(r, offsetof(Orvex, arbID));
        size_t p = rule.find("for=");
        if (p == std::string::npos)
            return -1;
        // The code after "for=" may be decimal or hexadecimal with 0x. Rules for the same code are
        // used in the order they came.
        l.shapes.push_back({(uint32_t)strtoul(rule.c_str() + p + 4, nullptr, 0), rule});
        return 0;
    }
    case gsCopyClip: {
        const SimClip *src = simClipFind(c, padId(r->arbID).c_str());
        if (!src)
            return fail(c, r, 1, "CopyClip: no such clip " + padId(r->arbID));
        // Copied by value because src points into the clip table, which simClipAdd writes to,
        // possibly to this very entry.
        SimClip copy = *src;
        std::string id = padId(r->szFileName);
        if (r->cfFlags & cfStart)
            copy.in = r->dwStart;
        if (r->cfFlags & cfEnd)
            copy.out = r->dwEnd;
        if (!simClipAdd(c, id.c_str(), copy.in, copy.out, copy.file))
            return fail(c, r, 4, "CopyClip: clip library full");
        // The target takes over the source's metadata and loses its own; a source without any
        // gives it an empty set.
        l.extra[id] = l.extra[padId(r->arbID)];
        changed(l);
        return 0;
    }
    case gsEDLExtInfo:
        l.extInfo[{r->lSpeed, r->dwPosition}] = {textAt(r, offsetof(Orvex, szFileName)), {r->dwStart, r->dwEnd}};
        putText(r, offsetof(Orvex, arbID), textAt(r, offsetof(Orvex, szFileName)));
        return 0;
    case gsMetaData: {
        std::string id = padId(r->arbID);
        if (!clipExists(c, id)) {
            r->dwPosition = -1;
            return fail(c, r, 1, "MetaData: no such clip " + id);
        }
        ClipExtra &x = l.extra[id];
        // Stored before the reply is written, and dwPosition is replaced last, because until then
        // it is the key of the text. The caller gets back the number of texts the clip now has.
        x.meta[r->dwPosition] = textAt(r, offsetof(Orvex, szFileName));
        putText(r, offsetof(Orvex, arbID), x.meta[r->dwPosition]);
        r->dwPosition = (int32_t)x.meta.size();
        return 0;
    }
    case gsErrorLog:
        // 0 switches logging off, any other value on.
        l.errorLogOn = r->dwPosition != 0;
        if (r->dwPosition == 2)     // 2 clears the log
            l.errors.clear();
        return 0;
    case gsProjectSaveStep1:
    case gsProjectSaveStep2:
        return 0;
    case gsXMLProject: { // 6 save, 7 check, 8 and 9 open
        std::string path = textAt(r, offsetof(Orvex, arbID));
        switch (r->dwPosition) {
        case 6:
            // Saving only remembers the path; no file is written here.
            l.projectSaved = path;
            return 0;
        case 7:
            // A failed check just answers -1, while a failed open below also goes to the error
            // log.
            return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : -1;
        case 8:
        case 9:
            return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : fail(c, r, 3, "Project: cannot open " + path);
        default:
            return -1;
        }
    }
    default: {
        // Only codes that seed() set up can be stored; a new kept value needs an entry there
        // first.
        auto it = l.values.find(r->dwCmdAlt);
        if (it == l.values.end()) {
            *handled = false;
            return -1;
        }
        it->second.value = r->dwPosition;
        return 0;
    }
    }
}

// Tells whether a value code is supported, 1 or 0. The list is kept by hand, so a code added to
// seed() or the switches above must be added here as well.
int32_t simLibrarySupported(uint32_t code)
{
    switch (code) {
    case gsNextClip: case gsEDLNext: case gsEDLEdit: case gsClipInfo: case gsCopyClip: case gsEDLExtInfo:
    case gsMetaData: case gsLastChangeMs: case gsLastChangeXferMs:
    case gsErrorLog: case gsErrorLogMs: case gsErrors: case gsQELVersion: case gsQNVersion: case gsQELType:
    case gsPiconName: case gsXMLProject:
    case gsVideoFileType: case gsVideoCompression: case gsVideoBits: case gsVideoWidth: case gsVideoHeight:
    case gsFrameRate: case gsFrameScale: case gsVideoSignalFlags: case gsEditReset: case gsSignalFormat: case gsSuperImpose: case gsBackUps:
        return 1;
    default:
        return 0;
    }
}

static bool shapeField(const std::string &rule, const char *name, std::string *value)
{
    std::string key = std::string(" ") + name + "=";
    // The blank in front lets the first word match too, while the key's own blank stops a name
    // from matching the tail of a longer one.
    std::string s = " " + rule;
    size_t p = s.find(key);
    if (p == std::string::npos)
        return false;
    p += key.size();
    // Quotes allow blanks in a value: text='two words' gives both words. Without a closing quote
    // the rest of the rule is taken.
    if (p < s.size() && s[p] == '\'') {
        size_t q = s.find('\'', p + 1);
        *value = s.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
    } else {
        size_t q = s.find(' ', p);
        *value = s.substr(p, q == std::string::npos ? std::string::npos : q - p);
    }
    return true;
}

// Applies the oldest waiting rule for the request's code to a finished reply. Fields the rule does
// not name, and the result, stay as they were.
int32_t simShapeReply(SimChannel *c, Orvex *r, int32_t result)
{
    Library &l = lib(c);
    if (r->ctCmd != ctGetValue && r->ctCmd != ctSetValue)
        return result;
    for (size_t i = 0; i < l.shapes.size(); i++) {
        if (l.shapes[i].code != r->dwCmdAlt)
            continue;
        // Copied out because the erase destroys the entry; removing it makes the rule count for
        // one reply only.
        std::string rule = l.shapes[i].rule, v;
        l.shapes.erase(l.shapes.begin() + (long)i);
        // Reads through 64 bits, so both -1 and 0xFFFFFFFF end up as the same 32-bit pattern.
        auto num = [](const std::string &t) { return (uint32_t)strtoll(t.c_str(), nullptr, 0); };
        if (shapeField(rule, "result", &v)) result = (int32_t)num(v);
        if (shapeField(rule, "flags", &v)) r->cfFlags = num(v);
        if (shapeField(rule, "speed", &v)) r->lSpeed = (int32_t)num(v);
        if (shapeField(rule, "video", &v)) r->dwVideoChannels = num(v);
        if (shapeField(rule, "audio", &v)) r->dwAudioChannels = num(v);
        if (shapeField(rule, "info", &v)) r->dwInfoChannels = num(v);
        if (shapeField(rule, "cmdalt", &v)) r->dwCmdAlt = num(v);
        if (shapeField(rule, "pos", &v)) r->dwPosition = (int32_t)num(v);
        if (shapeField(rule, "start", &v)) r->dwStart = (int32_t)num(v);
        if (shapeField(rule, "end", &v)) r->dwEnd = (int32_t)num(v);
        if (shapeField(rule, "size", &v)) r->dwSize = num(v);
        // Overwrites just the characters given: a shorter id leaves the rest of the old one, and
        // no terminator is added.
        if (shapeField(rule, "id", &v)) memcpy(r->arbID, v.data(), v.size() < 8 ? v.size() : 8);
        if (shapeField(rule, "text", &v)) putText(r, offsetof(Orvex, arbID), v);
        break;
    }
    return result;
}
