// Signal formats by picture size, frame rate and scan.
#include "qelutil.h"

// Finds a format code by matching a picture's height, width, scan and frame rate against a fixed
// table. vidGetSignalFormat has nearestMilliFps snap the rate to a standard value in thousandths
// of a frame per second, then returns the code of the first row that fits. Rows compare the rate
// exactly, so a row's milliFps must be one of the values in kRates or it can never match. A
// picture that fits no row gives -1.
struct SignalRow {
    uint32_t heightMin, heightMax;      // stored heights that belong to the raster
    uint32_t widthMin, widthMax;
    uint32_t milliFps;                  // frames per second times 1000
    uint32_t progressive;
    int32_t code;
};

// Interlaced rows hold the frame rate, half the field rate in the code's name: vsf1080i50 is
// listed with 25000.
static const SignalRow kRows[] = {
    {480, 512, 704, 720, 29970, 0, vsf525i5994},
    {576, 608, 704, 720, 25000, 0, vsf625i50},
    {720, 740, 1280, 1280, 50000, 1, vsf720p50},
    {720, 740, 1280, 1280, 59940, 1, vsf720p5994},
    {720, 740, 1280, 1280, 60000, 1, vsf720p60},
    {1035, 1088, 1280, 2048, 25000, 0, vsf1080i50},
    {1035, 1088, 1280, 2048, 29970, 0, vsf1080i5994},
    {1035, 1088, 1280, 2048, 30000, 0, vsf1080i60},
    {1035, 1088, 1280, 2048, 23976, 1, vsf1080p2398},
    {1035, 1088, 1280, 2048, 24000, 1, vsf1080p24},
    {1035, 1088, 1280, 2048, 25000, 1, vsf1080p25},
    {1035, 1088, 1280, 2048, 29970, 1, vsf1080p2997},
    {1035, 1088, 1280, 2048, 30000, 1, vsf1080p30},
    {1035, 1088, 1280, 2048, 50000, 1, vsf1080p50},
    {1035, 1088, 1280, 2048, 59940, 1, vsf1080p5994},
    {1035, 1088, 1280, 2048, 60000, 1, vsf1080p60},
    {2160, 2160, 3840, 4096, 23976, 1, vsf2160p2398},
    {2160, 2160, 3840, 4096, 24000, 1, vsf2160p24},
    {2160, 2160, 3840, 4096, 25000, 1, vsf2160p25},
    {2160, 2160, 3840, 4096, 29970, 1, vsf2160p2997},
    {2160, 2160, 3840, 4096, 30000, 1, vsf2160p30},
    {2160, 2160, 3840, 4096, 50000, 1, vsf2160p50},
    {2160, 2160, 3840, 4096, 59940, 1, vsf2160p5994},
    {2160, 2160, 3840, 4096, 60000, 1, vsf2160p60},
};

// The standard rates lie at least 0.1 % apart (59.94 and 60); a rate is
// taken as the nearest one within 2 %, so that 59/1 counts as 59.94.
static uint32_t nearestMilliFps(uint32_t rate, uint32_t scale)
{
    static const uint32_t kRates[] = {23976, 24000, 25000, 29970, 30000, 50000, 59940, 60000};
    // The product needs 64 bits: 10000000/333667 passes through 10000000000 and gives 29970.
    uint64_t mfps = (uint64_t)rate * 1000u / scale;
    uint32_t best = 0;
    uint64_t bestDiff = ~0ull;
    for (uint32_t r : kRates) {
        uint64_t d = mfps > r ? mfps - r : r - mfps;
        if (d < bestDiff) {
            bestDiff = d;
            best = r;
        }
    }
    // The 2 % test in whole numbers: 59000 is 940 from 59940, and 940 * 50 = 47000 passes. 15000
    // is 8976 from 23976, and 448800 fails, which gives 0.
    return bestDiff * 50 <= best ? best : 0;
}

extern "C" int32_t vidGetSignalFormat(uint32_t rate, uint32_t scale, uint32_t width, uint32_t height,
                                      uint32_t progressive)
{
    // A zero scale would divide by zero in nearestMilliFps.
    if (!rate || !scale)
        return -1;
    // A top-down picture reports a negative height.
    if ((int32_t)height < 0)
        height = (uint32_t)(-(int32_t)height);
    uint32_t mfps = nearestMilliFps(rate, scale);
    if (!mfps)
        return -1;
    // The table holds only 0 and 1, so other non-zero values are brought to 1 before comparing.
    uint32_t p = progressive ? 1 : 0;
    for (const SignalRow &row : kRows) {
        if (height >= row.heightMin && height <= row.heightMax && width >= row.widthMin &&
            width <= row.widthMax && mfps == row.milliFps && p == row.progressive)
            return row.code;
    }
    return -1;
}
