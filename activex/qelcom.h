/*
 * qelcom.h - the library's small COM layer: the module object, the control
 * object COrvexX with one member object per group of interfaces, and the
 * helpers the method files share. Internal to qel.dll.
 */
#ifndef QELCOM_H
#define QELCOM_H

#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <ocidl.h>
#include "orvexx.h"

/* ---- module object (module.cpp) ---------------------------------------- */

/* The library's instance: the one DllMain passed in, else looked up. */
HINSTANCE qelComInstance(void);

/* Lock count: live objects and server locks. */
void qelComLock(void);
/* Undoes one qelComLock. Calls must pair up: a missing one keeps the library loaded, and one too
   many could let it unload while objects live. The change is interlocked, so threads need no lock
   of their own. */
void qelComUnlock(void);
/* Reads the count by comparing and exchanging 0 with 0, which never changes it. The value is a
   snapshot; another thread may alter it right after. */
LONG qelComLockCount(void);

/* Type information out of type library resource 1, loaded once.
 * Answers an AddRef'ed pointer, or null. */
ITypeInfo *qelComTypeInfo(REFGUID guid);

/* DllMain's COM steps (qelComDllMain) are declared in core.h, beside the
 * entry point that calls them. */

/* Natural size of the control: dialog 103 in HIMETRIC (window.cpp). */
SIZEL qelComDialogExtent(void);

/* OLE miscellaneous status of the content aspect: set the client site
 * first, activate when visible, inside-out, cannot link inside, recompose
 * on resize (0x20191, as registered). */
#define ORVEXX_MISC_STATUS (OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | \
                            OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | \
                            OLEMISC_RECOMPOSEONRESIZE)

/* ---- registrar (registrar.cpp) ----------------------------------------- */

/* Runs a registration script resource with %MODULE% as the library path. */
HRESULT qelComRunScript(UINT resourceId, BOOL doRegister);

/* ---- class factory (factory.cpp) --------------------------------------- */
HRESULT qelComGetFactory(REFIID riid, void **object);

/* ---- the control -------------------------------------------------------- */

class COrvexX;

/* The IUnknown part that every interface object delegates to the
 * controlling unknown (the aggregator, or the control's own inner one). */
#define QEL_DELEGATING_UNKNOWN                                                   \
    COrvexX *obj;                                                                \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override; \
    ULONG STDMETHODCALLTYPE AddRef() override;                                   \
    ULONG STDMETHODCALLTYPE Release() override;

/* Put once per interface struct in its .cpp file, after COrvexX is defined, since it reaches into
   the class. obj and obj->m_outer must be set before the first call. In an aggregated control an
   AddRef on m_classInfo thus counts on the aggregator, and a QueryInterface there can reach the
   aggregator's interfaces too, as COM identity demands. */
#define QEL_DELEGATING_UNKNOWN_IMPL(Class)                                       \
    HRESULT STDMETHODCALLTYPE Class::QueryInterface(REFIID riid, void **ppv)     \
    { return obj->m_outer->QueryInterface(riid, ppv); }                          \
    ULONG STDMETHODCALLTYPE Class::AddRef() { return obj->m_outer->AddRef(); }  \
    ULONG STDMETHODCALLTYPE Class::Release() { return obj->m_outer->Release(); }

/* Non-delegating unknown: owns the reference count (orvexx.cpp). */
struct OrvexInner : public IUnknown
{
    /* Declared by hand instead of through the delegating macro: sending these three calls to
       m_outer would make a plain control, whose m_outer is this very object, call itself without
       end. */
    COrvexX *obj;
    /* The factory's first call on a new control. An aggregator gets this object as its private
       handle on the control, which is why the factory admits only IID_IUnknown when there is an
       outer. */
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    /* The factory calls this right after its query to give up the constructor's reference. If the
       query failed, that was the last reference, so the factory needs no separate cleanup path. */
    ULONG STDMETHODCALLTYPE Release() override;
};

