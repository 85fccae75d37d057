// Picture icons: one frame of a record file, scaled, as a JPEG made with
// the Windows imaging component. The record file is a header ("FWDESC 1"
// descriptor) whose frames lie, as raw 4:2:2 video, in the data file beside
// it (the header's name with ".yuv").
#include "fileward.h"
#include "scoped.h"
#include <windows.h>
#include <wincodec.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Turns one recorded frame into a small JPEG. mfCreatePiconMF takes size and pixel code from the
// text header, picks a frame, reads just that frame from the data file by its fixed size, converts
// and scales it in toBgr, turns bottom-up pictures over, and has writeJpeg encode to a temporary
// name that is then renamed. The steps pass plain buffers and share no state, and a failure comes
// back as an MF_PICON code.
struct RecordHeader {
    int width = 0;
    int height = 0;
    uint32_t fourcc = 0;
};

// Four characters are packed with the first one lowest unless they begin with a digit; anything
// else goes to strtoul, which gives 0 for text that is no number.
uint32_t fourccOf(const char *t)
{
    if (strlen(t) == 4 && !(t[0] >= '0' && t[0] <= '9'))
        return (uint32_t)(uint8_t)t[0] | (uint32_t)(uint8_t)t[1] << 8 | (uint32_t)(uint8_t)t[2] << 16 |
               (uint32_t)(uint8_t)t[3] << 24;
    return (uint32_t)strtoul(t, nullptr, 0);
}

// The first line must be exactly the head. Later lines need a key and a value divided by blanks,
// others are skipped, and a repeated key takes its last value. Height may be negative but not 0.
bool readHeader(const char *path, RecordHeader *h)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    char line[512];
    bool first = true, ok = false;
    while (fgets(line, sizeof(line), f)) {
        line[strcspn(line, "\r\n")] = 0;
        if (first) {
            first = false;
            ok = strcmp(line, "FWDESC 1") == 0;
            if (!ok)
                break;
            continue;
        }
        char key[64], value[400];
        if (sscanf(line, "%63s %399[^\n]", key, value) != 2)
            continue;
        if (!strcmp(key, "width"))
            h->width = (int)strtol(value, nullptr, 0);
        else if (!strcmp(key, "height"))
            h->height = (int)strtol(value, nullptr, 0);
        else if (!strcmp(key, "fourcc"))
            h->fourcc = fourccOf(value);
    }
    fclose(f);
    // frames larger than any video format are a broken header
    return ok && h->width > 0 && h->width <= 8192 && h->height != 0 && h->height >= -8192 && h->height <= 8192;
}

// Only a dot after the last slash starts an extension: a.b\clip gives a.b\clip.yuv, clip.txt gives
// clip.yuv.
std::string dataPath(const char *header)
{
    std::string p(header);
    size_t slash = p.find_last_of("\\/");
    size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.resize(dot);
    return p + ".yuv";
}

uint8_t clamp8(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One 4:2:2 frame (UYVY or YUY2) to 24-bit BGR rows, scaled to outW x outH.
void toBgr(const uint8_t *src, int w, int h, bool yuy2, std::vector<uint8_t> &out, int outW, int outH)
{
    out.resize((size_t)outW * outH * 3);
    for (int y = 0; y < outH; y++) {
        // Nearest source row, rounded down: from 1080 rows to 180, output row 1 takes row 6.
        int sy = (int)((int64_t)y * h / outH);
        const uint8_t *row = src + (size_t)sy * w * 2;
        for (int x = 0; x < outW; x++) {
            int sx = (int)((int64_t)x * w / outW);
            // Two neighbouring pixels share U and V in four bytes, so go to the even pixel of the
            // pair: sx 5 starts at byte 8 and uses the second Y there.
            const uint8_t *pair = row + (sx & ~1) * 2;
            int Y, U, V;
            if (yuy2) {
                Y = pair[(sx & 1) ? 2 : 0];
                U = pair[1];
                V = pair[3];
            } else {
                Y = pair[(sx & 1) ? 3 : 1];
                U = pair[0];
                V = pair[2];
            }
            // Video-range BT.601 in fixed point scaled by 256, with 128 added to round; white at Y
            // 235, U and V 128, gives 65390 >> 8 = 255. clamp8 catches sums outside 0 to 255.
            int c = Y - 16, d = U - 128, e = V - 128;
            uint8_t *px = &out[((size_t)y * outW + x) * 3];
            px[2] = clamp8((298 * c + 409 * e + 128) >> 8);
            px[1] = clamp8((298 * c - 100 * d - 208 * e + 128) >> 8);
            px[0] = clamp8((298 * c + 516 * d + 128) >> 8);
        }
    }
}

template <class T> void release(T *&p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Each step runs only while hr is a success, so the first failure falls through to the releases.
bool writeJpeg(const wchar_t *path, const std::vector<uint8_t> &bgr, int w, int h, int quality)
{
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory *factory = nullptr;
    IWICStream *stream = nullptr;
    IWICBitmapEncoder *encoder = nullptr;
    IWICBitmapFrameEncode *frame = nullptr;
    IPropertyBag2 *props = nullptr;
    bool ok = false;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, (void **)&factory);
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(path, GENERIC_WRITE);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &props);
    // Encoder options must be written before frame->Initialize takes them. Quality is held to
    // 1..100 and passed as a fraction, 75 as 0.75.
    if (SUCCEEDED(hr) && props) {
        PROPBAG2 option = {};
        option.pstrName = (LPOLESTR)L"ImageQuality";
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R4;
        v.fltVal = (quality < 1 ? 1 : quality > 100 ? 100 : quality) / 100.0f;
        props->Write(1, &option, &v); // a codec without the option still encodes
    }
    if (SUCCEEDED(hr))
        hr = frame->Initialize(props);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(w, h);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    // SetPixelFormat may answer with another format that the encoder supports; the BGR bytes would
    // then be misread, so fail.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(h, w * 3, (UINT)bgr.size(), (BYTE *)bgr.data());
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    ok = SUCCEEDED(hr);
    // Released before CoUninitialize, and before the caller renames or deletes the file the stream
    // had open.
    release(props);
    release(frame);
    release(encoder);
    release(stream);
    release(factory);
    // Balances just a successful CoInitializeEx; it fails when the thread already uses another
    // apartment model, and that setup must stay.
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}

} // namespace

