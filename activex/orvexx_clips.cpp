// Clip lists, clip information, the EDL and the edit methods.
#include "methods.h"

// Passes clip and edit requests to the channel exports, always for the channel in m_lCurChannel.
// Incoming strings become fixed ANSI buffers, numbers go through unchanged, and returned texts
// become new strings that the caller frees. The methods answer S_OK even when the export reports
// failure, so callers must look at the output value. List walking is driven by the caller, who
// passes the last clip name back in to get the next one.
HRESULT STDMETHODCALLTYPE COrvexX::GetNextClip(BSTR bstrLastClip, BSTR *bstrClipName)
{
    char clip[9];
    qelComClipName(bstrLastClip, clip, sizeof(clip));
    // Empty or eight spaces both ask for the first clip.
    if (strcmp(clip, "        ") == 0)
        memset(clip, 0, sizeof(clip));
    // The buffer works in both directions: it carries the last id in, and the text returned to the
    // caller is read from it afterwards. The export's own pointer only tells whether there is a
    // next clip.
    const char *next = qelGetNextClip(m_lCurChannel, clip);
    clip[8] = 0;
    // A null answer or an empty id is the end of the list.
    qelComPutBstr(bstrClipName, qelComBstr(next && next[0] ? clip : ""));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetClipInfo(BSTR bstrClipName, LONG *pStart, LONG *pEnd,
                                               LONG *pVidEdit, LONG *pAudEdit, LONG *pInfEdit,
                                               BSTR *bstrFileName, LONG *pRetVal)
{
    char clip[9];
    char file[260] = {0};
    qelComClipName(bstrClipName, clip, sizeof(clip));
    // Start and end are zeroed first, so they read 0 if the export leaves them alone. The three
    // edit outputs get no such default and keep the caller's values in that case.
    qelComPut(pStart, 0);
    qelComPut(pEnd, 0);
    LONG r = qelGetClipInfo(m_lCurChannel, clip, qelPtr(pStart), qelPtr(pEnd), qelPtr(pVidEdit),
                            qelPtr(pAudEdit), qelPtr(pInfEdit), file);
    // The file name is set only on result 0. With any other result the caller's string pointer
    // stays as it was, so it should be initialised before the call.
    if (r == 0 && bstrFileName) {
        file[259] = 0;
        *bstrFileName = qelComBstr(file);
    }
    qelComPut(pRetVal, r);
    return S_OK;
}

// Not served by the channels: always -1, no other output touched.
HRESULT STDMETHODCALLTYPE COrvexX::GetClipInfoEx(BSTR, LONG *, LONG *, LONG *, LONG *, LONG *pRetVal)
{
    qelComPut(pRetVal, -1);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::CopyClip(BSTR bstrSourceClip, BSTR bstrDestClip, LONG lStart,
                                            LONG lEnd, LONG *pRetVal)
{
    // Nine bytes hold an id of up to eight plus the closing zero; longer names are cut, so two
    // names that share their first eight bytes mean the same clip here.
    char source[9], dest[9];
    qelComClipName(bstrSourceClip, source, sizeof(source));
    qelComClipName(bstrDestClip, dest, sizeof(dest));
    qelComPut(pRetVal, qelCopyClip(m_lCurChannel, source, dest, lStart, lEnd));
    return S_OK;
}

// Expands to a whole method that calls the export with the current channel and stores its answer
// in the result pointer.
QEL_CHANNEL_GET(EDLResetToStart, qelEDLResetToStart)

HRESULT STDMETHODCALLTYPE COrvexX::EDLGetEdit(LONG *lRecordIn, LONG *lPlayIn, LONG *lPlayOut,
                                              LONG *lVidEdit, LONG *lAudEdit, LONG *lInfEdit,
                                              BSTR *bstrClipName, BSTR *bstrFileName, LONG *pRetVal)
{
    // Both buffers must start zeroed, because the test after the call takes an empty file text as
    // a sign that nothing was written. With -1 and an empty file text the strings stay untouched;
    // with -1 and a file name, or with a result of 250, both are set.
    char clip[9] = {0};
    char file[260] = {0};
    LONG r = qelEDLGetEdit(m_lCurChannel, qelPtr(lRecordIn), qelPtr(lPlayIn), qelPtr(lPlayOut),
                           qelPtr(lVidEdit), qelPtr(lAudEdit), qelPtr(lInfEdit), clip, file, 0);
    // The export answers the edit's record-in, so any result but -1 carries
    // an edit; -1 after the last edit still carries it (its text arrived),
    // while -1 with nothing written leaves the texts alone.
    if (r != -1 || file[0] != 0) {
        clip[8] = 0;
        file[259] = 0;
        if (bstrClipName)
            *bstrClipName = qelComBstr(clip);
        if (bstrFileName)
            *bstrFileName = qelComBstr(file);
    }
    qelComPut(pRetVal, r);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetLastChangeMs(LONG *pLastChange, LONG *pNumClips)
{
    // The export's return value is the change time and goes to the first pointer, unlike the
    // methods that report through the last one. The clip count is written by the export directly.
    LONG r = qelGetLastChangeMs(m_lCurChannel, -1, qelPtr(pNumClips));
    qelComPut(pLastChange, r);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::Insert(BSTR bstrClipName, BSTR bstrFileName, LONG lPosition,
                                          LONG lStart, LONG lEnd, LONG lVidEdit, LONG lAudEdit,
                                          LONG InfEdit, LONG fRipple, LONG *pRetVal)
{
    QelComClip clip(bstrClipName);
    char file[260];
    // Room for 259 bytes and a closing zero; a longer file name is cut without an error.
    qelComText(bstrFileName, file, sizeof(file));
    qelComPut(pRetVal, qelInsert(m_lCurChannel, clip, file, lPosition, lStart, lEnd, lVidEdit,
                                 lAudEdit, InfEdit, fRipple));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::Blank(BSTR bstrClipName, LONG lStart, LONG lEnd, LONG lVidEdit,
                                         LONG lAudEdit, LONG lInfEdit, LONG fRipple, LONG *pRetVal)
{
    QelComClip clip(bstrClipName);
    // Blank and Delete take identical argument lists and differ only in the export they call. The
    // numbers are all LONG, so the compiler would not notice two of them swapped.
    qelComPut(pRetVal, qelBlank(m_lCurChannel, clip, lStart, lEnd, lVidEdit, lAudEdit, lInfEdit,
                                fRipple));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::Delete(BSTR bstrClipName, LONG lStart, LONG lEnd, LONG lVidEdit,
                                          LONG lAudEdit, LONG lInfEdit, LONG fRipple, LONG *pRetVal)
{
    QelComClip clip(bstrClipName);
    qelComPut(pRetVal, qelDelete(m_lCurChannel, clip, lStart, lEnd, lVidEdit, lAudEdit, lInfEdit,
                                 fRipple));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::Trim(LONG lPosition, LONG lStart, LONG lEnd, LONG lVidEdit,
                                        LONG lAudEdit, LONG lInfEdit, LONG fRipple, LONG *pRetVal)
{
    // Works by position, with no clip name: lPosition stands where Blank and Delete pass the clip.
    qelComPut(pRetVal, qelTrim(m_lCurChannel, lPosition, lStart, lEnd, lVidEdit, lAudEdit,
                               lInfEdit, fRipple));
    return S_OK;
}
