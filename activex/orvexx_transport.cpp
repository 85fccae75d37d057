// Transport methods of the control: each calls its export with the current
// channel and answers the export's result.
#include "methods.h"

HRESULT STDMETHODCALLTYPE COrvexX::GetMaxChannels(LONG *lMaxChannels)
{
    // The count belongs to the library, not to a channel, so this works whatever channel is
    // current.
    LONG r = qelGetMaxChannels();
    qelComPut(lMaxChannels, r);
    return S_OK;
}

// The current channel changes unless the status update answers 1.
HRESULT STDMETHODCALLTYPE COrvexX::SetCurChannel(LONG lChannel, LONG *lRetVal)
{
    // The new channel is tried before it is stored, so a refusal keeps the old one. With channel 2
    // current, asking for 5 leaves 2 and answers -1 if the update gives 1; with another answer 5
    // becomes current and the result is 0.
    if (qelUpdateStatus(lChannel) == 1) {
        qelComPut(lRetVal, -1);
        return S_OK;
    }
    m_lCurChannel = lChannel;
    qelComPut(lRetVal, 0);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetCurChannel(LONG *lCurChannel)
{
    // Answers the stored index without asking the channel itself.
    qelComPut(lCurChannel, m_lCurChannel);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::GetCurChannelName(BSTR *pbstrChannelName)
{
    // Zero-filled, so an export that writes nothing yields an empty name rather than stack
    // contents.
    char name[260] = {0};
    qelGetChannelName(m_lCurChannel, name);
    qelComPutBstr(pbstrChannelName, qelComBstr(name));
    return S_OK;
}

// Each macro line here defines a whole COrvexX method: it calls the export with m_lCurChannel,
// stores the answer if the pointer is not null and gives S_OK. Its name and signature must match
// the declaration in the class.
QEL_CHANNEL_GET(GetCurChannelType, qelGetChannelType)
QEL_CHANNEL_GET(Play, qelPlay)

HRESULT STDMETHODCALLTYPE COrvexX::PlayAtSpeed(LONG lQELSpeed, LONG lEnd, LONG *lRetVal)
{
    // The speed goes on as it is, in the unit that PercentageToQELSpeed produces, not in percent.
    qelComPut(lRetVal, qelPlayAtSpeed(m_lCurChannel, lQELSpeed, lEnd));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::PlayFromTo(LONG lFrom, LONG lTo, LONG fDeferred, LONG fLoop,
                                              LONG *lRetVal)
{
    // Frames and both flags reach the export unchecked; a refusal shows in lRetVal, not in the
    // HRESULT.
    qelComPut(lRetVal, qelPlayFromTo(m_lCurChannel, lFrom, lTo, fDeferred, fLoop));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::LoadClip(BSTR bstrClipName, LONG lStartFrame, LONG *lRetVal)
{
    // The clip object is a local, so it lives until the method returns and outlasts the export
    // call that uses it.
    QelComClip clip(bstrClipName);
    qelComPut(lRetVal, qelLoadClip(m_lCurChannel, clip, lStartFrame));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::PlayClip(BSTR bstrClipName, LONG fDeferred, LONG *lRetVal)
{
    QelComClip clip(bstrClipName);
    qelComPut(lRetVal, qelPlayClip(m_lCurChannel, clip, fDeferred));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::PlayClipFromTo(BSTR bstrClipName, LONG lFrom, LONG lTo,
                                                  LONG fDeferred, LONG *lRetVal)
{
    // The name is converted first; the export then gets it ahead of the range, with the current
    // channel in front.
    QelComClip clip(bstrClipName);
    qelComPut(lRetVal, qelPlayClipFromTo(m_lCurChannel, clip, lFrom, lTo, fDeferred));
    return S_OK;
}

// GET lines take just the result pointer, while SET lines also pass one value. Seek and
// SeekRelative therefore share one shape, and the meaning of the number lies in the export.
QEL_CHANNEL_GET(FastForward, qelFastForward)
QEL_CHANNEL_GET(FastRewind, qelFastRewind)
QEL_CHANNEL_GET(Pause, qelPause)
QEL_CHANNEL_SET(Seek, qelSeek)
QEL_CHANNEL_SET(SeekRelative, qelSeekRelative)
QEL_CHANNEL_GET(Stop, qelStop)
QEL_CHANNEL_GET(Record, qelRecord)

HRESULT STDMETHODCALLTYPE COrvexX::RecordFromTo(LONG lFrom, LONG lTo, LONG *lRetVal)
{
    // No clip name is given here; RecordStop is the method that passes one.
    qelComPut(lRetVal, qelRecordFromTo(m_lCurChannel, lFrom, lTo));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::RecordStop(BSTR bstrClipName, LONG lDuration, LONG *lRetVal)
{
    QelComClip clip(bstrClipName);
    qelComPut(lRetVal, qelRecordStop(m_lCurChannel, clip, lDuration));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::SetRecordPresets(LONG lVidEdit, LONG lAudEdit, LONG lInfEdit,
                                                    LONG *lRetVal)
{
    // The three values go on in the order video, audio, info; swapped arguments would compile
    // without a warning, since the parameters are plain integers.
    qelComPut(lRetVal, qelSetRecordPresets(m_lCurChannel, lVidEdit, lAudEdit, lInfEdit));
    return S_OK;
}

QEL_CHANNEL_GET(Eject, qelEject)

// The export reads the clip text past its clip id (a name may follow the
// id's zero), so the id sits in a longer zero-filled buffer.
HRESULT STDMETHODCALLTYPE COrvexX::Transfer(LONG lTargetChannel, LONG lPosition, LONG lStart,
                                            LONG lEnd, LONG lVidEdit, LONG lAudEdit, LONG lInfEdit,
                                            BSTR szClipName, LONG fToTape, LONG *pRetVal)
{
    // An id of 8 characters fills bytes 0 to 7, and bytes 8 to 15 stay zero, so what follows the
    // id's zero reads as an empty name.
    char clip[16];
    qelComClipName(szClipName, clip, sizeof(clip));
    // Two channels take part: the current one goes first and the target second. SetCurChannel must
    // therefore have picked the right one before this call.
    qelComPut(pRetVal, qelTransfer(m_lCurChannel, lTargetChannel, lPosition, lStart, lEnd,
                                   lVidEdit, lAudEdit, lInfEdit, clip, fToTape));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::PlayAtMs(LONG lMs)
{
    // The signature has no result pointer, so the export's answer does not reach the caller. The
    // same holds for the two timed methods below.
    qelPlayAtMs(m_lCurChannel, lMs);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::PlayFromToAtMs(LONG lMs, LONG lStart, LONG lEnd)
{
    qelPlayFromToAtMs(m_lCurChannel, lMs, lStart, lEnd);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::RecordAtMs(LONG lMs, LONG lStart, LONG lEnd)
{
    qelRecordAtMs(m_lCurChannel, lMs, lStart, lEnd);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvexX::ShowConfigDialog(LONG hWnd, LONG *pRetVal)
{
    // The 32-bit handle value; the export widens it with its sign.
    qelComPut(pRetVal, qelShowConfigDialog(m_lCurChannel, (uint32_t)hWnd));
    return S_OK;
}

// Accepted for compatibility; the channel set is the configuration's.
HRESULT STDMETHODCALLTYPE COrvexX::EnableChannels(LONG, LONG, LONG, LONG, LONG, LONG)
{
    // No argument is read and no state changes.
    return S_OK;
}

// The raw record: the ten fields and the text go in, the channel's answer
// comes back through the same pointers.
HRESULT STDMETHODCALLTYPE COrvexX::Orvex(LONG *pctCmd, LONG *pcfFlags, LONG *plSpeed,
                                         LONG *pdwVideoChannels, LONG *pdwAudioChannels,
                                         LONG *pdwInfoChannels, LONG *pdwCmdAlt, LONG *pdwPosition,
                                         LONG *pdwStart, LONG *pdwEnd, BSTR *pbstrID, LONG *plRtn)
{
    ::Orvex record;
    // Clears the text area along with the fields, so what is not set below goes to the channel as
    // zero.
    memset(&record, 0, sizeof(record));
    record.dwMagic = ORVEX_MAGIC;
    record.dwSize = ORVEX_SIZE;
    // The record itself names no channel; the channel to address is the first argument of
    // qelOrvex.
    record.dwChannel = -1;
    // A null pointer counts as 0 on the way in. The casts keep the bit pattern: -1 goes in as
    // 0xFFFFFFFF and comes back as -1.
    record.ctCmd = pctCmd ? (uint32_t)*pctCmd : 0;
    record.cfFlags = pcfFlags ? (uint32_t)*pcfFlags : 0;
    record.lSpeed = plSpeed ? *plSpeed : 0;
    record.dwVideoChannels = pdwVideoChannels ? (uint32_t)*pdwVideoChannels : 0;
    record.dwAudioChannels = pdwAudioChannels ? (uint32_t)*pdwAudioChannels : 0;
    record.dwInfoChannels = pdwInfoChannels ? (uint32_t)*pdwInfoChannels : 0;
    record.dwCmdAlt = pdwCmdAlt ? (uint32_t)*pdwCmdAlt : 0;
    record.dwPosition = pdwPosition ? *pdwPosition : 0;
    record.dwStart = pdwStart ? *pdwStart : 0;
    record.dwEnd = pdwEnd ? *pdwEnd : 0;
    // The text is reached by its byte offset from the start of the record, so the offset and
    // length constants must match the struct's layout.
    char *text = (char *)&record + ORVEX_TEXT_OFFSET;
    // At most 1039 bytes and the zero: the area's last byte stays zero.
    qelComText(pbstrID ? *pbstrID : NULL, text, ORVEX_TEXT_LEN);

    LONG r = qelOrvex(m_lCurChannel, &record);

    // Fields are copied back whatever r says, so after a failed command the caller sees what the
    // record then holds.
    qelComPut(pctCmd, (LONG)record.ctCmd);
    qelComPut(pcfFlags, (LONG)record.cfFlags);
    qelComPut(plSpeed, record.lSpeed);
    qelComPut(pdwVideoChannels, (LONG)record.dwVideoChannels);
    qelComPut(pdwAudioChannels, (LONG)record.dwAudioChannels);
    qelComPut(pdwInfoChannels, (LONG)record.dwInfoChannels);
    qelComPut(pdwCmdAlt, (LONG)record.dwCmdAlt);
    qelComPut(pdwPosition, record.dwPosition);
    qelComPut(pdwStart, record.dwStart);
    qelComPut(pdwEnd, record.dwEnd);
    // With a null pointer the text that came back is dropped.
    if (pbstrID) {
        text[ORVEX_TEXT_LEN - 1] = 0;   // the channel may have filled the area
        // An in/out BSTR: the old string was already converted into the record, so it can be freed
        // before being replaced. The caller must pass null or a string from the SysAllocString
        // family; a literal would break here.
        SysFreeString(*pbstrID);
        *pbstrID = qelComBstr(text);
    }
    qelComPut(plRtn, r);
    return S_OK;
}