/* oleobject.cpp */
struct OrvexOleObject : public IOleObject
{
    /* Adds the obj back pointer as well as the three IUnknown methods. The struct keeps no other
       data: site, extent and advise holder live in COrvexX, where the other interface objects can
       reach them. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite *site) override;
    /* Under COM rules the pointer handed out carries a reference that the caller must release. */
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite **site) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR app, LPCOLESTR objName) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker *mk) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker **mk) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject *data, BOOL creation, DWORD reserved) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject **data) override;
    /* Predefined OLE verbs are negative, for example OLEIVERB_SHOW is -1 and
       OLEIVERB_INPLACEACTIVATE is -5; verbs of an object's own start at 0. verb, parent and pos
       are also the parameters of COrvexX::inPlaceActivate. */
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite *site, LONG index,
                                     HWND parent, LPCRECT pos) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB **verbs) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID *clsid) override;
    /* By OLE's rule the text comes from the task allocator and the caller frees it with
       CoTaskMemFree, not with SysFreeString as for the automation methods' BSTRs. */
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR *type) override;
    /* OLE extents are in HIMETRIC, 2540 units to the inch, not in pixels. At 96 dpi a width of 96
       pixels is 2540. */
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL *size) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL *size) override;
    /* The cookie is the caller's sole handle on the connection and must be kept for Unadvise. */
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink *sink, DWORD *cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA **advise) override;
    /* The bits of ORVEXX_MISC_STATUS add up as 0x20000 + 0x100 + 0x80 + 0x10 + 0x1 = 0x20191. The
       first asks containers to call SetClientSite before they load or initialise the control, so
       the persistence methods can run with a site already present. A change here must also go into
       the registration. */
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD *status) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE *pal) override;
};

/* inplace.cpp: the windowless in-place object (IOleWindow, IOleInPlaceObject
 * and its windowless extension) */
struct OrvexInPlaceObject : public IOleInPlaceObjectWindowless
{
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetWindow(HWND *hwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
    /* In OLE's activation order this goes further than UIDeactivate: it ends the in-place state
       altogether, UI included. */
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    /* Takes away the user interface state only; the object stays in-place active. */
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    /* Both rectangles are in client coordinates of the parent window, in pixels, unlike the
       HIMETRIC extents. clip limits the part of pos that may show. */
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
    /* Meant for windowless activation, where the container owns the window and forwards its
       messages. S_FALSE tells it that the message was not handled; the message's own result
       travels in the last argument. */
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                              LRESULT *result) override;
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget **target) override;
};

/* inplace.cpp */
struct OrvexInPlaceActive : public IOleInPlaceActiveObject
{
    /* This base and that of OrvexInPlaceObject both derive from IOleWindow. Two separate objects
       give each its own vtable, so GetWindow and ContextSensitiveHelp have to be declared in both. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetWindow(HWND *hwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
    /* S_OK means the key was used up and S_FALSE that the caller should go on with it, so a wrong
       answer swallows keys or handles them twice. */
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow *window,
                                           BOOL frame) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
};

