// The control object: construction and destruction, its unknowns (the
// non-delegating one owns the count; the rest forward to the controlling
// unknown, which is the aggregator when there is one) and IDispatch
// through the type library.
#include "qelcom.h"
#include "qel.h"

// Builds the control, answers interface queries for it and runs its automation calls. Each OLE
// interface group is a member object that reaches the shared state through its obj pointer, so
// these are all set before the object is handed out. The inner unknown picks the member for an
// interface and owns the reference count; the control's own unknown methods go to m_outer.
// Automation calls fetch the type information, let the automation library map names or arguments
// onto the IOrvexX methods, and release it again.
COrvexX::COrvexX(IUnknown *outer)
{
    m_inner.obj = this;
    // No reference is taken on the outer unknown. An aggregator owns this object, so counting it
    // back would form a cycle that keeps both alive; for the same reason the destructor does not
    // release m_outer.
    m_outer = outer ? outer : static_cast<IUnknown *>(&m_inner);
    m_oleObject.obj = this;
    m_inPlace.obj = this;
    m_inPlaceActive.obj = this;
    m_view.obj = this;
    m_persistStream.obj = this;
    m_persistStorage.obj = this;
    m_oleControl.obj = this;
    m_propertyPages.obj = this;
    m_classInfo.obj = this;
    m_quickActivate.obj = this;
    m_dataObject.obj = this;

    // This first reference belongs to the creator. The class factory queries the requested
    // interface, which raises the count to 2 for a plain instance, and then releases this one; if
    // the query fails, that release destroys the control.
    m_ref = 1;
    m_lCurChannel = 0;
    m_extent = qelComDialogExtent();
    m_dirty = FALSE;
    m_windowOnly = TRUE;    // when activated, always with a window
    m_freezeEvents = 0;
    m_site = NULL;
    m_inPlaceSite = NULL;
    m_oleAdvise = NULL;
    m_dataAdvise = NULL;
    m_viewSink = NULL;
    m_viewAspects = 0;
    m_viewAdviseFlags = 0;
    m_storage = NULL;
    m_hwnd = NULL;
    m_uiActive = FALSE;
    SetRectEmpty(&m_pos);
    // Each live control holds one module lock, given back at the end of the destructor.
    qelComLock();
}

COrvexX::~COrvexX()
{
    // Every control's end quits the library for the whole process, as
    // hosts of this control expect.
    qelQuit();

    // The window goes first, while the site and sink pointers are still held.
    destroyWindow();
    if (m_inPlaceSite)
        m_inPlaceSite->Release();
    if (m_site)
        m_site->Release();
    if (m_oleAdvise)
        m_oleAdvise->Release();
    if (m_dataAdvise)
        m_dataAdvise->Release();
    if (m_viewSink)
        m_viewSink->Release();
    if (m_storage)
        m_storage->Release();
    // Last step: the lock covers the releases above, which still run code of this module.
    qelComUnlock();
}

/* ---- non-delegating unknown --------------------------------------------- */

HRESULT STDMETHODCALLTYPE OrvexInner::QueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown must yield the inner object itself, because an aggregator needs a pointer that does
    // not lead back to itself. For the other interfaces the member's address is returned. Several
    // IIDs can share one member where an interface extends another: IViewObject, IViewObject2 and
    // IViewObjectEx all give m_view.
    COrvexX *o = obj;
    IUnknown *found = NULL;
    if (IsEqualIID(riid, IID_IUnknown))
        found = this;
    else if (IsEqualIID(riid, IID_IOrvexX) || IsEqualIID(riid, IID_IDispatch))
        found = static_cast<IOrvexX *>(o);
    else if (IsEqualIID(riid, IID_IViewObjectEx) || IsEqualIID(riid, IID_IViewObject2) ||
             IsEqualIID(riid, IID_IViewObject))
        found = &o->m_view;
    else if (IsEqualIID(riid, IID_IOleInPlaceObjectWindowless) ||
             IsEqualIID(riid, IID_IOleInPlaceObject) || IsEqualIID(riid, IID_IOleWindow))
        found = &o->m_inPlace;
    else if (IsEqualIID(riid, IID_IOleInPlaceActiveObject))
        found = &o->m_inPlaceActive;
    else if (IsEqualIID(riid, IID_IOleControl))
        found = &o->m_oleControl;
    else if (IsEqualIID(riid, IID_IOleObject))
        found = &o->m_oleObject;
    else if (IsEqualIID(riid, IID_IPersistStreamInit) || IsEqualIID(riid, IID_IPersist))
        found = &o->m_persistStream;
    else if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        found = &o->m_propertyPages;
    else if (IsEqualIID(riid, IID_IQuickActivate))
        found = &o->m_quickActivate;
    else if (IsEqualIID(riid, IID_IPersistStorage))
        found = &o->m_persistStorage;
    else if (IsEqualIID(riid, IID_IDataObject))
        found = &o->m_dataObject;
    else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
        found = &o->m_classInfo;
    if (!found) {
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    *ppv = found;
    // Called through the pointer being returned, so the reference lands on the right count: the
    // inner one for IUnknown, the controlling unknown's for the other interfaces.
    found->AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE OrvexInner::AddRef()
{
    return InterlockedIncrement(&obj->m_ref);
}

ULONG STDMETHODCALLTYPE OrvexInner::Release()
{
    // The local copy is what gets returned, since the object and its m_ref are gone after the
    // delete.
    LONG ref = InterlockedDecrement(&obj->m_ref);
    if (ref == 0) {
        // Guard against re-entry while members release what they hold.
        obj->m_ref = 1;
        delete obj;
    }
    return ref;
}

/* ---- the control's own IUnknown: delegating ----------------------------- */

HRESULT STDMETHODCALLTYPE COrvexX::QueryInterface(REFIID riid, void **ppv)
{
    // Without an aggregator m_outer is m_inner, so this ends in the inner lookup. With one, the
    // aggregator answers, which keeps a single identity for the whole object.
    return m_outer->QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE COrvexX::AddRef()
{
    return m_outer->AddRef();
}

ULONG STDMETHODCALLTYPE COrvexX::Release()
{
    return m_outer->Release();
}

/* ---- IDispatch ----------------------------------------------------------- */

HRESULT STDMETHODCALLTYPE COrvexX::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetTypeInfo(UINT index, LCID, ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = NULL;
    // There is one type description, so 0 is the only valid index. On success the reference passes
    // to the caller.
    if (index != 0)
        return DISP_E_BADINDEX;
    *info = qelComTypeInfo(IID_IOrvexX);
    return *info ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID,
                                                 DISPID *dispids)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo *info = qelComTypeInfo(IID_IOrvexX);
    if (!info)
        return E_UNEXPECTED;
    HRESULT hr = DispGetIDsOfNames(info, names, count, dispids);
    // The type information arrives with a reference of its own, which must be dropped whether or
    // not the names were found.
    info->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE COrvexX::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags,
                                          DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep,
                                          UINT *argErr)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo *info = qelComTypeInfo(IID_IOrvexX);
    if (!info)
        return E_UNEXPECTED;
    // DispInvoke calls through the vtable slots that the type information describes, so the
    // pointer must be the IOrvexX one and that interface must match the type library slot for
    // slot.
    HRESULT hr = DispInvoke(static_cast<IOrvexX *>(this), info, dispid, flags, params, result,
                            excep, argErr);
    info->Release();
    return hr;
}
