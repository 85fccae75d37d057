// Shared by the method files of the control: the channel exports, and a
// pointer adapter from the automation LONG to the exports' 32-bit types.
#ifndef QEL_ACTIVEX_METHODS_H
#define QEL_ACTIVEX_METHODS_H

#include "qelcom.h"
#include "qel.h"
#include "qelapi.h"
#include <string.h>

// A LONG out-pointer handed to an export whatever 32-bit type it takes.
struct QelLongPtr
{
    LONG *p;
    template <class T> operator T *() const
    {
        static_assert(sizeof(T) == sizeof(LONG), "a 32-bit target");
        return reinterpret_cast<T *>(p);
    }
};
static inline QelLongPtr qelPtr(LONG *p)
{
    return QelLongPtr{p};
}

// A method whose export takes the current channel only.
#define QEL_CHANNEL_GET(Method, Export)                          \
    HRESULT STDMETHODCALLTYPE COrvexX::Method(LONG *result)      \
    {                                                            \
        LONG r = Export(m_lCurChannel);                          \
        qelComPut(result, r);                                    \
        return S_OK;                                             \
    }

// A method whose export takes the current channel and one value.
#define QEL_CHANNEL_SET(Method, Export)                          \
    HRESULT STDMETHODCALLTYPE COrvexX::Method(LONG value, LONG *result) \
    {                                                            \
        LONG r = Export(m_lCurChannel, value);                   \
        qelComPut(result, r);                                    \
        return S_OK;                                             \
    }

// A method whose export writes a text of the current channel into a
// zero-filled buffer of Size bytes; the result is that text, cut to fit.
#define QEL_CHANNEL_TEXT(Method, Export, Size)                   \
    HRESULT STDMETHODCALLTYPE COrvexX::Method(BSTR *result)      \
    {                                                            \
        char text[Size] = {0};                                   \
        Export(m_lCurChannel, text);                             \
        text[Size - 1] = 0;                                      \
        qelComPutBstr(result, qelComBstr(text));                 \
        return S_OK;                                             \
    }

#endif
