// Values and settings of the current channel.
#include "methods.h"

// Tells about one value type of the current channel. The macro passes its single argument on as
// the type and stores the export's answer.
QEL_CHANNEL_SET(ValueSupported, qelValueSupported)

HRESULT STDMETHODCALLTYPE COrvexX::ValueGet(LONG lValueType, LONG *lMin, LONG *lMax, LONG *lSetting)
{
    // The setting is the return value and goes to lSetting, while the limits are written by the
    // export through the caller's pointers. There is no separate status, so a failure can show
    // only in these numbers.
    qelComPut(lSetting, qelValueGet(m_lCurChannel, lValueType, qelPtr(lMin), qelPtr(lMax)));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::ValueSet(LONG lValueType, LONG lSetting, LONG *pRetVal)
{
    // Unlike ValueGet, the last pointer receives the export's answer to the request, not a
    // setting.
    qelComPut(pRetVal, qelValueSet(m_lCurChannel, lValueType, lSetting));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::ValueSet2(LONG lValueType, LONG lSetting, LONG lStart, LONG lEnd,
                                             LONG lVidChan, LONG lAudChan, LONG lInfChan,
                                             LONG *pRetVal)
{
    // The longer form of ValueSet adds a range and the three channel selections. The selections
    // follow the range in the order video, audio, info, which the compiler cannot check.
    qelComPut(pRetVal, qelValueSet2(m_lCurChannel, lValueType, lSetting, lStart, lEnd, lVidChan,
                                    lAudChan, lInfChan));
    return S_OK;
}

// Getter and setter pairs: the getter answers the setting itself, the setter answers the export's
// result. After a set, call the getter to learn the value now in force.
QEL_CHANNEL_GET(GetClipMode, qelGetClipMode)
QEL_CHANNEL_SET(SetClipMode, qelSetClipMode)
QEL_CHANNEL_GET(GetTCType, qelGetTCType)
QEL_CHANNEL_SET(SetTCType, qelSetTCType)
QEL_CHANNEL_GET(GetTCSource, qelGetTCSource)
QEL_CHANNEL_SET(SetTCSource, qelSetTCSource)
QEL_CHANNEL_GET(GetAutoMode, qelGetAutoMode)
QEL_CHANNEL_SET(SetAutoMode, qelSetAutoMode)

HRESULT STDMETHODCALLTYPE COrvexX::GetAvailablePresets(LONG *lVidEdit, LONG *lAudEdit,
                                                       LONG *lInfEdit, LONG *pRetVal)
{
    // The three sets come back through pointers handed to the export, and the return value goes to
    // pRetVal. Null preset pointers are passed on as null.
    qelComPut(pRetVal, qelGetAvailablePresets(m_lCurChannel, qelPtr(lVidEdit), qelPtr(lAudEdit),
                                              qelPtr(lInfEdit)));
    return S_OK;
}

// Each name stands twice, once for the method and once for the export. A wrong pairing, such as an
// input method with an output export of the same shape, would compile and act on the wrong
// setting.
QEL_CHANNEL_GET(GetAudioInput, qelGetAudioInput)
QEL_CHANNEL_SET(SetAudioInput, qelSetAudioInput)
QEL_CHANNEL_GET(GetAudioInputLevel, qelGetAudioInputLevel)
QEL_CHANNEL_SET(SetAudioInputLevel, qelSetAudioInputLevel)
QEL_CHANNEL_GET(GetAudioOutput, qelGetAudioOutput)
QEL_CHANNEL_SET(SetAudioOutput, qelSetAudioOutput)
QEL_CHANNEL_GET(GetAudioOutputLevel, qelGetAudioOutputLevel)
QEL_CHANNEL_SET(SetAudioOutputLevel, qelSetAudioOutputLevel)

// The export answers the RMS level and writes the peak.
HRESULT STDMETHODCALLTYPE COrvexX::GetAudioPeakRMS(LONG lAudEdit, LONG *lRMS, LONG *lPeak,
                                                   LONG *pRetVal)
{
    // The return value is a level here, not a status, so it goes to lRMS and not to pRetVal.
    qelComPut(lRMS, qelGetAudioPeakRMS(m_lCurChannel, lAudEdit, qelPtr(lPeak)));
    // A constant: it says nothing about whether the export succeeded.
    qelComPut(pRetVal, 0);
    return S_OK;
}

// Input and TBC adjustments are separate settings with separate exports. Values pass without a
// range check; ValueGet is the method here that reports limits for a value type. The totals and
// free amounts further down have getters only, as do the clock and the capabilities.
QEL_CHANNEL_GET(GetVideoInput, qelGetVideoInput)
QEL_CHANNEL_SET(SetVideoInput, qelSetVideoInput)
QEL_CHANNEL_GET(GetVideoOutput, qelGetVideoOutput)
QEL_CHANNEL_SET(SetVideoOutput, qelSetVideoOutput)
QEL_CHANNEL_GET(GetVideoInputSetup, qelGetVideoInputSetup)
QEL_CHANNEL_SET(SetVideoInputSetup, qelSetVideoInputSetup)
QEL_CHANNEL_GET(GetVideoInputVideo, qelGetVideoInputVideo)
QEL_CHANNEL_SET(SetVideoInputVideo, qelSetVideoInputVideo)
QEL_CHANNEL_GET(GetVideoInputHue, qelGetVideoInputHue)
QEL_CHANNEL_SET(SetVideoInputHue, qelSetVideoInputHue)
QEL_CHANNEL_GET(GetVideoInputChroma, qelGetVideoInputChroma)
QEL_CHANNEL_SET(SetVideoInputChroma, qelSetVideoInputChroma)
QEL_CHANNEL_GET(GetVideoTBCSetup, qelGetVideoTBCSetup)
QEL_CHANNEL_SET(SetVideoTBCSetup, qelSetVideoTBCSetup)
QEL_CHANNEL_GET(GetVideoTBCVideo, qelGetVideoTBCVideo)
QEL_CHANNEL_SET(SetVideoTBCVideo, qelSetVideoTBCVideo)
QEL_CHANNEL_GET(GetVideoTBCHue, qelGetVideoTBCHue)
QEL_CHANNEL_SET(SetVideoTBCHue, qelSetVideoTBCHue)
QEL_CHANNEL_GET(GetVideoTBCChroma, qelGetVideoTBCChroma)
QEL_CHANNEL_SET(SetVideoTBCChroma, qelSetVideoTBCChroma)
QEL_CHANNEL_GET(GetVideoGenlock, qelGetVideoGenlock)
QEL_CHANNEL_SET(SetVideoGenlock, qelSetVideoGenlock)
QEL_CHANNEL_GET(GetCompressionRate, qelGetCompressionRate)
QEL_CHANNEL_SET(SetCompressionRate, qelSetCompressionRate)
QEL_CHANNEL_GET(GetTotalTime, qelGetTotalTime)
QEL_CHANNEL_GET(GetFreeTime, qelGetFreeTime)
QEL_CHANNEL_GET(GetTotalStorage, qelGetTotalStorage)
QEL_CHANNEL_GET(GetFreeStorage, qelGetFreeStorage)
QEL_CHANNEL_GET(GetCurMs, qelGetCurMs)
QEL_CHANNEL_GET(GetChannelCapabilities, qelGetChannelCapabilities)