/* viewobject.cpp */
struct OrvexViewObject : public IViewObjectEx
{
    /* IViewObjectEx extends IViewObject2, which extends IViewObject, so this one object can answer
       for all three interfaces. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void *aspectInfo, DVTARGETDEVICE *td,
                                   HDC hdcTarget, HDC hdc, LPCRECTL bounds, LPCRECTL wBounds,
                                   BOOL (STDMETHODCALLTYPE *cont)(ULONG_PTR),
                                   ULONG_PTR contArg) override;
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void *aspectInfo,
                                          DVTARGETDEVICE *td, HDC hdc, LOGPALETTE **colors) override;
    HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void *aspectInfo, DWORD *freeze) override;
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
    /* A view object keeps a single sink, unlike the advise holders: a new call replaces the old
       connection, and a null sink ends it. The three view fields of COrvexX hold exactly one set
       of values for that reason. */
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink *sink) override;
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD *aspects, DWORD *flags, IAdviseSink **sink) override;
    /* Differs from the IOleObject method of the same name by its index and target device
       arguments; both speak of HIMETRIC sizes. */
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE *td,
                                        LPSIZEL size) override;
    HRESULT STDMETHODCALLTYPE GetRect(DWORD aspect, LPRECTL rect) override;
    HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD *status) override;
    HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT loc, LONG closeHint,
                                            DWORD *hit) override;
    HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT loc,
                                           LONG closeHint, DWORD *hit) override;
    HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE *td,
                                               HDC hicTargetDev, DVEXTENTINFO *info,
                                               LPSIZEL size) override;
};

/* persist.cpp */
struct OrvexPersistStream : public IPersistStreamInit
{
    /* Shares m_extent and m_dirty with the storage variant. A save with clearDirty through this
       interface therefore makes OrvexPersistStorage report a clean control as well. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *clsid) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override;
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER *size) override;
    /* The container calls either this or Load on a new control, not both. */
    HRESULT STDMETHODCALLTYPE InitNew() override;
};

/* persist.cpp */
struct OrvexPersistStorage : public IPersistStorage
{
    /* Unlike the stream variant it keeps something between calls: the storage in m_storage. Save
       does not clear the dirty mark; the usual sequence is Save, perhaps HandsOffStorage, then
       SaveCompleted. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *clsid) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE InitNew(IStorage *storage) override;
    HRESULT STDMETHODCALLTYPE Load(IStorage *storage) override;
    /* The implementation ignores sameAsLoad and writes a fresh "Contents" stream to whatever
       storage it is given. */
    HRESULT STDMETHODCALLTYPE Save(IStorage *storage, BOOL sameAsLoad) override;
    HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage *storage) override;
    HRESULT STDMETHODCALLTYPE HandsOffStorage() override;
};

/* olecontrol.cpp */
struct OrvexOleControl : public IOleControl
{
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO *info) override;
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG *msg) override;
    /* DISPID_UNKNOWN stands for several changes at once, so an implementation cannot rely on
       getting one call per property. */
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispid) override;
    /* Calls nest by the interface's contract: each TRUE needs its own FALSE before events flow
       again. */
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;
};

/* olecontrol.cpp */
struct OrvexPropertyPages : public ISpecifyPropertyPages
{
    /* The page list of GetPages is an array that the callee allocates with CoTaskMemAlloc and the
       caller frees. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pages) override;
};

/* classinfo.cpp */
struct OrvexClassInfo : public IProvideClassInfo2
{
    /* GetClassInfo depends on the type library: if it cannot be loaded or lacks the class, the
       answer is E_UNEXPECTED and the out pointer is null. A pointer that does come back carries a
       reference for the caller. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo **info) override;
    /* Writes GUID_NULL before it looks at kind, so a rejected kind gives E_INVALIDARG with a
       defined output. The one kind that succeeds is GUIDKIND_DEFAULT_SOURCE_DISP_IID. */
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID *guid) override;
};

/* quickact.cpp */
struct OrvexQuickActivate : public IQuickActivate
{
    /* Lets a container hand over its site and sinks and read the control's status in one call, in
       place of separate calls on the objects above. State set here has to match what those calls
       would set. */
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER *container, QACONTROL *control) override;
    HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override;
    HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL size) override;
};

/* dataobject.cpp */
struct OrvexDataObject : public IDataObject
{
    QEL_DELEGATING_UNKNOWN
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *format, STGMEDIUM *medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *format, STGMEDIUM *medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *in, FORMATETC *out) override;
    /* With release TRUE, a successful call takes over the medium and must free it; with FALSE it
       stays the caller's. */
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *format, STGMEDIUM *medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC **formats) override;
    /* Data connections are separate from those of IOleObject::Advise and have their own holder,
       m_dataAdvise; a cookie from one is meaningless to the other. */
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *format, DWORD flags, IAdviseSink *sink,
                                      DWORD *cookie) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **advise) override;
};

