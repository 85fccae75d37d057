// A text made by the engine's formatter, and the binary-to-text codec.
#include "sqlwrap.h"
#include <windows.h>
#include <string.h>

// Holds a text made by SQLite's formatter, and converts bytes to and from a text free of NUL and
// quote characters. The binary class keeps a single heap buffer that is either raw or encoded,
// with m_encoded telling which. getEncoded and getBinary convert it on demand, so a pointer
// obtained from one shows different content after the other has run. Setting new content or
// clearing frees the buffer.
CSQLite3Buffer::CSQLite3Buffer() : m_text(nullptr) {}

CSQLite3Buffer::~CSQLite3Buffer()
{
    clear();
}

void CSQLite3Buffer::clear()
{
    if (m_text) {
        sqlite3_free(m_text);
        m_text = nullptr;
    }
}

// The previous text is freed first, so it must not be among the arguments. Returns null when
// SQLite runs out of memory.
const char *CSQLite3Buffer::format(const char *format, ...)
{
    clear();
    va_list args;
    va_start(args, format);
    m_text = sqlite3_vmprintf(format, args);
    va_end(args);
    return m_text;
}

CSQLite3Binary::CSQLite3Binary()
    : m_buffer(nullptr), m_binaryLength(0), m_bufferLength(0), m_encodedLength(0), m_encoded(false)
{
}

CSQLite3Binary::~CSQLite3Binary()
{
    clear();
}

void CSQLite3Binary::clear()
{
    if (m_buffer) {
        HeapFree(GetProcessHeap(), 0, m_buffer);
        m_buffer = nullptr;
    }
    m_binaryLength = 0;
    m_bufferLength = 0;
    m_encodedLength = 0;
    m_encoded = false;
}

unsigned char *CSQLite3Binary::allocBuffer(int length)
{
    clear();
    m_binaryLength = length;
    // Sized for the encoded form from the start, so getEncoded can write back into the same
    // buffer. One byte needs at most 4: offset, two for an escape, and NUL; 3 + 257 / 254 gives 4.
    m_bufferLength = 3 + (257 * length) / 254;
    m_buffer = (unsigned char *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)m_bufferLength);
    if (!m_buffer)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory", false);
    m_encoded = false;
    return m_buffer;
}

void CSQLite3Binary::setBinary(const unsigned char *data, int length)
{
    m_buffer = allocBuffer(length);
    memcpy(m_buffer, data, (size_t)length);
}

void CSQLite3Binary::setEncoded(const unsigned char *text)
{
    clear();
    m_encodedLength = (int)strlen((const char *)text);
    m_bufferLength = m_encodedLength + 1;
    m_buffer = (unsigned char *)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)m_bufferLength);
    if (!m_buffer)
        throw CSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory", false);
    memcpy(m_buffer, text, (size_t)m_bufferLength);
    m_encoded = true;
}

const unsigned char *CSQLite3Binary::getEncoded()
{
    if (!m_encoded) {
        unsigned char *raw = (unsigned char *)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)(m_binaryLength + 1));
        if (!raw)
            throw CSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory", false);
        // Encoding can grow the data, so it reads from a copy; in place it could overwrite bytes
        // not yet read.
        memcpy(raw, m_buffer, (size_t)m_binaryLength);
        m_encodedLength = encodeBinary(raw, m_binaryLength, m_buffer);
        HeapFree(GetProcessHeap(), 0, raw);
        m_encoded = true;
    }
    return m_buffer;
}

const unsigned char *CSQLite3Binary::getBinary()
{
    if (m_encoded) {
        // decoding never grows the text, so it runs in place
        m_binaryLength = decodeBinary(m_buffer, m_buffer);
        if (m_binaryLength == -1)
            throw CSQLite3Exception(CPPSQLITE_ERROR, "Cannot decode binary", false);
        m_encoded = false;
    }
    return m_buffer;
}

// The length is known only once the text is decoded, so asking for it may switch the buffer to raw
// form.
int CSQLite3Binary::getBinaryLength()
{
    getBinary();
    return m_binaryLength;
}

// Subtracts one offset from every byte, chosen so that few results are 0, 1 or a quote, and
// escapes those as 1 followed by 1, 2 or 3. The offset comes first in the output. Bytes 00 41 take
// offset 1 and become 01 FF 40, length 3.
int CSQLite3Binary::encodeBinary(const unsigned char *in, int n, unsigned char *out)
{
    if (n <= 0) {
        out[0] = 'x';
        out[1] = 0;
        return 1;
    }
    int count[256] = {0};
    for (int i = 0; i < n; i++)
        count[in[i]]++;
    int best = 1, bestCount = n + 1;
    // The offset is itself written out, so it can be neither 0 nor a quote.
    for (int e = 1; e < 256; e++) {
        if (e == '\'')
            continue;
        int c = count[e] + count[(e + 1) & 0xff] + count[(e + '\'') & 0xff];
        if (c < bestCount) {
            bestCount = c;
            best = e;
            if (c == 0)
                break;
        }
    }
    int j = 0;
    out[j++] = (unsigned char)best;
    for (int i = 0; i < n; i++) {
        int x = (in[i] - best) & 0xff;
        if (x == 0) {
            out[j++] = 1;
            out[j++] = 1;
        } else if (x == 1) {
            out[j++] = 1;
            out[j++] = 2;
        } else if (x == '\'') {
            out[j++] = 1;
            out[j++] = 3;
        } else {
            out[j++] = (unsigned char)x;
        }
    }
    out[j] = 0;
    return j;
}

int CSQLite3Binary::decodeBinary(const unsigned char *in, unsigned char *out)
{
    int e = *in++;
    // A lone 'x' means empty data; followed by more bytes, 'x' is an ordinary offset.
    if (e == 'x' && *in == 0)
        return 0;
    int i = 0;
    int c;
    while ((c = *in++) != 0) {
        if (c == 1) {
            // A 1 at the very end reads the NUL here and returns -1, which keeps the loop from
            // running past the text.
            c = *in++;
            if (c == 1)
                c = 0;
            else if (c == 2)
                c = 1;
            else if (c == 3)
                c = '\'';
            else
                return -1;
        }
        out[i++] = (unsigned char)((c + e) & 0xff);
    }
    return i;
}
