// Writes the media files the tests read: RIFF AVI headers and descriptors.
#include "mediafiles.h"
#include "testsupport.h"
#include <string.h>

// Builds RIFF AVI files in memory and writes them in one go, along with short text descriptors. A
// chunk is a four-character id, a low-byte-first size and a body; a list is a chunk whose body
// starts with a type. Sizes are taken from finished bodies, so writeAvi works from the inside out:
// stream headers first, then the header list, the frame list and the outer RIFF chunk.
static void put32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s.push_back((char)((v >> (8 * i)) & 0xFF));
}
static void put16(std::string &s, uint16_t v)
{
    s.push_back((char)(v & 0xFF));
    s.push_back((char)(v >> 8));
}
static std::string chunk(const char *id, const std::string &body)
{
    std::string s(id, 4);
    put32(s, (uint32_t)body.size());
    s += body;
    // Chunks start on even offsets, but the pad byte is not counted in the size: a 3-byte body is
    // stored with size 3 and takes 12 bytes in all.
    if (body.size() & 1)
        s.push_back(0);
    return s;
}
static std::string list(const char *type, const std::string &body)
{
    return chunk("LIST", std::string(type, 4) + body);
}

bool writeAvi(const std::string &path, const AviLayout &sp)
{
    uint32_t absH = (uint32_t)(sp.height < 0 ? -sp.height : sp.height);
    // The default 1920 x 1080 at 24 bits gives 6220800 bytes. Compressed frames, and raw ones
    // above 8 MiB such as 3840 x 2160 at 24 bits, get 4096 bytes.
    uint32_t frameBytes = sp.fourcc == 0 ? (uint32_t)sp.width * absH * (sp.bits / 8) : 4096;
    if (frameBytes > (8u << 20))
        frameBytes = 4096;
    uint32_t streams = (sp.video ? 1 : 0) + (sp.audio ? 1 : 0);

    std::string avih;
    // Microseconds per frame: 25/1 gives 40000 and 30000/1001 gives 33366. The 64-bit constant
    // keeps the product from overflowing, and a zero rate or scale gives 0 instead of a division
    // by zero.
    put32(avih, sp.scale && sp.rate ? (uint32_t)(1000000ull * sp.scale / sp.rate) : 0);
    put32(avih, frameBytes * sp.rate);
    put32(avih, 0);
    put32(avih, 0x10);              // AVIF_HASINDEX
    put32(avih, sp.frames);
    put32(avih, 0);
    put32(avih, streams);
    put32(avih, frameBytes);
    put32(avih, (uint32_t)sp.width);
    put32(avih, absH);
    for (int i = 0; i < 4; i++)
        put32(avih, 0);

    std::string hdrl = chunk("avih", avih);
    if (sp.video) {
        std::string strh("vids", 4);
        put32(strh, sp.fourcc);
        put32(strh, 0);
        put16(strh, 0);
        put16(strh, 0);
        put32(strh, 0);
        put32(strh, sp.scale);
        put32(strh, sp.rate);
        put32(strh, 0);
        put32(strh, sp.frames);
        put32(strh, frameBytes);
        put32(strh, 0xFFFFFFFF);
        put32(strh, 0);
        put16(strh, 0);
        put16(strh, 0);
        put16(strh, (uint16_t)sp.width);
        put16(strh, (uint16_t)absH);
        std::string strf;
        put32(strf, 40);
        put32(strf, (uint32_t)sp.width);
        // The sign is kept only here; the other headers carry the absolute height. A negative
        // value means the rows run top-down.
        put32(strf, (uint32_t)sp.height);
        put16(strf, 1);
        put16(strf, sp.bits);
        put32(strf, sp.fourcc);
        put32(strf, frameBytes);
        put32(strf, 0);
        put32(strf, 0);
        put32(strf, 0);
        put32(strf, 0);
        hdrl += list("strl", chunk("strh", strh) + chunk("strf", strf));
    }
    if (sp.audio) {
        std::string strh("auds", 4);
        put32(strh, 0);
        put32(strh, 0);
        put16(strh, 0);
        put16(strh, 0);
        put32(strh, 0);
        put32(strh, 4);
        // 48000 samples of 4 bytes each make 192000 bytes per second, and rate over the scale of 4
        // gives 48000 again.
        put32(strh, 192000);
        put32(strh, 0);
        put32(strh, 48000);
        put32(strh, 4);
        put32(strh, 0xFFFFFFFF);
        put32(strh, 4);
        for (int i = 0; i < 4; i++)
            put16(strh, 0);
        std::string strf;
        put16(strf, 1);
        put16(strf, 2);
        put32(strf, 48000);
        put32(strf, 192000);
        put16(strf, 4);
        put16(strf, 16);
        put16(strf, 0);
        hdrl += list("strl", chunk("strh", strh) + chunk("strf", strf));
    }
    std::string movi;
    if (sp.writeFrames && sp.video) {
        // Each frame is filled with one byte value, 0 for the first and 37 for the second, so
        // neighbouring frames differ.
        for (uint32_t i = 0; i < sp.frames; i++)
            movi += chunk(sp.fourcc ? "00dc" : "00db", std::string(frameBytes, (char)(i * 37)));
    }
    std::string body = std::string("AVI ", 4) + list("hdrl", hdrl) + list("movi", movi);
    return tsWriteFile(path, chunk("RIFF", body));
}

bool writeDescriptor(const std::string &path, const std::string &body)
{
    return tsWriteFile(path, "FWDESC 1\n" + body);
}
