// XML files read back with MSXML (see xmlcheck.h).
#include "xmlcheck.h"
#include <windows.h>
#include <msxml2.h>

// msxml6's DOM document
static const CLSID kDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};

// Must match the type of the pointer handed to CoCreateInstance, because the cast to void ** hides
// any mismatch from the compiler.
static const IID kIXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Owns one COM reference to the parsed document, taken in xmlLoad and given back in xmlFree.
struct XmlDoc {
    IXMLDOMDocument2 *doc;
};

// Converts to UTF-8 and leaves the BSTR for the caller to free. Null gives an empty string.
static std::string narrow(BSTR b)
{
    if (!b)
        return std::string();
    // With length -1 the count includes the terminator: "abc" gives n = 4 and a string of 3.
    int n = WideCharToMultiByte(CP_UTF8, 0, b, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, b, -1, &s[0], n, nullptr, nullptr);
    return s;
}

// The caller must free the result with SysFreeString or hand it to a VARIANT that is cleared.
static BSTR wide(const std::string &s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    // SysAllocStringLen adds room for a terminator itself, so n - 1 characters leave space for the
    // n written next.
    BSTR b = SysAllocStringLen(nullptr, n - 1);
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, b, n);
    return b;
}

XmlDoc *xmlLoad(const std::string &path, std::string *error)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IXMLDOMDocument2 *doc = nullptr;
    if (FAILED(CoCreateInstance(kDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                                (void **)&doc))) {
        if (error)
            *error = "no XML parser";
        return nullptr;
    }
    // Loading synchronously means the result and the parse error are final when load returns.
    doc->put_async(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    VARIANT file;
    VariantInit(&file);
    file.vt = VT_BSTR;
    file.bstrVal = wide(path);
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = doc->load(file, &ok);
    // Also frees the BSTR that wide allocated.
    VariantClear(&file);
    // A malformed document can give S_FALSE, which FAILED does not catch, so the flag is tested as
    // well.
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        if (error) {
            IXMLDOMParseError *pe = nullptr;
            BSTR reason = nullptr;
            if (SUCCEEDED(doc->get_parseError(&pe)) && pe) {
                pe->get_reason(&reason);
                pe->Release();
            }
            *error = "not well-formed: " + narrow(reason);
            SysFreeString(reason);
        }
        doc->Release();
        return nullptr;
    }
    return new XmlDoc{doc};
}

void xmlFree(XmlDoc *d)
{
    if (!d)
        return;
    d->doc->Release();
    delete d;
}

int xmlCount(XmlDoc *d, const std::string &xpath)
{
    IXMLDOMNodeList *list = nullptr;
    BSTR q = wide(xpath);
    HRESULT hr = d->doc->selectNodes(q, &list);
    SysFreeString(q);
    // A bad expression gives -1, which keeps it apart from a valid one that selects nothing and
    // gives 0.
    if (FAILED(hr) || !list)
        return -1;
    long n = 0;
    list->get_length(&n);
    list->Release();
    return (int)n;
}

static IXMLDOMNode *first(XmlDoc *d, const std::string &xpath)
{
    IXMLDOMNode *node = nullptr;
    BSTR q = wide(xpath);
    HRESULT hr = d->doc->selectSingleNode(q, &node);
    SysFreeString(q);
    // No match is reported as S_FALSE, a success code, hence the exact comparison. The caller
    // releases the node.
    return hr == S_OK ? node : nullptr;
}

std::string xmlText(XmlDoc *d, const std::string &xpath)
{
    IXMLDOMNode *node = first(d, xpath);
    if (!node)
        return "<none>";
    BSTR t = nullptr;
    node->get_text(&t);
    std::string s = narrow(t);
    SysFreeString(t);
    node->Release();
    return s;
}

std::string xmlChildNames(XmlDoc *d, const std::string &xpath)
{
    IXMLDOMNode *node = first(d, xpath);
    if (!node)
        return "<none>";
    std::string out;
    IXMLDOMNode *c = nullptr;
    node->get_firstChild(&c);
    while (c) {
        DOMNodeType t;
        c->get_nodeType(&t);
        // Text and comment nodes are passed over, so indentation between elements does not matter.
        if (t == NODE_ELEMENT) {
            BSTR name = nullptr;
            c->get_nodeName(&name);
            if (!out.empty())
                out += ",";
            out += narrow(name);
            SysFreeString(name);
        }
        // The sibling has to be fetched before the current node is released.
        IXMLDOMNode *next = nullptr;
        c->get_nextSibling(&next);
        c->Release();
        c = next;
    }
    node->Release();
    return out;
}
