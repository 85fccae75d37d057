// Version and type texts: the exports answer allocated strings that go
// back through qelFreeString.
#include "methods.h"

// Versions are cut to 16 characters; no text leaves the argument alone.
static void versionText(char *text, BSTR *out)
{
    if (!text)
        return;
    char cut[17] = {0};
    strncpy(cut, text, 16);
    qelComPutBstr(out, qelComBstr(cut));
    qelFreeString(text);
}

HRESULT STDMETHODCALLTYPE COrvexX::GetQELVersion(BSTR *bstrVersion)
{
    versionText(qelGetQELVersion(), bstrVersion);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetQNVersion(BSTR *bstrVersion)
{
    versionText(qelGetQNVersion(), bstrVersion);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetQELType(BSTR *bstrVersion)
{
    char *text = qelGetQELType(m_lCurChannel);
    if (!text)
        return S_OK;
    qelComPutBstr(bstrVersion, qelComBstr(text));
    qelFreeString(text);
    return S_OK;
}
