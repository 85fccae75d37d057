// The open-file record shared by the library's sources.
#ifndef FILEWARD_INTERNAL_H
#define FILEWARD_INTERNAL_H

#include "fileward.h"
#include "scoped.h"
#include <windows.h>

struct MediaFile {
    UniqueFile file;        // closed when the record is deleted
    char path[MAX_PATH];
    bool parsed;            // headers read (once, on first question)
    bool valid;             // the headers made sense
    MFFILEINFO info;
    MFVIDEOINFO video;
    MFAUDIOINFO audio;
};

// Looks the handle up among the open files; null when it names none.
// The file stays valid until its own mfClose or mfCloseAll.
MediaFile *mfLookup(MFHANDLE handle);

// Reads the headers of an open file into its records.
void mfParse(MediaFile *f);

#endif
