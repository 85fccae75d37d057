// The native methods after the dual interface (see orvexx.h).
#include "methods.h"

HRESULT STDMETHODCALLTYPE COrvexX::OrvexRecord(struct Orvex *record, LONG *result)
{
    // The caller's own record goes to the export without a copy or a check; Orvex builds such a
    // record from separate values instead.
    qelComPut(result, qelOrvex(m_lCurChannel, record));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetCurrentPresets(LONG *video, LONG *audio, LONG *info,
                                                     LONG *result)
{
    // The three presets are written by the export straight into the caller's variables; only the
    // return value passes through qelComPut and its null test.
    qelComPut(result, qelGetCurrentPresets(m_lCurChannel, qelPtr(video), qelPtr(audio),
                                           qelPtr(info)));
    return S_OK;
}

QEL_CHANNEL_GET(BlankAllClipIds, qelBlankAllClipIds)
QEL_CHANNEL_GET(GetLastChangeXferMs, qelGetLastChangeXferMs)

HRESULT STDMETHODCALLTYPE COrvexX::RecordStopFileName(BSTR clipName, BSTR fileName, LONG duration,
                                                      LONG *result)
{
    // Eight characters of clip name and the zero, the least size qelComClipName accepts.
    char clip[9];
    // The file name is cut to 259 characters.
    char file[260];
    qelComClipName(clipName, clip, sizeof(clip));
    qelComText(fileName, file, sizeof(file));
    qelComPut(result, qelRecordStopFileName(m_lCurChannel, clip, file, duration));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetMaxInternalChannels(LONG *result)
{
    // Asks about the library as a whole, so the current channel plays no part.
    qelComPut(result, qelGetMaxInternalChannels());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetMaxNetworkChannels(LONG *result)
{
    qelComPut(result, qelGetMaxNetworkChannels());
    return S_OK;
}

// The first argument is unnamed because it is not read; the current channel decides whose setting
// is answered.
HRESULT STDMETHODCALLTYPE COrvexX::GetSuperImpose(LONG, LONG *result)
{
    qelComPut(result, qelGetSuperImpose(m_lCurChannel));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::SetSuperImpose(LONG, LONG value)
{
    // There is no result pointer, so the caller learns nothing about the outcome from S_OK.
    qelSetSuperImpose(m_lCurChannel, value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetErrorLogMs(LONG *result)
{
    qelComPut(result, qelGetErrorLogMs());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::SetErrorLog(LONG value)
{
    qelSetErrorLog(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetNumberOfErrors(LONG *count)
{
    // The export gets the caller's pointer first and its return value is stored there afterwards,
    // so the return value is what a non-null count holds in the end.
    LONG r = qelGetNumberOfErrors(qelPtr(count));
    qelComPut(count, r);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetErrorLength(LONG *first, LONG *result)
{
    // Same order as in GetNumberOfErrors: result is lent to the export, then overwritten with the
    // return value. first keeps whatever the export left in it.
    LONG r = qelGetErrorLength(qelPtr(first), qelPtr(result));
    qelComPut(result, r);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetError(LONG *index, LONG *value, char *text, WORD *part1,
                                            WORD *part2, WORD *part3, WORD *part4, WORD *part5,
                                            WORD *part6, WORD *part7)
{
    // Pointers go on unchecked, and no return value is handed to the caller; what there is to
    // learn comes back through the ten pointers.
    qelGetError(qelPtr(index), qelPtr(value), text, part1, part2, part3, part4, part5, part6,
                part7);
    return S_OK;
}
