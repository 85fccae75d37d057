// Persistence of the property map: only the extent, "_cx" and "_cy" as
// VT_UI4, in a stream (IPersistStreamInit) or in the "Contents" stream of
// a storage (IPersistStorage). Stream layout, the one that forms saved
// with earlier builds of the control hold: a format word (0x0800), then
// the two 32-bit values as they are, without type tags.
#include "qelcom.h"

// Written at the head of each save and used as the highest version that a load accepts.
static const DWORD kStreamVersion = 0x0800;
// Load and Save must use the same name, or a saved control could not be found again.
static const WCHAR kContents[] = L"Contents";

static HRESULT readAll(IStream *stream, void *data, ULONG size)
{
    // IStream may succeed and still deliver fewer bytes, for example at the end of the stream, so
    // the count is compared too.
    ULONG got = 0;
    HRESULT hr = stream->Read(data, size, &got);
    if (FAILED(hr))
        return hr;
    return got == size ? S_OK : STG_E_READFAULT;
}

static HRESULT writeAll(IStream *stream, const void *data, ULONG size)
{
    // A short write with a success code becomes an error, so a cut record is not reported as
    // saved.
    ULONG put = 0;
    HRESULT hr = stream->Write(data, size, &put);
    if (FAILED(hr))
        return hr;
    return put == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT COrvexX::loadProperties(IStream *stream)
{
    if (!stream)
        return E_POINTER;
    DWORD version;
    HRESULT hr = readAll(stream, &version, sizeof(version));
    if (FAILED(hr))
        return hr;
    // Versions up to 0x0800 are read with the same layout; 0x0801 and above are refused before the
    // values are touched.
    if (version > kStreamVersion)
        return E_FAIL;
    // Both values are read into locals first. A stream that ends halfway leaves m_extent and
    // m_dirty as they were.
    ULONG values[2];
    hr = readAll(stream, values, sizeof(values));
    if (FAILED(hr))
        return hr;
    m_extent.cx = (LONG)values[0];
    m_extent.cy = (LONG)values[1];
    m_dirty = FALSE;
    return S_OK;
}

HRESULT COrvexX::saveProperties(IStream *stream)
{
    if (!stream)
        return E_POINTER;
    HRESULT hr = writeAll(stream, &kStreamVersion, sizeof(kStreamVersion));
    // The casts keep the bits, so a negative extent survives the round trip through the unsigned
    // form.
    ULONG values[2] = {(ULONG)m_extent.cx, (ULONG)m_extent.cy};
    if (SUCCEEDED(hr))
        hr = writeAll(stream, values, sizeof(values));
    return hr;
}

/* ---- IPersistStreamInit -------------------------------------------------- */

QEL_DELEGATING_UNKNOWN_IMPL(OrvexPersistStream)

HRESULT STDMETHODCALLTYPE OrvexPersistStream::GetClassID(CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_OrvexX;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStream::IsDirty()
{
    // S_FALSE is also a success code, so callers must compare with S_OK; SUCCEEDED would be true
    // either way.
    return obj->m_dirty ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStream::Load(LPSTREAM stream)
{
    return obj->loadProperties(stream);
}

HRESULT STDMETHODCALLTYPE OrvexPersistStream::Save(LPSTREAM stream, BOOL clearDirty)
{
    HRESULT hr = obj->saveProperties(stream);
    // A failed save, or one made as a copy, leaves the control dirty.
    if (SUCCEEDED(hr) && clearDirty)
        obj->m_dirty = FALSE;
    return hr;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStream::GetSizeMax(ULARGE_INTEGER *size)
{
    if (!size)
        return E_POINTER;
    // 4 bytes of version and 2 times 4 of values: 12, the exact size rather than an estimate.
    size->QuadPart = sizeof(DWORD) + 2 * sizeof(ULONG);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStream::InitNew()
{
    // The extent keeps the value it already has; only the dirty mark is reset.
    obj->m_dirty = FALSE;
    return S_OK;
}

/* ---- IPersistStorage ----------------------------------------------------- */

QEL_DELEGATING_UNKNOWN_IMPL(OrvexPersistStorage)

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::GetClassID(CLSID *clsid)
{
    // Goes through the stream object so that both interfaces name the same class.
    return obj->m_persistStream.GetClassID(clsid);
}

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::IsDirty()
{
    return obj->m_dirty ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::InitNew(IStorage *storage)
{
    qelComHold(&obj->m_storage, storage);
    obj->m_dirty = FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::Load(IStorage *storage)
{
    if (!storage)
        return E_POINTER;
    IStream *stream = NULL;
    // Streams inside a storage must be opened with exclusive sharing. A missing "Contents" stream
    // fails here, before any state changes.
    HRESULT hr = storage->OpenStream(kContents, NULL, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr))
        return hr;
    hr = obj->loadProperties(stream);
    stream->Release();
    // The storage is kept only after a good load; InitNew serves as the shared step that stores it
    // and clears the dirty mark.
    if (SUCCEEDED(hr))
        InitNew(storage);
    return hr;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::Save(IStorage *storage, BOOL)
{
    if (!storage)
        return E_POINTER;
    IStream *stream = NULL;
    // STGM_CREATE replaces a stream of that name left by an earlier save instead of failing on it.
    HRESULT hr = storage->CreateStream(kContents, STGM_WRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE,
                                       0, 0, &stream);
    if (FAILED(hr))
        return hr;
    // The dirty mark stays set; SaveCompleted clears it once the container has finished the whole
    // save.
    hr = obj->saveProperties(stream);
    stream->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::SaveCompleted(IStorage *storage)
{
    // Null means that the container keeps the storage the control already has.
    if (storage)
        InitNew(storage);
    obj->m_dirty = FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE OrvexPersistStorage::HandsOffStorage()
{
    // Clearing the pointer makes a second call harmless; a later SaveCompleted can supply a
    // storage again.
    if (obj->m_storage) {
        obj->m_storage->Release();
        obj->m_storage = NULL;
    }
    return S_OK;
}