/*
 * The control. Its own vtable is the dual interface with the native methods
 * after it; the other interfaces are member objects pointing back at it.
 * No virtual destructor (see orvexx.h).
 */
class COrvexX final : public IOrvexXNative
{
public:
    /* Plain (outer null) or aggregated. Takes a module lock. */
    explicit COrvexX(IUnknown *outer);
    /* Quits the library first, then releases what the control holds. */
    ~COrvexX();

    /* The target of the delegating unknowns, so it must be set before an interface pointer leaves
       the object. COM's aggregation rule forbids a counted reference on an outer object, because
       the two would keep each other alive. */
    IUnknown *m_outer;          /* controlling unknown */
    /* A member rather than a base, because COrvexX's own IUnknown methods delegate and a second
       set is needed that does not. */
    OrvexInner m_inner;
    /* The interface objects from here to m_dataObject are parts of the control, not allocations of
       their own. Their addresses are the interface pointers that clients hold, so the control must
       not be copied or moved, and a new one needs its obj set like the rest. */
    OrvexOleObject m_oleObject;
    OrvexInPlaceObject m_inPlace;
    OrvexInPlaceActive m_inPlaceActive;
    OrvexViewObject m_view;
    OrvexPersistStream m_persistStream;
    OrvexPersistStorage m_persistStorage;
    OrvexOleControl m_oleControl;
    OrvexPropertyPages m_propertyPages;
    OrvexClassInfo m_classInfo;
    OrvexQuickActivate m_quickActivate;
    OrvexDataObject m_dataObject;

    /* Includes the constructor's reference until the factory releases it: 1 after construction, 2
       after a successful query, 1 when CreateInstance returns. */
    LONG m_ref;
    /* The state that links the automation calls: SetCurChannel stores it and the channel methods
       pass it to their exports. Each control has its own, so two controls can work on different
       channels. */
    LONG m_lCurChannel;         /* a channel index, 0 at construction */
    /* The one property that is saved. LONG here, stored as ULONG with the same bits. */
    SIZEL m_extent;             /* HIMETRIC; persisted as "_cx", "_cy" */
    /* Loading, both InitNew methods, a stream save with clearDirty and SaveCompleted reset it.
       Code that changes m_extent has to set it, or the container may skip the save. */
    BOOL m_dirty;
    BOOL m_windowOnly;
    LONG m_freezeEvents;

    IOleClientSite *m_site;
    IOleInPlaceSite *m_inPlaceSite;
    IOleAdviseHolder *m_oleAdvise;
    IDataAdviseHolder *m_dataAdvise;
    IAdviseSink *m_viewSink;
    DWORD m_viewAspects;
    DWORD m_viewAdviseFlags;
    /* A counted reference. HandsOffStorage releases it and sets it to null, so it can be null in
       the middle of a container's save. */
    IStorage *m_storage;
    HWND m_hwnd;                /* the dialog face, once in-place active */
    BOOL m_uiActive;
    RECT m_pos;

    /* window.cpp */
    HRESULT inPlaceActivate(LONG verb, HWND parent, LPCRECT pos);
    HRESULT inPlaceDeactivate();
    void destroyWindow();

    /* persist.cpp: the property map, "_cx" and "_cy" as VT_UI4 */
    HRESULT loadProperties(IStream *stream);
    /* Leaves m_dirty alone, while loadProperties clears it; each caller applies its own
       interface's rule after a save. */
    HRESULT saveProperties(IStream *stream);

