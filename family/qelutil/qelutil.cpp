// Record copy and dump.
#include "qelutil.h"
#include "koutil.h"
#include <string.h>

// Copies a whole record, or writes its main fields as one debug entry. Both accept null: the copy
// then does nothing, the dump prints a fixed text.
extern "C" void copyOrvex(Orvex *destination, const Orvex *source)
{
    if (destination && source && destination != source)
        memcpy(destination, source, sizeof(Orvex));
}

extern "C" void __dbgout_orvex(const Orvex *r)
{
    if (!r) {
        _DbgOut("Orvex(null)\n");
        return;
    }
    // The tenth byte ends the text even when all nine id bytes are in use.
    char id[10];
    memcpy(id, r->arbID, 9);
    id[9] = 0;
    char name[64];
    // strncpy adds no zero when it fills the buffer; longer names are cut to 63 characters.
    strncpy(name, r->szFileName, sizeof(name) - 1);
    name[sizeof(name) - 1] = 0;
    _DbgOut("Orvex ch=%ld cmd=%lu flags=0x%lX speed=%ld masks=0x%lX/0x%lX/0x%lX alt=0x%lX "
            "pos=%ld start=%ld end=%ld id='%s' file='%s'\n",
            (long)r->dwChannel, (unsigned long)r->ctCmd, (unsigned long)r->cfFlags, (long)r->lSpeed,
            (unsigned long)r->dwVideoChannels, (unsigned long)r->dwAudioChannels,
            (unsigned long)r->dwInfoChannels, (unsigned long)r->dwCmdAlt, (long)r->dwPosition,
            (long)r->dwStart, (long)r->dwEnd, id, name);
}
