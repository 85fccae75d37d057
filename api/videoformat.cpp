// Sets a channel up for video of a given size, rate, bit count and FourCC.
#include "api.h"
#include "fourcc.h"
#include "qelutil.h"

namespace {
// The requests of one step go to the channel argument alone, or to every
// internal channel when the argument names an internal channel and the
// step's option bit is set. An external channel's index can be below 64 too:
// the options are about internal channels, so it is told by its handle.
struct Targets {
    uint32_t channel;
    uint32_t options;
    bool internal;
    template <typename F> void each(uint32_t bit, F f) const
    {
        if (internal && (options & bit)) {
            uint32_t n = g_internalChannelCount;
            for (uint32_t i = 0; i < n; i++)
                f((int32_t)i);
        } else {
            f((int32_t)channel);
        }
    }
};
}

static bool progressiveFor(uint32_t width, uint32_t height, uint32_t rate, int32_t curWidth,
                           int32_t curHeight, int32_t channel)
{
    uint32_t flags = (uint32_t)qelValueGet(channel, gsVideoSignalFlags, nullptr, nullptr);
    if (height < 720)
        return false;
    if (height <= 740 || height >= 1125)
        return true;
    if (height == (uint32_t)curHeight && width == (uint32_t)curWidth)
        return (flags & 0xF0000000u) == 0x20000000u;
    switch (rate) {
    case 23: case 24: case 50: case 59: case 60: case 24000: case 50000: case 60000:
        return true;
    default:
        return false;
    }
}

static int32_t channelToVideo(int32_t channel, uint32_t *type, uint32_t *fourcc, uint32_t *bits,
                              uint32_t *width, uint32_t *height, uint32_t *rate, uint32_t *scale,
                              uint32_t options)
{
    uint32_t row = (uint32_t)channel;
    uint64_t handle = 0;
    if (OpenAllChannels(&row, &handle) != 0)
        return -1;
    // every pointer is read below: a missing one is refused before anything is sent
    if (!type || !fourcc || !bits || !width || !height || !rate || !scale)
        return -1;
    int32_t mn = 0, mx = 0;
    int32_t curType = qelValueGet(channel, gsVideoFileType, &mn, &mx);
    int32_t curCodec = qelValueGet(channel, gsVideoCompression, &mn, &mx);
    int32_t curWidth = qelValueGet(channel, gsVideoWidth, &mn, &mx);
    int32_t curHeight = qelValueGet(channel, gsVideoHeight, &mn, &mx);
    int32_t curBits = qelValueGet(channel, gsVideoBits, &mn, &mx);
    qelValueGet(channel, gsFrameRate, &mn, &mx);
    qelValueGet(channel, gsFrameScale, &mn, &mx);

    const uint32_t kUnset = 0xFFFFFFFFu;
    if (*type == kUnset || *fourcc == kUnset || *bits == kUnset || *width == kUnset || *height == kUnset)
        return -1;
    if (curType == -1 || curCodec == -1 || curBits == -1 || curWidth == -1 || curHeight == -1)
        return -1;
    // the caller passing back what an earlier call set: nothing to do
    if (*type == (uint32_t)curType && *fourcc == (uint32_t)curCodec && *bits == (uint32_t)curBits &&
        *width == (uint32_t)curWidth && *height == (uint32_t)curHeight)
        return 0;

    bool progressive = progressiveFor(*width, *height, *rate, curWidth, curHeight, channel);
    int32_t format = vidGetSignalFormat(*rate, *scale, *width, *height, progressive ? 1 : 0);
    if (format == -1)
        return -1;

    Targets to = {(uint32_t)channel, options, handle < 64};
    to.each(1, [&](int32_t c) { qelValueSet(c, gsSignalFormat, format); });
    if (*type == 0)
        *type = (uint32_t)curType;
    *fourcc = FourccCodecLookup(*fourcc, type, bits);
    to.each(2, [&](int32_t c) { qelValueSet(c, gsVideoFileType, (int32_t)*type); });
    to.each(4, [&](int32_t c) {
        qelValueSet(c, gsVideoCompression, (int32_t)*fourcc);
        qelValueSet(c, gsVideoWidth, (int32_t)*width);
        qelValueSet(c, gsVideoHeight, (int32_t)*height);
        qelValueSet(c, gsVideoBits, (int32_t)*bits);
    });
    to.each(options ? 0xFFFFFFFFu : 0, [&](int32_t c) {
        int32_t lo = 0, hi = 0;
        int32_t reset = qelValueGet(c, gsEditReset, &lo, &hi);
        if (reset != 0 && reset != -1)
            qelValueSet(c, gsEditReset, 0);
    });
    return 1;
}

extern "C" int32_t qelChannel2Video(int32_t channel, uint32_t *type, uint32_t *fourcc, uint32_t *bits,
                                    uint32_t *width, uint32_t *height, uint32_t *rate, uint32_t *scale,
                                    uint32_t options)
{
    // an exception ends the operation as a failure; what was sent stays sent
    try {
        return channelToVideo(channel, type, fourcc, bits, width, height, rate, scale, options);
    } catch (...) {
        return -1;
    }
}
