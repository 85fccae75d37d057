// Class factory of the control: plain and aggregated instances. The
// factory is static; only LockServer counts towards the module lock.
#include "qelcom.h"
#include <new>

namespace {

struct OrvexFactory : public IClassFactory
{
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory *>(this);
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = NULL;
        // An aggregator may only ask for the inner unknown.
        if (outer && !IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        COrvexX *control = new (std::nothrow) COrvexX(outer);
        if (!control)
            return E_OUTOFMEMORY;
        HRESULT hr = control->m_inner.QueryInterface(riid, ppv);
        control->m_inner.Release();   // the constructor's reference
        return hr;
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            qelComLock();
        else
            qelComUnlock();
        return S_OK;
    }
};

OrvexFactory g_factory;

} // namespace

HRESULT qelComGetFactory(REFIID riid, void **object)
{
    return g_factory.QueryInterface(riid, object);
}
