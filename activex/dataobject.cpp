// IDataObject: the control renders no data formats of its own; it keeps
// data advise connections so that containers can register them.
#include "qelcom.h"

QEL_DELEGATING_UNKNOWN_IMPL(OrvexDataObject)

HRESULT STDMETHODCALLTYPE OrvexDataObject::GetData(FORMATETC *format, STGMEDIUM *medium)
{
    if (!format || !medium)
        return E_POINTER;
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::GetDataHere(FORMATETC *, STGMEDIUM *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::QueryGetData(FORMATETC *format)
{
    return format ? DV_E_FORMATETC : E_POINTER;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out)
{
    if (out)
        out->ptd = NULL;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::SetData(FORMATETC *, STGMEDIUM *, BOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC **formats)
{
    if (formats)
        *formats = NULL;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::DAdvise(FORMATETC *format, DWORD flags, IAdviseSink *sink,
                                                   DWORD *cookie)
{
    if (!obj->m_dataAdvise) {
        HRESULT hr = CreateDataAdviseHolder(&obj->m_dataAdvise);
        if (FAILED(hr))
            return hr;
    }
    return obj->m_dataAdvise->Advise(this, format, flags, sink, cookie);
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::DUnadvise(DWORD cookie)
{
    if (!obj->m_dataAdvise)
        return OLE_E_NOCONNECTION;
    return obj->m_dataAdvise->Unadvise(cookie);
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::EnumDAdvise(IEnumSTATDATA **advise)
{
    if (!advise)
        return E_POINTER;
    *advise = NULL;
    if (!obj->m_dataAdvise)
        return OLE_E_ADVISENOTSUPPORTED;
    return obj->m_dataAdvise->EnumAdvise(advise);
}
