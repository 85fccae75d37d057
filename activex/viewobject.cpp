// IViewObjectEx: the face drawn as a plain button-face rectangle (the
// dialog has no items), the extent, and the view advise sink.
#include "qelcom.h"

// Answers a container's drawing, extent and hit-test calls from state kept on the control object
// behind obj. Draw falls back on m_pos, the rectangle in-place activation stores, while the hit
// tests look only at the bounds passed in. SetAdvise and GetAdvise share the sink, aspects and
// flags held there. Sizes come from the OLE object or from the dialog template.
QEL_DELEGATING_UNKNOWN_IMPL(OrvexViewObject)

HRESULT STDMETHODCALLTYPE OrvexViewObject::Draw(DWORD aspect, LONG, void *, DVTARGETDEVICE *, HDC,
                                                HDC hdc, LPCRECTL bounds, LPCRECTL,
                                                BOOL (STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!hdc)
        return E_INVALIDARG;
    // RECTL and RECT are distinct types, so the bounds are copied member by member.
    RECT rc;
    if (bounds)
        SetRect(&rc, bounds->left, bounds->top, bounds->right, bounds->bottom);
    else
        rc = obj->m_pos;
    // The system owns this brush, so it must not be deleted.
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::GetColorSet(DWORD, LONG, void *, DVTARGETDEVICE *, HDC,
                                                       LOGPALETTE **colors)
{
    // Cleared even though the call fails, so the caller never frees a stray pointer.
    if (colors)
        *colors = NULL;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::Freeze(DWORD, LONG, void *, DWORD *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::Unfreeze(DWORD)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink *sink)
{
    qelComHold(&obj->m_viewSink, sink);
    obj->m_viewAspects = aspects;
    obj->m_viewAdviseFlags = flags;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::GetAdvise(DWORD *aspects, DWORD *flags, IAdviseSink **sink)
{
    if (aspects)
        *aspects = obj->m_viewAspects;
    if (flags)
        *flags = obj->m_viewAdviseFlags;
    // The caller gets its own reference and must release it; with no sink set it receives null.
    if (sink) {
        *sink = obj->m_viewSink;
        if (*sink)
            (*sink)->AddRef();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE *, LPSIZEL size)
{
    return obj->m_oleObject.GetExtent(aspect, size);
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::GetRect(DWORD aspect, LPRECTL rect)
{
    if (!rect)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    return E_NOTIMPL;
}

// Both flags hold because Draw fills its whole rectangle with one solid brush; a Draw that left
// gaps would have to drop them.
HRESULT STDMETHODCALLTYPE OrvexViewObject::GetViewStatus(DWORD *status)
{
    if (!status)
        return E_POINTER;
    *status = VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE;
    return S_OK;
}

// The right and bottom edges count as outside: with bounds 0,0,100,50 the point 99,49 hits and
// 100,49 does not.
HRESULT STDMETHODCALLTYPE OrvexViewObject::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT loc, LONG,
                                                         DWORD *hit)
{
    if (!bounds || !hit)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *hit = PtInRect(bounds, loc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT loc, LONG,
                                                        DWORD *hit)
{
    if (!bounds || !loc || !hit)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    // Needed only as IntersectRect's output. Rectangles that merely share an edge do not
    // intersect, so they report outside.
    RECT both;
    *hit = IntersectRect(&both, bounds, loc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexViewObject::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE *, HDC,
                                                            DVEXTENTINFO *info, LPSIZEL size)
{
    if (!info || !size)
        return E_POINTER;
    // The size proposed in info is not consulted; other extent modes are declined with size
    // untouched.
    if (aspect == DVASPECT_CONTENT && info->dwExtentMode == DVEXTENT_CONTENT) {
        *size = qelComDialogExtent();
        return S_OK;
    }
    return E_NOTIMPL;
}
