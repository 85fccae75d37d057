// IDataObject: the control's picture as a metafile (content aspect), for
// containers that keep a presentation of it, and data advise connections.
#include "qelcom.h"

// Renders the control into a metafile when a container asks for it, and manages data advise
// connections. One format test serves both the query and the rendering, so the two accept the same
// requests. The picture comes from the view object's own drawing, sized by the extent held on the
// control. Advise connections sit in a holder that is created on the first request and released by
// the control's destructor.
static bool isPicture(const FORMATETC *f)
{
    return f->cfFormat == CF_METAFILEPICT && (f->tymed & TYMED_MFPICT) &&
           f->dwAspect == DVASPECT_CONTENT;
}

QEL_DELEGATING_UNKNOWN_IMPL(OrvexDataObject)

HRESULT STDMETHODCALLTYPE OrvexDataObject::GetData(FORMATETC *format, STGMEDIUM *medium)
{
    if (!format || !medium)
        return E_POINTER;
    if (!isPicture(format))
        return DV_E_FORMATETC;
    // The extent in HIMETRIC is the metafile's logical size.
    SIZEL size = obj->m_extent;
    HDC dc = CreateMetaFileW(NULL);
    if (!dc)
        return E_OUTOFMEMORY;
    // Anisotropic mapping lets the player stretch each axis freely. The window extent equals the
    // drawing bounds, so an extent of 5080 by 2540 is drawn in coordinates from 0,0 to 5080,2540.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, NULL);
    SetWindowExtEx(dc, size.cx, size.cy, NULL);
    RECTL bounds = {0, 0, size.cx, size.cy};
    obj->m_view.Draw(DVASPECT_CONTENT, -1, NULL, NULL, NULL, dc, &bounds, NULL, NULL, 0);
    HMETAFILE mf = CloseMetaFile(dc);
    if (!mf)
        return E_FAIL;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(METAFILEPICT));
    METAFILEPICT *pict = mem ? (METAFILEPICT *)GlobalLock(mem) : NULL;
    if (!pict) {
        // The medium is not filled in yet, so the caller has nothing to release: the block and the
        // metafile must both be freed here.
        if (mem)
            GlobalFree(mem);
        DeleteMetaFile(mf);
        return E_OUTOFMEMORY;
    }
    pict->mm = MM_ANISOTROPIC;
    pict->xExt = size.cx;
    pict->yExt = size.cy;
    pict->hMF = mf;
    GlobalUnlock(mem);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = mem;
    // With no release object, the caller's ReleaseStgMedium deletes the metafile and frees the
    // block, so neither handle may be kept or reused here.
    medium->pUnkForRelease = NULL;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::GetDataHere(FORMATETC *, STGMEDIUM *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexDataObject::QueryGetData(FORMATETC *format)
{
    if (!format)
        return E_POINTER;
    return isPicture(format) ? S_OK : DV_E_FORMATETC;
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
    // No holder means that no connection was ever made; the output is already NULL at this point.
    if (!obj->m_dataAdvise)
        return OLE_E_ADVISENOTSUPPORTED;
    return obj->m_dataAdvise->EnumAdvise(advise);
}
