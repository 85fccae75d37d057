// Decodes an image file with the imaging component, for checks of the
// picture icons.
#ifndef IMGCHECK_H
#define IMGCHECK_H

#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>

struct Decoded {
    bool ok = false;
    UINT width = 0, height = 0;
    GUID container = {};
    std::vector<uint8_t> bgr;   // 24-bit rows, top first
    int green(UINT x, UINT y) const { return bgr[((size_t)y * width + x) * 3 + 1]; }
};

Decoded imgDecode(const std::string &path);

// Grey level the simulated picture's luma gives after conversion.
int imgGreyOf(int luma);

// True when the file starts and ends like a JPEG.
bool imgLooksJpeg(const std::string &bytes);

#endif
