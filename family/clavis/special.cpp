// Special clips are names of the form ":<what>" (":\..." and the like):
// they stand for a source the recorder makes itself, not a media file.
#include "clavis.h"

extern "C" int IsSpecialClip(const char *name)
{
    return name && name[0] == ':';
}
