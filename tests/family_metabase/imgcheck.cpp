// Image files decoded with the imaging component (see imgcheck.h).
#include "imgcheck.h"
#include <wincodec.h>

// Decodes the first frame of an image file into tightly packed 24-bit BGR rows, and offers a
// grey-level conversion and a JPEG check for comparing pictures. Each decoding step runs only
// while hr is a success, so the first failure skips the rest, leaves ok false and still reaches
// the releases, where null pointers are passed over.
Decoded imgDecode(const std::string &path)
{
    Decoded d;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory *f = nullptr;
    IWICBitmapDecoder *dec = nullptr;
    IWICBitmapFrameDecode *frame = nullptr;
    IWICFormatConverter *conv = nullptr;
    wchar_t wpath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wpath, MAX_PATH);
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  (void **)&f);
    if (SUCCEEDED(hr))
        hr = f->CreateDecoderFromFilename(wpath, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &dec);
    if (SUCCEEDED(hr))
        hr = dec->GetContainerFormat(&d.container);
    if (SUCCEEDED(hr))
        hr = dec->GetFrame(0, &frame);
    if (SUCCEEDED(hr))
        hr = frame->GetSize(&d.width, &d.height);
    if (SUCCEEDED(hr))
        hr = f->CreateFormatConverter(&conv);
    if (SUCCEEDED(hr))
        hr = conv->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                              WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) {
        d.bgr.resize((size_t)d.width * d.height * 3);
        hr = conv->CopyPixels(nullptr, d.width * 3, (UINT)d.bgr.size(), d.bgr.data());
    }
    d.ok = SUCCEEDED(hr);
    if (conv) conv->Release();
    if (frame) frame->Release();
    if (dec) dec->Release();
    if (f) f->Release();
    return d;
}

int imgGreyOf(int luma)
{
    // Stretches luma 16 to 235 over 0 to 255, with 128 added for rounding: 16 gives 0, 126 gives
    // 128 and 235 gives 255. Values outside that range are clamped.
    int v = (298 * (luma - 16) + 128) >> 8;
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

bool imgLooksJpeg(const std::string &b)
{
    // The size is tested before any byte is read, and the casts matter because a signed char
    // holding 0xFF would compare as -1.
    return b.size() > 4 && (uint8_t)b[0] == 0xFF && (uint8_t)b[1] == 0xD8 && (uint8_t)b[b.size() - 2] == 0xFF &&
           (uint8_t)b[b.size() - 1] == 0xD9;
}
