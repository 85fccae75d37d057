// IOleInPlaceObjectWindowless and IOleInPlaceActiveObject. The control
// runs window-only, so the windowless extension only answers that it has
// nothing to do.
#include "qelcom.h"

// Answers a container's in-place calls from the window, position and activation state kept on the
// control object. Full deactivation is handed to the control, while leaving the UI-active state is
// done here and reported to the in-place site. The active-object half shares the same window and
// adds keyboard handling; activation, border and modeless notices are accepted without action.
QEL_DELEGATING_UNKNOWN_IMPL(OrvexInPlaceObject)

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::GetWindow(HWND *hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = obj->m_hwnd;
    return obj->m_hwnd ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::InPlaceDeactivate()
{
    return obj->inPlaceDeactivate();
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::UIDeactivate()
{
    if (obj->m_uiActive) {
        // Cleared before the callback, so a site that calls back into UIDeactivate finds nothing
        // left to do, and repeated calls notify it once. The FALSE argument says that there is no
        // undo state.
        obj->m_uiActive = FALSE;
        if (obj->m_inPlaceSite)
            obj->m_inPlaceSite->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::SetObjectRects(LPCRECT pos, LPCRECT)
{
    if (!pos)
        return E_POINTER;
    // Stored even while there is no window. SetWindowPos wants a size, not edges: left 10 and
    // right 110 give a width of 100.
    obj->m_pos = *pos;
    if (obj->m_hwnd)
        SetWindowPos(obj->m_hwnd, NULL, pos->left, pos->top, pos->right - pos->left,
                     pos->bottom - pos->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::ReactivateAndUndo()
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT *result)
{
    if (result)
        *result = 0;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceObject::GetDropTarget(IDropTarget **target)
{
    if (target)
        *target = NULL;
    return E_NOTIMPL;
}

QEL_DELEGATING_UNKNOWN_IMPL(OrvexInPlaceActive)

HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::GetWindow(HWND *hwnd)
{
    return obj->m_inPlace.GetWindow(hwnd);
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

// S_FALSE hands the message back to the container, which is also the answer while no window
// exists.
HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::TranslateAccelerator(LPMSG msg)
{
    // The face is a dialog: let it handle its own navigation keys.
    if (msg && obj->m_hwnd && IsDialogMessageW(obj->m_hwnd, msg))
        return S_OK;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::OnFrameWindowActivate(BOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::OnDocWindowActivate(BOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::ResizeBorder(LPCRECT, IOleInPlaceUIWindow *, BOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexInPlaceActive::EnableModeless(BOOL)
{
    return S_OK;
}
