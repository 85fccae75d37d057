// Media files the tests write: real RIFF AVI headers and descriptors.
#ifndef MEDIAFILES_H
#define MEDIAFILES_H

#include <stdint.h>
#include <string>

struct AviLayout {
    bool video = true;
    bool audio = false;
    int32_t width = 1920;
    int32_t height = 1080;
    uint16_t bits = 24;
    uint32_t fourcc = 0;        // 0 = BI_RGB, uncompressed
    uint32_t rate = 25;
    uint32_t scale = 1;
    uint32_t frames = 2;
    bool writeFrames = true;    // a movi list with real frame data
};

// Writes an AVI file with a hdrl list (avih, one strl per stream) and a
// movi list. Returns false when the file could not be written.
bool writeAvi(const std::string &path, const AviLayout &rule);

// Writes a descriptor file: "FWDESC 1" and the given body lines.
bool writeDescriptor(const std::string &path, const std::string &body);

// Low-byte-first (AVI order) and high-byte-first (QuickTime order) codes.
inline uint32_t fccLow(const char *s)
{
    return (uint32_t)(uint8_t)s[0] | ((uint32_t)(uint8_t)s[1] << 8) |
           ((uint32_t)(uint8_t)s[2] << 16) | ((uint32_t)(uint8_t)s[3] << 24);
}
inline uint32_t fccHigh(const char *s)
{
    return ((uint32_t)(uint8_t)s[0] << 24) | ((uint32_t)(uint8_t)s[1] << 16) |
           ((uint32_t)(uint8_t)s[2] << 8) | (uint32_t)(uint8_t)s[3];
}

#endif
