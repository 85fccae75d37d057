// Writing the simulated recorder's record file (see recordfile.h).
#include "recordfile.h"
#include "scoped.h"
#include <stdio.h>
#include <string.h>
#include <vector>

// Writes a recording as a small text header and a data file of raw frames beside it.
// simRecordFileBegin writes the header with a frame count of 0 and opens the data file,
// simRecordFileWriteTo appends generated frames, and simRecordFileEnd closes the data and writes
// the header again with the final count. The open data handle marks a running recording; without
// it, writing fails and ending does nothing.
void simRecordFileDataPath(const char *headerPath, char *out, size_t size)
{
    snprintf(out, size, "%s", headerPath);
    char *slash = strrchr(out, '\\');
    char *dot = strrchr(out, '.');
    // A dot before the last backslash belongs to a folder name and must stay.
    if (dot && (!slash || dot > slash))
        *dot = 0;
    size_t n = strlen(out);
    snprintf(out + n, size - n, ".yuv");
}

// A file just deleted while a reader still held it open cannot be made
// again until the reader lets go: wait a little for that.
static HANDLE createRetrying(const char *path, DWORD share)
{
    for (int attempt = 0;; attempt++) {
        HANDLE h = CreateFileA(path, GENERIC_WRITE, share, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        // Read right after the call, before another call can change it. Only the two errors of a
        // file still in use are retried, up to 50 times, about a second in all.
        DWORD error = GetLastError();
        if (h != INVALID_HANDLE_VALUE || attempt == 50 ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
            return h;
        Sleep(20);
    }
}

static bool writeHeader(const SimRecordFile *f)
{
    // the frames lie in the ".yuv" file of the same name
    char text[512];
    int n = snprintf(text, sizeof(text),
                     "FWDESC 1\nvideo 1\nwidth %d\nheight -%d\nbits 16\nfourcc UYVY\n"
                     "rate %u\nscale %u\nframes %d\n",
                     SIMREC_FRAME_WIDTH, SIMREC_FRAME_HEIGHT, f->rate, f->scale, f->frames);
    UniqueFile h(createRetrying(f->header, FILE_SHARE_READ | FILE_SHARE_DELETE));
    if (!h)
        return false;
    DWORD done = 0;
    return WriteFile(h.get(), text, (DWORD)n, &done, NULL) && done == (DWORD)n;
}

int simRecordFileLuma(int32_t frame)
{
    // Frames 0, 1 and 2 give 32, 69 and 106. The result stays within 32 to 159, and 128 frames in
    // a row all differ because 37 is odd.
    return 32 + (int)(((uint32_t)frame * 37u) % 128u);
}

bool simRecordFileBegin(SimRecordFile *f, const char *headerPath, uint32_t rate, uint32_t scale)
{
    memset(f, 0, sizeof(*f));
    // Zero from the memset would not count as closed, so this must be set before the first return.
    f->data = INVALID_HANDLE_VALUE;
    if (!headerPath || strlen(headerPath) >= MAX_PATH)
        return false;
    strcpy(f->header, headerPath);
    // Set before writeHeader, which prints them.
    f->rate = rate;
    f->scale = scale ? scale : 1;
    if (!writeHeader(f))
        return false;
    char data[MAX_PATH];
    simRecordFileDataPath(headerPath, data, sizeof(data));
    f->data = createRetrying(data, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    return f->data != INVALID_HANDLE_VALUE;
}

bool simRecordFileWriteTo(SimRecordFile *f, int32_t lastFrame)
{
    if (f->data == INVALID_HANDLE_VALUE)
        return false;
    const int w = SIMREC_FRAME_WIDTH, h = SIMREC_FRAME_HEIGHT;
    std::vector<uint8_t> frame((size_t)w * h * 2);
    // frames is both the count and the number of the next frame: from 0, lastFrame 2 writes three
    // frames, and a repeated call writes nothing.
    while (f->frames <= lastFrame) {
        int base = simRecordFileLuma(f->frames);
        for (int y = 0; y < h; y++) {
            uint8_t *row = &frame[(size_t)y * w * 2];
            for (int x = 0; x < w; x += 2) {
                // Rises by at most 62 across the row, so the brightest value is 221 and fits a
                // byte.
                uint8_t luma = (uint8_t)(base + x * 64 / w);
                row[x * 2 + 0] = 128; // U
                row[x * 2 + 1] = luma;
                row[x * 2 + 2] = 128; // V
                row[x * 2 + 3] = luma;
            }
        }
        DWORD done = 0;
        if (!WriteFile(f->data, frame.data(), (DWORD)frame.size(), &done, NULL) || done != frame.size())
            return false;
        f->frames++;
    }
    return true;
}

void simRecordFileEnd(SimRecordFile *f)
{
    if (f->data == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(f->data);
    f->data = INVALID_HANDLE_VALUE;
    writeHeader(f);
}
