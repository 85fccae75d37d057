// IQuickActivate: the container hands over its site and sinks in one call.
#include "qelcom.h"

// Forwards site, sink and extent requests to the m_oleObject and m_view members of obj;
// QuickActivate applies the container's input before it fills in the reply.
QEL_DELEGATING_UNKNOWN_IMPL(OrvexQuickActivate)

HRESULT STDMETHODCALLTYPE OrvexQuickActivate::QuickActivate(QACONTAINER *container, QACONTROL *control)
{
    if (!container || !control)
        return E_POINTER;
    if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    // A failure here is returned at the end, but the sink is still set and the reply still filled.
    if (container->pClientSite)
        hr = obj->m_oleObject.SetClientSite(container->pClientSite);
    if (container->pAdviseSink)
        obj->m_view.SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    // Saved first, because the zeroing below wipes cbSize along with the rest.
    ULONG size = control->cbSize;
    ZeroMemory(control, size);
    control->cbSize = size;
    control->dwMiscStatus = ORVEXX_MISC_STATUS;
    obj->m_view.GetViewStatus(&control->dwViewStatus);
    control->dwEventCookie = 0;       // no connection points
    control->dwPropNotifyCookie = 0;
    control->dwPointerActivationPolicy = 0;
    return hr;
}

HRESULT STDMETHODCALLTYPE OrvexQuickActivate::SetContentExtent(LPSIZEL size)
{
    return obj->m_oleObject.SetExtent(DVASPECT_CONTENT, size);
}

HRESULT STDMETHODCALLTYPE OrvexQuickActivate::GetContentExtent(LPSIZEL size)
{
    return obj->m_oleObject.GetExtent(DVASPECT_CONTENT, size);
}
