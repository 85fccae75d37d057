// The store's file writer: keys and values are collected in memory and
// laid out as one XML document when the store is closed. Keys nest by the
// backslash-separated path; sibling keys may share a name (a rename can
// make them so), and a path step then names the first of them.
#include "koutil.h"
#include "scoped.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <memory>

namespace {

struct XmlNode {
    std::string name;
    bool isValue = false;
    bool isDword = false;
    std::string text;
    uint32_t dword = 0;
    std::vector<std::unique_ptr<XmlNode>> children;
};

struct XmlStore {
    std::string path;
    XmlNode root;
};

XmlNode *childKey(XmlNode *parent, const std::string &name)
{
    for (auto &c : parent->children)
        if (!c->isValue && c->name == name)
            return c.get();
    return nullptr;
}

// Walks key's path from the root; creates missing steps when asked.
XmlNode *findKey(XmlStore *s, const char *key, bool create)
{
    if (!key || !key[0])
        return nullptr;
    XmlNode *node = &s->root;
    const char *p = key;
    while (*p) {
        const char *end = strchr(p, '\\');
        std::string step = end ? std::string(p, end - p) : std::string(p);
        p = end ? end + 1 : p + step.size();
        if (step.empty())
            continue;
        XmlNode *next = childKey(node, step);
        if (!next) {
            if (!create)
                return nullptr;
            node->children.push_back(std::make_unique<XmlNode>());
            next = node->children.back().get();
            next->name = step;
        }
        node = next;
    }
    return node == &s->root ? nullptr : node;
}

XmlNode *valueNode(XmlNode *key, const char *name)
{
    for (auto &c : key->children)
        if (c->isValue && c->name == name)
            return c.get();
    key->children.push_back(std::make_unique<XmlNode>());
    XmlNode *v = key->children.back().get();
    v->name = name;
    v->isValue = true;
    return v;
}

// The store's texts are in the ANSI code page; the file is UTF-8.
std::wstring widen(const std::string &s)
{
    if (s.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

void appendUtf8(std::string &out, wchar_t c)
{
    char buf[8];
    int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, buf, sizeof(buf), nullptr, nullptr);
    out.append(buf, n > 0 ? n : 0);
}

bool nameChar(wchar_t c, bool first)
{
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_')
        return true;
    return !first && ((c >= L'0' && c <= L'9') || c == L'-' || c == L'.');
}

// An element name for any text: characters a name cannot hold, and an
// underscore that would read as the start of such an escape, become
// "_xHHHH_".
std::string encodeName(const std::string &name)
{
    std::wstring w = widen(name);
    if (w.empty())
        return "_";
    std::string out;
    for (size_t i = 0; i < w.size(); i++) {
        wchar_t c = w[i];
        bool escapeUnderscore = c == L'_' && i + 1 < w.size() && w[i + 1] == L'x';
        if (nameChar(c, i == 0) && !escapeUnderscore) {
            out += (char)c;
        } else {
            char buf[16];
            snprintf(buf, sizeof(buf), "_x%04X_", (unsigned)c);
            out += buf;
        }
    }
    return out;
}

std::string encodeText(const std::string &text)
{
    std::wstring w = widen(text);
    std::string out;
    for (wchar_t c : w) {
        switch (c) {
        case L'&': out += "&amp;"; break;
        case L'<': out += "&lt;"; break;
        case L'>': out += "&gt;"; break;
        case L'"': out += "&quot;"; break;
        case L'\t': out += "&#9;"; break;
        case L'\n': out += "&#10;"; break;
        case L'\r': out += "&#13;"; break;
        default:
            // XML has no way to carry the other control characters
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
                out += ' ';
            else
                appendUtf8(out, c);
        }
    }
    return out;
}

void writeNode(std::string &out, const XmlNode &n, int depth)
{
    std::string indent(depth * 2, ' ');
    std::string name = encodeName(n.name);
    if (n.isValue) {
        if (n.isDword)
            out += indent + "<" + name + " type=\"dword\">" + std::to_string(n.dword) + "</" + name + ">\n";
        else
            out += indent + "<" + name + " type=\"string\">" + encodeText(n.text) + "</" + name + ">\n";
        return;
    }
    if (n.children.empty()) {
        out += indent + "<" + name + "/>\n";
        return;
    }
    out += indent + "<" + name + ">\n";
    for (auto &c : n.children)
        writeNode(out, *c, depth + 1);
    out += indent + "</" + name + ">\n";
}

} // namespace

extern "C" KOCFGSTORE koCFGOpen(const char *file, int)
{
    if (!file || !file[0])
        return nullptr;
    XmlStore *s = new XmlStore;
    s->path = file;
    s->root.name = "koCFG";
    return s;
}

// Makes the key (and its parents) and, when a value is to be added, the
// value node named `name` under it. Null with *rc -1 for no store, key or
// name, or 0 when only the key was asked for.
static XmlNode *addedValue(KOCFGSTORE store, const char *key, const char *name, int addValue,
                           int *rc)
{
    *rc = -1;
    XmlStore *s = (XmlStore *)store;
    if (!s)
        return nullptr;
    XmlNode *k = findKey(s, key, true);
    if (!k)
        return nullptr;
    if (!addValue) {
        *rc = 0;
        return nullptr;
    }
    if (!name || !name[0])
        return nullptr;
    return valueNode(k, name);
}

extern "C" int koCFGAddKeyString(KOCFGSTORE store, const char *key, const char *name,
                                 const char *text, int addValue, int)
{
    int rc = 0;
    XmlNode *v = addedValue(store, key, name, addValue, &rc);
    if (!v)
        return rc;
    v->isDword = false;
    v->text = text ? text : "";
    return 0;
}

extern "C" int koCFGAddKeyDword(KOCFGSTORE store, const char *key, const char *name,
                                uint32_t value, int addValue, int)
{
    int rc = 0;
    XmlNode *v = addedValue(store, key, name, addValue, &rc);
    if (!v)
        return rc;
    v->isDword = true;
    v->dword = value;
    v->text.clear();
    return 0;
}

extern "C" int koCFGRenameKey(KOCFGSTORE store, const char *parent, const char *oldName,
                              const char *newName)
{
    XmlStore *s = (XmlStore *)store;
    if (!s || !oldName || !oldName[0] || !newName || !newName[0])
        return -1;
    XmlNode *p = (parent && parent[0]) ? findKey(s, parent, false) : &s->root;
    if (!p)
        return -1;
    XmlNode *k = childKey(p, oldName);
    if (!k)
        return -1;
    k->name = newName;
    return 0;
}

extern "C" int koCFGClose(KOCFGSTORE store, int write)
{
    XmlStore *s = (XmlStore *)store;
    if (!s)
        return -1;
    int rc = 0;
    if (write) {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        writeNode(out, s->root, 0);
        UniqueFile h(CreateFileA(s->path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, NULL));
        if (!h) {
            rc = -1;
        } else {
            DWORD done = 0;
            if (!WriteFile(h.get(), out.data(), (DWORD)out.size(), &done, NULL) || done != out.size())
                rc = -1;
        }
    }
    delete s;
    return rc;
}
