// The control's face: dialog 103, an empty composite face, created as the
// control's window when a container activates it in place.
#include "qelcom.h"

#define IDD_ORVEXX 103

// Size of dialog 103 in HIMETRIC, from its template and its font, the way
// the dialog manager would lay it out.
SIZEL qelComDialogExtent(void)
{
    SIZEL extent = {0, 0};
    HINSTANCE inst = qelComInstance();
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW(IDD_ORVEXX), (LPCWSTR)RT_DIALOG);
    HGLOBAL mem = res ? LoadResource(inst, res) : NULL;
    const WORD *tpl = mem ? (const WORD *)LockResource(mem) : NULL;
    if (!tpl)
        return extent;

    // DLGTEMPLATEEX: dlgVer, signature, helpID, exStyle, style, cDlgItems,
    // x, y, cx, cy.
    short cx, cy;
    if (tpl[0] == 1 && tpl[1] == 0xFFFF) {
        const BYTE *b = (const BYTE *)tpl;
        cx = *(const short *)(b + 22);
        cy = *(const short *)(b + 24);
    } else {
        const DLGTEMPLATE *d = (const DLGTEMPLATE *)tpl;
        cx = d->cx;
        cy = d->cy;
    }

    HDC dc = GetDC(NULL);
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    HFONT font = CreateFontW(-MulDiv(8, dpiY, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                             0, 0, 0, 0, L"MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    SIZE size;
    static const WCHAR alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(dc, alphabet, 52, &size);
    int baseX = (size.cx / 26 + 1) / 2;
    int baseY = tm.tmHeight;
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(NULL, dc);

    int px = MulDiv(cx, baseX, 4);
    int py = MulDiv(cy, baseY, 8);
    extent.cx = MulDiv(px, 2540, dpiX);
    extent.cy = MulDiv(py, 2540, dpiY);
    return extent;
}

// The face has no behaviour: WM_INITDIALOG and WM_SIZE are taken with the
// answer 0 (for WM_INITDIALOG that is the dialog procedure's own return,
// so no control gets the focus), everything else goes to the dialog manager.
static INT_PTR CALLBACK faceProc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return 0;
    case WM_SIZE:
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// The container's frame and document window around the control, released
// when it goes out of scope.
struct WindowContext {
    IOleInPlaceFrame *frame = NULL;
    IOleInPlaceUIWindow *doc = NULL;
    RECT posRect, clipRect;
    bool ok;

    explicit WindowContext(IOleInPlaceSite *site)
    {
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        ok = SUCCEEDED(site->GetWindowContext(&frame, &doc, &posRect, &clipRect, &info));
    }
    ~WindowContext()
    {
        if (frame)
            frame->Release();
        if (doc)
            doc->Release();
    }
    WindowContext(const WindowContext &) = delete;
    WindowContext &operator=(const WindowContext &) = delete;
};

HRESULT COrvexX::inPlaceActivate(LONG verb, HWND parent, LPCRECT pos)
{
    if (!m_site)
        return E_UNEXPECTED;
    if (!m_inPlaceSite) {
        IOleInPlaceSite *site = NULL;
        if (FAILED(m_site->QueryInterface(IID_IOleInPlaceSite, (void **)&site)))
            return E_FAIL;
        if (site->CanInPlaceActivate() != S_OK) {
            site->Release();
            return E_FAIL;
        }
        site->OnInPlaceActivate();
        m_inPlaceSite = site;
    }

    if (!m_hwnd) {
        HWND container = parent;
        if (FAILED(m_inPlaceSite->GetWindow(&container)) && !container)
            return E_FAIL;
        {
            WindowContext context(m_inPlaceSite);
            if (context.ok && !pos)
                m_pos = context.posRect;
            else if (pos)
                m_pos = *pos;
        }
        m_hwnd = CreateDialogParamW(qelComInstance(), MAKEINTRESOURCEW(IDD_ORVEXX), container,
                                    faceProc, (LPARAM)this);
        if (!m_hwnd)
            return E_FAIL;
        SetWindowPos(m_hwnd, NULL, m_pos.left, m_pos.top, m_pos.right - m_pos.left,
                     m_pos.bottom - m_pos.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(m_hwnd, SW_SHOW);

    if (verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY || verb == OLEIVERB_SHOW) {
        if (!m_uiActive) {
            m_uiActive = TRUE;
            m_inPlaceSite->OnUIActivate();
            WindowContext context(m_inPlaceSite);
            if (context.ok && context.frame)
                context.frame->SetActiveObject(&m_inPlaceActive, NULL);
            if (context.ok && context.doc)
                context.doc->SetActiveObject(&m_inPlaceActive, NULL);
        }
        SetFocus(m_hwnd);
    }
    return S_OK;
}

HRESULT COrvexX::inPlaceDeactivate()
{
    if (!m_inPlaceSite)
        return S_OK;
    if (m_uiActive) {
        m_uiActive = FALSE;
        m_inPlaceSite->OnUIDeactivate(FALSE);
    }
    destroyWindow();
    IOleInPlaceSite *site = m_inPlaceSite;
    m_inPlaceSite = NULL;
    site->OnInPlaceDeactivate();
    site->Release();
    return S_OK;
}

void COrvexX::destroyWindow()
{
    if (m_hwnd) {
        DestroyWindow(m_hwnd);
        m_hwnd = NULL;
    }
}
