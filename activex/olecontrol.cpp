// IOleControl (no mnemonics, no ambient properties used) and
// ISpecifyPropertyPages (the control has no property page).
#include "qelcom.h"

// Gives the container neutral answers about accelerators, ambient properties and property pages;
// the one piece of control state it changes is the event freeze count.
QEL_DELEGATING_UNKNOWN_IMPL(OrvexOleControl)

HRESULT STDMETHODCALLTYPE OrvexOleControl::GetControlInfo(CONTROLINFO *info)
{
    if (!info)
        return E_POINTER;
    info->hAccel = NULL;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleControl::OnMnemonic(MSG *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexOleControl::OnAmbientPropertyChange(DISPID)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleControl::FreezeEvents(BOOL freeze)
{
    // Freezes nest: two freezes and one thaw leave the count at 1. A thaw at 0 is ignored, so the
    // count never goes negative here.
    if (freeze)
        obj->m_freezeEvents++;
    else if (obj->m_freezeEvents > 0)
        obj->m_freezeEvents--;
    return S_OK;
}

QEL_DELEGATING_UNKNOWN_IMPL(OrvexPropertyPages)

HRESULT STDMETHODCALLTYPE OrvexPropertyPages::GetPages(CAUUID *pages)
{
    if (!pages)
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = NULL;
    return S_OK;
}
