// IProvideClassInfo2: the coclass out of the type library. The control
// fires no events, so its default source interface is GUID_NULL.
#include "qelcom.h"

QEL_DELEGATING_UNKNOWN_IMPL(OrvexClassInfo)

HRESULT STDMETHODCALLTYPE OrvexClassInfo::GetClassInfo(ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = qelComTypeInfo(CLSID_OrvexX);
    return *info ? S_OK : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE OrvexClassInfo::GetGUID(DWORD kind, GUID *guid)
{
    if (!guid)
        return E_POINTER;
    *guid = GUID_NULL;
    return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? S_OK : E_INVALIDARG;
}
