/*
 * orvexx.h - the native face of the automation control.
 *
 * The control's primary vtable is IOrvexX (IUnknown, IDispatch, then the
 * 112 automation methods in dispid order) followed by fourteen methods that
 * the type library does not describe. IDispatch cannot reach them; a C++
 * client that holds an IOrvexX pointer of the control casts it to
 * IOrvexXNative to call them. No virtual destructor anywhere in the chain:
 * it would shift the slots.
 *
 * Every method answers S_OK; the result of the work is in its last
 * pointer argument (a null pointer there is skipped).
 */
#ifndef ORVEXX_H
#define ORVEXX_H

#include <windows.h>
#include <ole2.h>
#include "vedu.h"

struct Orvex;

#ifdef __cplusplus
struct IOrvexXNative : public IOrvexX
{
    /* result := qelOrvex(current channel, record); the record unchanged */
    virtual HRESULT STDMETHODCALLTYPE OrvexRecord(struct Orvex *record, LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPresets(LONG *video, LONG *audio, LONG *info,
                                                        LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE BlankAllClipIds(LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChangeXferMs(LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordStopFileName(BSTR clipName, BSTR fileName,
                                                         LONG duration, LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxInternalChannels(LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxNetworkChannels(LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSuperImpose(LONG ignored, LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSuperImpose(LONG ignored, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorLogMs(LONG *result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetErrorLog(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfErrors(LONG *count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorLength(LONG *first, LONG *result) = 0;
    /* the ten pointers of qelGetError, passed through */
    virtual HRESULT STDMETHODCALLTYPE GetError(LONG *index, LONG *value, char *text,
                                               WORD *part1, WORD *part2, WORD *part3,
                                               WORD *part4, WORD *part5, WORD *part6,
                                               WORD *part7) = 0;
};

/* Slot of the first native method: IUnknown 3, IDispatch 4, IOrvexX 112. */
#define ORVEXX_FIRST_NATIVE_SLOT 119
#endif

#endif /* ORVEXX_H */
