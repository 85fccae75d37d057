// Status methods: the cached state of the current channel and its texts.
// Text results start from zero-filled buffers, so an export that writes
// nothing gives "".
#include "methods.h"

QEL_CHANNEL_GET(UpdateStatus, qelUpdateStatus)
QEL_CHANNEL_GET(GetState, qelGetState)
QEL_CHANNEL_GET(GetFlags, qelGetFlags)
QEL_CHANNEL_GET(GetSpeed, qelGetSpeed)
QEL_CHANNEL_GET(GetPosition, qelGetPosition)
QEL_CHANNEL_GET(GetLastMs, qelGetLastMs)
QEL_CHANNEL_GET(GetStart, qelGetStart)
QEL_CHANNEL_GET(GetEnd, qelGetEnd)

HRESULT STDMETHODCALLTYPE COrvexX::GetClipName(BSTR *bstrClipName)
{
    char clip[9] = {0};
    qelGetClipName(m_lCurChannel, clip);
    clip[8] = 0;
    qelComPutBstr(bstrClipName, qelComBstr(clip));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetFileName(BSTR *bstrFileName)
{
    char file[260] = {0};
    qelGetFileName(m_lCurChannel, file);
    file[259] = 0;
    qelComPutBstr(bstrFileName, qelComBstr(file));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetCurTC(BSTR *bstrTC)
{
    char tc[32] = {0};
    qelGetCurTC(m_lCurChannel, tc);
    tc[31] = 0;
    qelComPutBstr(bstrTC, qelComBstr(tc));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetCurState(BSTR *bstrState)
{
    char state[32] = {0};
    qelGetCurState(m_lCurChannel, state);
    state[31] = 0;
    qelComPutBstr(bstrState, qelComBstr(state));
    return S_OK;
}
