// The clip library of each simulated channel: a few clips to play, and
// every finished recording added under the clip id its record-stop set up.
#include "simapi.h"
#include <stdio.h>
#include <string.h>

// Keeps a fixed-size table of clips for each channel and answers lookups, listing and clip details
// from it. Lookups go through libraryOf, which fills the table with sample clips on first use, and
// putClip replaces or appends entries. Ids are compared as exactly eight bytes, so shorter ones
// must come padded. Pointers from simClipFind lead into the table itself and see later changes.
struct SimLibrary {
    bool ready;
    int count;
    SimClip clips[SIM_MAX_CLIPS];
};

static SimLibrary s_libraries[SIM_MAX_CHANNELS];

static void putClip(SimLibrary *lib, const char *id, int32_t in, int32_t out, const char *file)
{
    // A known id is updated in place, so ids stay unique and the clip keeps its place in the
    // listing.
    for (int i = 0; i < lib->count; i++) {
        if (memcmp(lib->clips[i].id, id, 8) == 0) {
            lib->clips[i].in = in;
            lib->clips[i].out = out;
            snprintf(lib->clips[i].file, sizeof(lib->clips[i].file), "%s", file);
            return;
        }
    }
    if (lib->count >= SIM_MAX_CLIPS)
        return;
    SimClip *c = &lib->clips[lib->count++];
    memcpy(c->id, id, 8);
    c->id[8] = 0;
    c->in = in;
    c->out = out;
    snprintf(c->file, sizeof(c->file), "%s", file);
}

static SimLibrary *libraryOf(const SimChannel *ch)
{
    SimLibrary *lib = &s_libraries[ch->index];
    if (!lib->ready) {
        lib->ready = true;
        lib->count = 0;
        // ten to forty seconds of material at 30 frames per second
        static const char *const ids[] = {"CLIP0001", "CLIP0002", "CLIP0003", "PROMO001"};
        for (int i = 0; i < 4; i++) {
            char file[260];
            snprintf(file, sizeof(file), "%s%s.avi", ch->recordDir, ids[i]);
            // Out points are inclusive: the first clip runs 0 to 299, the fourth 0 to 1199.
            putClip(lib, ids[i], 0, 300 * (i + 1) - 1, file);
        }
    }
    return lib;
}

void simClipsReset(const SimChannel *ch)
{
    // Only the flag is dropped; the next libraryOf call empties the table and puts the sample
    // clips back.
    s_libraries[ch->index].ready = false;
}

const SimClip *simClipFind(const SimChannel *ch, const char *id)
{
    SimLibrary *lib = libraryOf(ch);
    for (int i = 0; i < lib->count; i++)
        if (memcmp(lib->clips[i].id, id, 8) == 0)
            return &lib->clips[i];
    return nullptr;
}

bool simClipAdd(const SimChannel *ch, const char *id, int32_t in, int32_t out, const char *file)
{
    SimLibrary *lib = libraryOf(ch);
    // A full table still takes an id it already holds, since that needs no new slot.
    if (lib->count >= SIM_MAX_CLIPS && !simClipFind(ch, id))
        return false;
    putClip(lib, id, in, out, file);
    return true;
}

int32_t simClipNext(const SimChannel *ch, Orvex *r)
{
    SimLibrary *lib = libraryOf(ch);
    int next = 0;
    // The record's id is the listing's cursor: blanks start at the first clip, a known id moves to
    // the one behind it, an unknown id ends the listing.
    if (memcmp(r->arbID, "        ", 8) != 0) {
        next = lib->count;
        for (int i = 0; i < lib->count; i++) {
            if (memcmp(lib->clips[i].id, r->arbID, 8) == 0) {
                next = i + 1;
                break;
            }
        }
    }
    if (next >= lib->count) {
        memset(r->arbID, ' ', 8);   // no further clip
        r->arbID[8] = 0;
        r->dwStart = -1;
        r->dwEnd = -1;
        return 0;
    }
    const SimClip *c = &lib->clips[next];
    memcpy(r->arbID, c->id, 9);
    r->dwStart = c->in;
    r->dwEnd = c->out;
    return 0;
}

int32_t simClipInfo(const SimChannel *ch, Orvex *r)
{
    const SimClip *c = simClipFind(ch, r->arbID);
    if (!c)
        return -1;
    memcpy(r->arbID, c->id, 9);
    r->dwStart = c->in;
    r->dwEnd = c->out;
    r->dwVideoChannels = 0x1;
    r->dwAudioChannels = 0xF;
    r->dwInfoChannels = 0x1;
    snprintf(r->szFileName, sizeof(r->szFileName), "%s", c->file);
    r->dwPosition = c->out - c->in + 1;
    return 0;
}

void simDriveWipe(SimChannel *ch)
{
    SimLibrary *lib = libraryOf(ch);
    // ready stays set, so the library stays empty instead of getting the sample clips again.
    lib->count = 0;
    simSettingsWiped(ch);
}