    /* IUnknown: delegating */
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override;
    /* Counts on m_outer like the member objects, not on m_ref directly. Code that means the
       control's own count must go through m_inner, as the factory does. */
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    /* IDispatch through the type library */
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid,
                                            DISPID *dispids) override;
    /* Reaches only what the type library describes, so a method added after IOrvexX stays out of
       reach for scripts. */
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep,
                                     UINT *argErr) override;

    /* IOrvexX */
    HRESULT STDMETHODCALLTYPE GetMaxChannels(LONG *lMaxChannels) override;
    /* A refused channel still gives S_OK, so scripts must read lRetVal. The order of the overrides
       in this class does not matter to clients: the slots come from the base interfaces. */
    HRESULT STDMETHODCALLTYPE SetCurChannel(LONG lChannel, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE GetCurChannel(LONG *lCurChannel) override;
    /* The new BSTR belongs to the caller, who frees it with SysFreeString; this holds for the
       other text results as well. */
    HRESULT STDMETHODCALLTYPE GetCurChannelName(BSTR *pbstrChannelName) override;
    HRESULT STDMETHODCALLTYPE GetCurChannelType(LONG *lChannelType) override;
    HRESULT STDMETHODCALLTYPE Play(LONG *lRetVal) override;
    /* lQELSpeed is not a percentage: 50 percent is 32760. PercentageToQELSpeed does the
       conversion. */
    HRESULT STDMETHODCALLTYPE PlayAtSpeed(LONG lQELSpeed, LONG lEnd, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE PlayFromTo(LONG lFrom, LONG lTo, LONG fDeferred, LONG fLoop,
                                         LONG *lRetVal) override;
    /* Clip names are at most 8 characters. */
    HRESULT STDMETHODCALLTYPE LoadClip(BSTR bstrClipName, LONG lStartFrame, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE PlayClip(BSTR bstrClipName, LONG fDeferred, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE PlayClipFromTo(BSTR bstrClipName, LONG lFrom, LONG lTo,
                                             LONG fDeferred, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE FastForward(LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE FastRewind(LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE Pause(LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE Seek(LONG lFrame, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE SeekRelative(LONG lFrameOffset, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE Stop(LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE Record(LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE RecordFromTo(LONG lFrom, LONG lTo, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE RecordStop(BSTR bstrClipName, LONG lDuration, LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE SetRecordPresets(LONG lVidEdit, LONG lAudEdit, LONG lInfEdit,
                                               LONG *lRetVal) override;
    HRESULT STDMETHODCALLTYPE Eject(LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE Transfer(LONG lTargetChannel, LONG lPosition, LONG lStart, LONG lEnd,
                                       LONG lVidEdit, LONG lAudEdit, LONG lInfEdit, BSTR szClipName,
                                       LONG fToTape, LONG *pRetVal) override;
    /* Refreshes what the status getters below report, so a script that polls calls this first and
       then GetState or GetPosition. SetCurChannel makes the same export call for the channel it
       moves to. */
    HRESULT STDMETHODCALLTYPE UpdateStatus(LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetState(LONG *lState) override;
    HRESULT STDMETHODCALLTYPE GetFlags(LONG *pFlags) override;
    HRESULT STDMETHODCALLTYPE GetSpeed(LONG *pSpeed) override;
    HRESULT STDMETHODCALLTYPE GetPosition(LONG *pPosition) override;
    HRESULT STDMETHODCALLTYPE GetLastMs(LONG *pLastMs) override;
    HRESULT STDMETHODCALLTYPE GetStart(LONG *pStart) override;
    HRESULT STDMETHODCALLTYPE GetEnd(LONG *pEnd) override;
    /* Read through a 9-byte buffer, so the text has at most 8 characters. GetFileName allows 259,
       GetCurTC and GetCurState 31. */
    HRESULT STDMETHODCALLTYPE GetClipName(BSTR *bstrClipName) override;
    HRESULT STDMETHODCALLTYPE GetFileName(BSTR *bstrFileName) override;
    HRESULT STDMETHODCALLTYPE GetCurTC(BSTR *bstrTC) override;
    HRESULT STDMETHODCALLTYPE GetCurState(BSTR *bstrState) override;
    HRESULT STDMETHODCALLTYPE GetNextClip(BSTR bstrLastClip, BSTR *bstrClipName) override;
    HRESULT STDMETHODCALLTYPE GetClipInfo(BSTR bstrClipName, LONG *pStart, LONG *pEnd,
                                          LONG *pVidEdit, LONG *pAudEdit, LONG *pInfEdit,
                                          BSTR *bstrFileName, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetClipInfoEx(BSTR bstrClipName, LONG *lCreation, LONG *lLastModified,
                                            LONG *lSize, LONG *lDisFragments, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE CopyClip(BSTR bstrSourceClip, BSTR bstrDestClip, LONG lStart,
                                       LONG lEnd, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE EDLResetToStart(LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE EDLGetEdit(LONG *lRecordIn, LONG *lPlayIn, LONG *lPlayOut,
                                         LONG *lVidEdit, LONG *lAudEdit, LONG *lInfEdit,
                                         BSTR *bstrClipName, BSTR *bstrFileName,
                                         LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetLastChangeMs(LONG *pLastChange, LONG *pNumClips) override;
    HRESULT STDMETHODCALLTYPE Insert(BSTR bstrClipName, BSTR bstrFileName, LONG lPosition,
                                     LONG lStart, LONG lEnd, LONG lVidEdit, LONG lAudEdit,
                                     LONG InfEdit, LONG fRipple, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE Blank(BSTR bstrClipName, LONG lStart, LONG lEnd, LONG lVidEdit,
                                    LONG lAudEdit, LONG lInfEdit, LONG fRipple,
                                    LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE Delete(BSTR bstrClipName, LONG lStart, LONG lEnd, LONG lVidEdit,
                                     LONG lAudEdit, LONG lInfEdit, LONG fRipple,
                                     LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE Trim(LONG lPosition, LONG lStart, LONG lEnd, LONG lVidEdit,
                                   LONG lAudEdit, LONG lInfEdit, LONG fRipple,
                                   LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE ValueSupported(LONG lValueSetting, LONG *pRetVal) override;
    /* The last pointer receives the setting and not a status, unlike ValueSet beside it. */
    HRESULT STDMETHODCALLTYPE ValueGet(LONG lValueType, LONG *lMin, LONG *lMax,
                                       LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE ValueSet(LONG lValueType, LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetClipMode(LONG *lClipMode) override;
    HRESULT STDMETHODCALLTYPE SetClipMode(LONG lClipMode, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetTCType(LONG *lTCType) override;
    HRESULT STDMETHODCALLTYPE SetTCType(LONG lTCType, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetTCSource(LONG *lTCSource) override;
    HRESULT STDMETHODCALLTYPE SetTCSource(LONG lTCSource, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetAutoMode(LONG *lAutoMode) override;
    HRESULT STDMETHODCALLTYPE SetAutoMode(LONG lAutoMode, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetAvailablePresets(LONG *lVidEdit, LONG *lAudEdit, LONG *lInfEdit,
                                                  LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetAudioInput(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetAudioInput(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetAudioInputLevel(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetAudioInputLevel(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetAudioOutput(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetAudioOutput(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetAudioOutputLevel(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetAudioOutputLevel(LONG lSetting, LONG *pRetVal) override;
    /* The level lies in lRMS; pRetVal is 0 whatever happens. */
    HRESULT STDMETHODCALLTYPE GetAudioPeakRMS(LONG lAudEdit, LONG *lRMS, LONG *lPeak,
                                              LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoInput(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoInput(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoOutput(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoOutput(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoInputSetup(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoInputSetup(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoInputVideo(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoInputVideo(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoInputHue(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoInputHue(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoInputChroma(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoInputChroma(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoTBCSetup(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoTBCSetup(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoTBCVideo(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoTBCVideo(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoTBCHue(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoTBCHue(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoTBCChroma(LONG *lSetting) override;
    HRESULT STDMETHODCALLTYPE SetVideoTBCChroma(LONG lSetting, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetVideoGenlock(LONG *pGenlock) override;
    /* Despite its name, pGenlock receives the export's result and is not an echo of the setting;
       GetVideoGenlock reads the setting. */
    HRESULT STDMETHODCALLTYPE SetVideoGenlock(LONG lGenlock, LONG *pGenlock) override;
    HRESULT STDMETHODCALLTYPE GetCompressionRate(LONG *pkbPerSec) override;
    HRESULT STDMETHODCALLTYPE SetCompressionRate(LONG kbPerSec, LONG *pRetVal) override;
    HRESULT STDMETHODCALLTYPE GetTotalTime(LONG *pTotalFrames) override;
    HRESULT STDMETHODCALLTYPE GetFreeTime(LONG *pFreeFrames) override;
    HRESULT STDMETHODCALLTYPE GetTotalStorage(LONG *pTotalMB) override;
    HRESULT STDMETHODCALLTYPE GetFreeStorage(LONG *pFreeMB) override;
    HRESULT STDMETHODCALLTYPE GetCurMs(LONG *pCurMs) override;
    HRESULT STDMETHODCALLTYPE GetChannelCapabilities(LONG *pChanCaps) override;
    /* If the library has no text, the argument is left untouched, so callers should set it to null
       beforehand. GetQNVersion and GetQELType behave the same way, but GetQELType does not cut its
       text to 16 characters. */
    HRESULT STDMETHODCALLTYPE GetQELVersion(BSTR *bstrVersion) override;
    HRESULT STDMETHODCALLTYPE GetQNVersion(BSTR *bstrVersion) override;
    HRESULT STDMETHODCALLTYPE GetQELType(BSTR *bstrVersion) override;
    HRESULT STDMETHODCALLTYPE TCMaxFrame(LONG lFlags, LONG *pMaxFrame) override;
    /* Answers -1 when the timecode library's entry is missing. */
    HRESULT STDMETHODCALLTYPE TCToFrame(BSTR szTC, LONG lFlags, LONG *lFrames) override;
    HRESULT STDMETHODCALLTYPE TCToString(LONG lTC, LONG lFlags, BSTR *bstrTC) override;
    /* Not an exact inverse of the method below, which truncates: 1 percent becomes speed 655, and
       655 turns back into about 0.9997. */
    HRESULT STDMETHODCALLTYPE QELSpeedToPercentage(LONG lQELSpeed, DOUBLE *ddPercentage) override;
    HRESULT STDMETHODCALLTYPE PercentageToQELSpeed(DOUBLE ddPercentage, LONG *lQELSpeed) override;
    /* The window handle travels as a LONG. That suffices on 64-bit Windows too, where only the low
       32 bits of a window handle are significant. */
    HRESULT STDMETHODCALLTYPE ShowConfigDialog(LONG hWnd, LONG *pRetVal) override;
    /* The six arguments are ignored and the answer is S_OK, so callers cannot tell from it that
       nothing was enabled. */
    HRESULT STDMETHODCALLTYPE EnableChannels(LONG Internal0_31, LONG Internal32_64,
                                             LONG External64_95, LONG External96_127,
                                             LONG Network128_159, LONG Network160_191) override;
    HRESULT STDMETHODCALLTYPE ValueSet2(LONG lValueType, LONG lSetting, LONG lStart, LONG lEnd,
                                        LONG lVidChan, LONG lAudChan, LONG lInfChan,
                                        LONG *pRetVal) override;
    /* Most arguments go both ways: values are read before the command and overwritten after it, so
       a script must set them again before the next call. OrvexRecord is the direct form for
       clients that have the record itself. */
    HRESULT STDMETHODCALLTYPE Orvex(LONG *pctCmd, LONG *pcfFlags, LONG *plSpeed,
                                    LONG *pdwVideoChannels, LONG *pdwAudioChannels,
                                    LONG *pdwInfoChannels, LONG *pdwCmdAlt, LONG *pdwPosition,
                                    LONG *pdwStart, LONG *pdwEnd, BSTR *pbstrID,
                                    LONG *plRtn) override;
    /* The three timed methods have no result argument; S_OK tells only that the export was called. */
    HRESULT STDMETHODCALLTYPE PlayAtMs(LONG lMs) override;
    HRESULT STDMETHODCALLTYPE PlayFromToAtMs(LONG lMs, LONG lStart, LONG lEnd) override;
    HRESULT STDMETHODCALLTYPE RecordAtMs(LONG lMs, LONG lStart, LONG lEnd) override;

    /* IOrvexXNative */
    HRESULT STDMETHODCALLTYPE OrvexRecord(struct Orvex *record, LONG *result) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPresets(LONG *video, LONG *audio, LONG *info,
                                                LONG *result) override;
    HRESULT STDMETHODCALLTYPE BlankAllClipIds(LONG *result) override;
    HRESULT STDMETHODCALLTYPE GetLastChangeXferMs(LONG *result) override;
    /* Takes the name of the file as well as the clip's, where RecordStop takes the clip's alone. */
    HRESULT STDMETHODCALLTYPE RecordStopFileName(BSTR clipName, BSTR fileName, LONG duration,
                                                 LONG *result) override;
    HRESULT STDMETHODCALLTYPE GetMaxInternalChannels(LONG *result) override;
    HRESULT STDMETHODCALLTYPE GetMaxNetworkChannels(LONG *result) override;
    HRESULT STDMETHODCALLTYPE GetSuperImpose(LONG ignored, LONG *result) override;
    HRESULT STDMETHODCALLTYPE SetSuperImpose(LONG ignored, LONG value) override;
    HRESULT STDMETHODCALLTYPE GetErrorLogMs(LONG *result) override;
    HRESULT STDMETHODCALLTYPE SetErrorLog(LONG value) override;
    /* With a null count the export is still called and its answer is dropped. */
    HRESULT STDMETHODCALLTYPE GetNumberOfErrors(LONG *count) override;
    HRESULT STDMETHODCALLTYPE GetErrorLength(LONG *first, LONG *result) override;
    HRESULT STDMETHODCALLTYPE GetError(LONG *index, LONG *value, char *text, WORD *part1,
                                       WORD *part2, WORD *part3, WORD *part4, WORD *part5,
                                       WORD *part6, WORD *part7) override;
};

/* ---- text helpers shared by the method files (convert.cpp) -------------- */

/* Clip name: ANSI text of at most 8 characters and a zero, into a zeroed
 * buffer of size bytes (at least 9). A null BSTR is the empty name. */
void qelComClipName(BSTR name, char *buffer, size_t size);

/* Any text: ANSI, cut to size - 1 bytes, zero-filled to the end. */
void qelComText(BSTR text, char *buffer, size_t size);

/* A new BSTR with the zero-terminated ANSI text (null text: ""). */
BSTR qelComBstr(const char *text);

/* Stores into an out pointer that may be null. */
static inline void qelComPut(LONG *out, LONG value)
{
    /* Skipping a null pointer is not an error: the method has already called its export and still
       answers S_OK. */
    if (out)
        *out = value;
}
static inline void qelComPutBstr(BSTR *out, BSTR value)
{
    /* Takes over value in both cases: the caller gets it or it is freed here, so a method can
       create the string inside the call without leaking it. The old content of *out is
       overwritten, not freed; COrvexX::Orvex frees its in/out string itself. */
    if (out)
        *out = value;
    else
        SysFreeString(value);
}

#endif /* QELCOM_H */
