// timecode.cpp - the family's timecode library, reached by its ordinals:
// loaded once from our own folder, shared by the report and the control.
#include "core.h"
#include "koutil.h"

FARPROC qelHorologEntry(WORD ordinal)
{
    static HMODULE lib;
    if (!lib)
        lib = koOSLoadLibrary("horolog.dll", 2);
    return lib ? GetProcAddress(lib, MAKEINTRESOURCEA(ordinal)) : NULL;
}