extern "C" int32_t mfCreatePiconMF(MFHANDLE *, const char *recordFile, const char *piconFile,
                                   int32_t first, int32_t last, int32_t width, int32_t quality,
                                   uint32_t)
{
    if (!recordFile || !recordFile[0] || !piconFile || !piconFile[0] || first < 0)
        return MF_PICON_BADARG;
    RecordHeader h;
    if (!readHeader(recordFile, &h))
        return MF_PICON_BADFILE;
    bool yuy2 = h.fourcc == fourccOf("YUY2") || h.fourcc == fourccOf("YUYV");
    // A header without a fourcc line leaves 0, which is read as UYVY.
    if (!yuy2 && h.fourcc != fourccOf("UYVY") && h.fourcc != fourccOf("2vuy") && h.fourcc != 0)
        return MF_PICON_BADFILE;
    int w = h.width, hh = h.height < 0 ? -h.height : h.height;
    // The middle of the span when it has one.
    int32_t frameNo = last > first ? first + (last - first) / 2 : first;
    size_t frameBytes = (size_t)w * hh * 2;
    std::string data = dataPath(recordFile);
    UniqueFile f(CreateFileA(data.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!f)
        return MF_PICON_BADFILE;
    std::vector<uint8_t> frame(frameBytes);
    LARGE_INTEGER at;
    // Frames lie back to back: frame 15 at 1920x1080 starts at 15 * 4147200 = 62208000. The 64-bit
    // product allows files beyond 4 GB.
    at.QuadPart = (LONGLONG)frameNo * (LONGLONG)frameBytes;
    DWORD got = 0;
    // Seeking past the end succeeds, so the byte count is what shows a missing or half-written
    // frame.
    bool read = SetFilePointerEx(f.get(), at, NULL, FILE_BEGIN) &&
                ReadFile(f.get(), frame.data(), (DWORD)frameBytes, &got, NULL) && got == frameBytes;
    f.reset(); // not held while the picture is made
    if (!read)
        return MF_PICON_NOFRAME; // not recorded (yet)

    // A width outside 1..8192 keeps the source width; height follows the ratio, so 1920x1080 at
    // 320 gives 180.
    int outW = width > 0 && width <= 8192 ? width : w;
    int outH = (int)((int64_t)hh * outW / w);
    if (outH < 1)
        outH = 1;
    std::vector<uint8_t> bgr;
    toBgr(frame.data(), w, hh, yuy2, bgr, outW, outH);
    if (h.height > 0) {
        // bottom-up like a DIB: the first row in the file is the lowest
        std::vector<uint8_t> flipped(bgr.size());
        for (int y = 0; y < outH; y++)
            memcpy(&flipped[(size_t)y * outW * 3], &bgr[(size_t)(outH - 1 - y) * outW * 3], (size_t)outW * 3);
        bgr.swap(flipped);
    }

    // Written beside the target and renamed, so nobody sees half a picon.
    wchar_t target[MAX_PATH], temp[MAX_PATH + 8];
    if (MultiByteToWideChar(CP_ACP, 0, piconFile, -1, target, MAX_PATH) <= 0)
        return MF_PICON_BADARG;
    _snwprintf(temp, MAX_PATH + 8, L"%ls.part", target);
    temp[MAX_PATH + 7] = 0;
    if (!writeJpeg(temp, bgr, outW, outH, quality)) {
        DeleteFileW(temp);
        return MF_PICON_ENCODE;
    }
    if (!MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp);
        return MF_PICON_ENCODE;
    }
    return 0;
}
