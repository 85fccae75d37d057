// The simulated recorder's record file: a header (".dhdr", a "FWDESC 1"
// descriptor the media-file library reads) and the recorded frames as raw
// UYVY video in the ".yuv" file beside it. Frames are made as the record
// position advances; each frame's picture is a pattern of its number, so
// a picture icon shows which frame it was taken from.
#ifndef SIMREC_RECORDFILE_H
#define SIMREC_RECORDFILE_H

#include <windows.h>
#include <stdint.h>

// Frame size of the simulated feed: small, so long recordings stay small.
#define SIMREC_FRAME_WIDTH  64
#define SIMREC_FRAME_HEIGHT 36

struct SimRecordFile {
    HANDLE data;          // the ".yuv" file while recording
    char header[MAX_PATH];
    uint32_t rate, scale; // frame rate as rate / scale
    int32_t frames;       // frames in the data file
};

// Starts a recording: writes the header at headerPath and creates (or
// empties) the data file beside it. false when either cannot be written.
bool simRecordFileBegin(SimRecordFile *file, const char *headerPath, uint32_t rate, uint32_t scale);

// Appends frames until the data file holds frames 0..lastFrame.
bool simRecordFileWriteTo(SimRecordFile *file, int32_t lastFrame);

// Ends the recording: the header gets the frame count, the data file is closed.
void simRecordFileEnd(SimRecordFile *file);

// Luma of frame n's picture at its left edge; the picture brightens to the right.
int simRecordFileLuma(int32_t frame);

// The data file's path for a header path (same name, ".yuv").
void simRecordFileDataPath(const char *headerPath, char *out, size_t size);

#endif
