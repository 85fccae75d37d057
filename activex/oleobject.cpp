// IOleObject: the client site, verbs (in-place activation with the dialog
// face), the extent, advise sinks and the registered misc status.
#include "qelcom.h"

// Handles the container's main dealings with the control: giving it a site, running verbs,
// agreeing on a size and closing it. Verbs that show the control lead to its in-place activation;
// hiding and closing lead to its deactivation. Site, extent, dirty flag and advise holder live on
// the control object, so the data object's metafile, for one, is drawn at the size set here.
QEL_DELEGATING_UNKNOWN_IMPL(OrvexOleObject)

HRESULT STDMETHODCALLTYPE OrvexOleObject::SetClientSite(IOleClientSite *site)
{
    qelComHold(&obj->m_site, site);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetClientSite(IOleClientSite **site)
{
    if (!site)
        return E_POINTER;
    *site = obj->m_site;
    // The caller gets its own reference and must release it. With no site set the answer is NULL
    // and still S_OK.
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

// The order matters to the sinks: deactivation first, then the save notice, and the close notice
// last. Both save options store a dirty control without asking the user; OLECLOSE_NOSAVE skips the
// save, and so does a missing site.
HRESULT STDMETHODCALLTYPE OrvexOleObject::Close(DWORD saveOption)
{
    obj->inPlaceDeactivate();
    if (obj->m_dirty && obj->m_site &&
        (saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE)) {
        obj->m_site->SaveObject();
        if (obj->m_oleAdvise)
            obj->m_oleAdvise->SendOnSave();
    }
    if (obj->m_oleAdvise)
        obj->m_oleAdvise->SendOnClose();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::SetMoniker(DWORD, IMoniker *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetMoniker(DWORD, DWORD, IMoniker **mk)
{
    if (mk)
        *mk = NULL;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::InitFromData(IDataObject *, BOOL, DWORD)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetClipboardData(DWORD, IDataObject **data)
{
    if (data)
        *data = NULL;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::DoVerb(LONG verb, LPMSG, IOleClientSite *site, LONG,
                                                 HWND parent, LPCRECT pos)
{
    // A site passed with the verb is taken only when none is set; it never replaces an existing
    // one.
    if (site && !obj->m_site)
        SetClientSite(site);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return obj->inPlaceActivate(verb, parent, pos);
    case OLEIVERB_HIDE:
        obj->inPlaceDeactivate();
        return S_OK;
    // These two verbs succeed without doing anything: no separate window is opened, and no undo
    // state is kept.
    case OLEIVERB_OPEN:
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        // Unknown positive verbs get OLEOBJ_S_INVALIDVERB, which is a success code, so FAILED()
        // does not catch it; unknown negative ones get a real error. Verb 1 takes the first path,
        // OLEIVERB_PROPERTIES (-7) the second.
        return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::EnumVerbs(IEnumOLEVERB **verbs)
{
    return OleRegEnumVerbs(CLSID_OrvexX, verbs);
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::Update()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::IsUpToDate()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetUserClassID(CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_OrvexX;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetUserType(DWORD form, LPOLESTR *type)
{
    return OleRegGetUserType(CLSID_OrvexX, form, type);
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::SetExtent(DWORD aspect, SIZEL *size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    // Setting the same size again is no change. It neither marks the control dirty nor notifies
    // the view sink, so a container that repeats its size causes no needless save or redraw.
    if (size->cx != obj->m_extent.cx || size->cy != obj->m_extent.cy) {
        obj->m_extent = *size;
        obj->m_dirty = TRUE;
        if (obj->m_viewSink)
            obj->m_viewSink->OnViewChange(DVASPECT_CONTENT, -1);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetExtent(DWORD aspect, SIZEL *size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    *size = obj->m_extent;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::Advise(IAdviseSink *sink, DWORD *cookie)
{
    // The holder is created by the first Advise and then kept until the control's destructor, even
    // after the last sink has gone.
    if (!obj->m_oleAdvise) {
        HRESULT hr = CreateOleAdviseHolder(&obj->m_oleAdvise);
        if (FAILED(hr))
            return hr;
    }
    return obj->m_oleAdvise->Advise(sink, cookie);
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::Unadvise(DWORD cookie)
{
    if (!obj->m_oleAdvise)
        return OLE_E_NOCONNECTION;
    return obj->m_oleAdvise->Unadvise(cookie);
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::EnumAdvise(IEnumSTATDATA **advise)
{
    if (!advise)
        return E_POINTER;
    *advise = NULL;
    // No holder means no sinks: success with a NULL enumerator, so callers must check the pointer
    // as well as the result.
    if (!obj->m_oleAdvise)
        return S_OK;
    return obj->m_oleAdvise->EnumAdvise(advise);
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::GetMiscStatus(DWORD aspect, DWORD *status)
{
    if (!status)
        return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? ORVEXX_MISC_STATUS : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexOleObject::SetColorScheme(LOGPALETTE *)
{
    return E_NOTIMPL;
}
