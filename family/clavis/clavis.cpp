// Clip-name helpers.
#include "clavis.h"
#include <stddef.h>

// Builds a fixed eight-character id, where a null source gives eight spaces.
extern "C" char *strcpyClip(char *destination, const char *source)
{
    if (!destination)
        return destination;
    int i = 0;
    if (source) {
        // The unsigned cast keeps bytes above 127 from counting as control characters.
        for (; i < 8 && source[i]; i++)
            destination[i] = ((unsigned char)source[i] < 32) ? ' ' : source[i];
    }
    for (; i < 8; i++)
        destination[i] = ' ';
    destination[8] = 0;
    return destination;
}
