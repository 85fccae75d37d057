// Text conversions between the automation strings and the 8-bit ANSI
// buffers of the channel exports.
#include "qelcom.h"
#include <string.h>
#include <string>

// Turns automation strings into ANSI bytes in zero-filled buffers, and ANSI text back into new
// strings. Both buffer writers go through this conversion, which caps the input, measures,
// converts and cuts at the first zero. The cap counts wide characters, and one of them can become
// several bytes, so both writers trim the byte count again.
static std::string toAnsi(BSTR text, UINT maxChars)
{
    if (!text)
        return std::string();
    UINT len = SysStringLen(text);
    if (len > maxChars)
        len = maxChars;
    if (len == 0)
        return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text, (int)len, NULL, 0, NULL, NULL);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text, (int)len, &out[0], n, NULL, NULL);
    // An embedded zero ends the text, as it would for the export.
    size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return out;
}

void qelComText(BSTR text, char *buffer, size_t size)
{
    memset(buffer, 0, size);
    if (size == 0)
        return;
    std::string s = toAnsi(text, (UINT)(size - 1));
    if (s.size() > size - 1)
        s.resize(size - 1);
    memcpy(buffer, s.data(), s.size());
}

void qelComClipName(BSTR name, char *buffer, size_t size)
{
    memset(buffer, 0, size);
    std::string s = toAnsi(name, 8);
    if (s.size() > 8)
        s.resize(8);
    memcpy(buffer, s.data(), s.size() < size ? s.size() : size - 1);
}

// Null and empty text both give an allocated string of length 0, so NULL means that the allocation
// failed. The caller owns the result.
BSTR qelComBstr(const char *text)
{
    if (!text)
        text = "";
    int len = (int)strlen(text);
    int n = len ? MultiByteToWideChar(CP_ACP, 0, text, len, NULL, 0) : 0;
    BSTR out = SysAllocStringLen(NULL, n);
    if (out && n)
        MultiByteToWideChar(CP_ACP, 0, text, len, out, n);
    return out;
}
