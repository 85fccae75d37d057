// Conversions the control computes itself: speeds, and timecodes through
// the family's timecode library (by ordinal).
#include "methods.h"
#include "core.h"
#include "horolog.h"
#include <math.h>
#include <stdint.h>

// The library entry is looked up by ordinal on each call. Without it the answer is -1 and the call
// still gives S_OK, so callers must test the value, not the HRESULT.
HRESULT STDMETHODCALLTYPE COrvexX::TCMaxFrame(LONG lFlags, LONG *pMaxFrame)
{
    HorologMaxFrameFn maxFrame = (HorologMaxFrameFn)(void *)qelHorologEntry(HOROLOG_ORD_MAXFRAME);
    qelComPut(pMaxFrame, maxFrame ? maxFrame(lFlags) : -1);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::TCToFrame(BSTR szTC, LONG lFlags, LONG *lFrames)
{
    // Room for 14 characters and the zero; longer input is cut by qelComText. "01:00:00:00" takes
    // 11 characters and fits.
    char tc[15];
    qelComText(szTC, tc, sizeof(tc));
    HorologTextToFramesFn toFrame = (HorologTextToFramesFn)(void *)qelHorologEntry(HOROLOG_ORD_TEXTTOFRAMES);
    // This -1 is the answer when the library entry is missing.
    int32_t frames = -1;
    if (toFrame)
        frames = toFrame(tc, lFlags, &frames);
    qelComPut(lFrames, frames);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::TCToString(LONG lTC, LONG lFlags, BSTR *bstrTC)
{
    // Zero-filled, so a missing entry leaves "" as the result.
    char tc[15] = {0};
    HorologFramesToTextFn toString = (HorologFramesToTextFn)(void *)qelHorologEntry(HOROLOG_ORD_FRAMESTOTEXT);
    if (toString)
        toString(lTC, lFlags, tc);
    tc[14] = 0;
    qelComPutBstr(bstrTC, qelComBstr(tc));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::QELSpeedToPercentage(LONG lQELSpeed, DOUBLE *ddPercentage)
{
    // 65520 is 100 percent, so 32760 gives 50.0. The cast comes before the multiplication, which
    // keeps large speeds from overflowing 32 bits.
    if (ddPercentage)
        *ddPercentage = (double)lQELSpeed * 100.0 / 65520.0;
    return S_OK;
}

// Truncated toward zero twice (the product, then the division by 100),
// in 64 bits and saturated to the 32-bit range.
HRESULT STDMETHODCALLTYPE COrvexX::PercentageToQELSpeed(DOUBLE ddPercentage, LONG *lQELSpeed)
{
    // Example: 33.337 gives 2184240.24, cut to 2184240, and the division by 100 then gives 21842.
    double product = ddPercentage * 65520.0;
    int64_t whole;
    // NaN must be caught first: it fails both range comparisons below and would reach the integer
    // cast, where the result is undefined.
    if (isnan(product))
        whole = 0;
    else if (product >= 9223372036854775807.0)
        whole = INT64_MAX;
    else if (product <= -9223372036854775808.0)
        whole = INT64_MIN;
    else
        whole = (int64_t)product;
    int64_t speed = whole / 100;
    // A product held at INT64_MAX is still far above 32 bits after the division, so it ends here
    // as INT32_MAX.
    if (speed > INT32_MAX)
        speed = INT32_MAX;
    if (speed < INT32_MIN)
        speed = INT32_MIN;
    qelComPut(lQELSpeed, (LONG)speed);
    return S_OK;
}
