// The registrar: runs a registration script resource (type "REGISTRY")
// over the registry, to register or to unregister. The script language is
// the usual one of COM servers:
//
//   HKCR { NoRemove CLSID { ForceRemove {guid} = s 'text' { val Name = s 'x' } } }
//
// A key may carry ForceRemove (registration first deletes the whole key),
// NoRemove (unregistration keeps it) or Delete (registration deletes it);
// values are s (string) or d (number). %MODULE% in a name or value is the
// library's full path, %% a percent sign. Names and values are substituted
// after the script is split into tokens, so a path cannot change its shape.
#include "qelcom.h"
#include "scoped.h"
#include <string>
#include <vector>

namespace {

// Reads the script resource, turns it into a tree of Root, Key and Value, and then walks that tree
// against the registry. Lexer hands out one token at a time and leaves the text of a word in its
// word member until a later one overwrites it; Parser pulls those tokens recursively and builds
// the tree. qelComRunScript drives both and touches the registry only after the whole script has
// parsed, so a syntax error changes nothing. registerKey and unregisterKey then recurse over the
// same tree, the first stopping at a failed write, the second carrying on regardless.
enum Token { TkEnd, TkOpen, TkClose, TkEquals, TkWord, TkBad };

struct Lexer
{
    const std::wstring &text;
    size_t pos = 0;
    std::wstring word;

    explicit Lexer(const std::wstring &t) : text(t) {}

    Token next()
    {
        while (pos < text.size() && iswspace(text[pos]))
            pos++;
        if (pos >= text.size())
            return TkEnd;
        WCHAR c = text[pos];
        if (c == L'{' && !startsGuid())
            return pos++, TkOpen;
        if (c == L'}')
            return pos++, TkClose;
        if (c == L'=')
            return pos++, TkEquals;
        word.clear();
        if (c == L'\'') {
            pos++;
            for (;;) {
                // An unclosed quote gives TkBad, which no caller accepts, so the parse fails.
                if (pos >= text.size())
                    return TkBad;
                // A doubled quote stands for one: 'it''s' yields it's. Braces, equals signs and
                // spaces inside quotes are plain text.
                if (text[pos] == L'\'') {
                    if (pos + 1 < text.size() && text[pos + 1] == L'\'') {
                        word += L'\'';
                        pos += 2;
                        continue;
                    }
                    pos++;
                    return TkWord;
                }
                word += text[pos++];
            }
        }
        if (c == L'{') {            // a GUID key name, braces included
            size_t end = text.find(L'}', pos);
            word = text.substr(pos, end - pos + 1);
            pos = end + 1;
            return TkWord;
        }
        while (pos < text.size() && !iswspace(text[pos]) && text[pos] != L'=' &&
               text[pos] != L'{' && text[pos] != L'}')
            word += text[pos++];
        return TkWord;
    }

    // A bare "{...}" key name (a GUID) rather than the start of a block.
    bool startsGuid() const
    {
        // A GUID has 36 characters between its braces, so the closing one lies 37 past the opening
        // one; anything else, such as "{ NoRemove CLSID", opens a block.
        size_t end = text.find(L'}', pos);
        if (end == std::wstring::npos || end - pos != 37)
            return false;
        for (size_t i = pos + 1; i < end; i++)
            if (!iswxdigit(text[i]) && text[i] != L'-')
                return false;
        return true;
    }
};

struct Value
{
    std::wstring name;      // empty: the default value
    bool isNumber = false;
    std::wstring text;
    DWORD number = 0;
};

struct Key
{
    std::wstring name;
    bool forceRemove = false, noRemove = false, deleteKey = false;
    bool hasDefault = false;
    Value defaultValue;
    std::vector<Value> values;
    std::vector<Key> subkeys;
};

struct Root
{
    HKEY hkey;
    std::vector<Key> keys;
};

class Parser
{
public:
    Parser(const std::wstring &text, const std::wstring &module) : lex(text), module(module) {}

    bool parse(std::vector<Root> &roots)
    {
        for (Token t = lex.next(); t != TkEnd; t = lex.next()) {
            if (t != TkWord)
                return false;
            Root root;
            root.hkey = rootKey(lex.word);
            // No predefined root handle is NULL, so NULL can stand for an unknown name, which
            // fails the script.
            if (!root.hkey || lex.next() != TkOpen)
                return false;
            // With no owner, a val directly under a root is refused.
            if (!parseBlock(root.keys, NULL))
                return false;
            roots.push_back(root);
        }
        return true;
    }

private:
    Lexer lex;
    const std::wstring &module;

    static HKEY rootKey(const std::wstring &name)
    {
        if (!lstrcmpiW(name.c_str(), L"HKCR") || !lstrcmpiW(name.c_str(), L"HKEY_CLASSES_ROOT"))
            return HKEY_CLASSES_ROOT;
        if (!lstrcmpiW(name.c_str(), L"HKCU") || !lstrcmpiW(name.c_str(), L"HKEY_CURRENT_USER"))
            return HKEY_CURRENT_USER;
        if (!lstrcmpiW(name.c_str(), L"HKLM") || !lstrcmpiW(name.c_str(), L"HKEY_LOCAL_MACHINE"))
            return HKEY_LOCAL_MACHINE;
        if (!lstrcmpiW(name.c_str(), L"HKU") || !lstrcmpiW(name.c_str(), L"HKEY_USERS"))
            return HKEY_USERS;
        return NULL;
    }

    // Works from one percent sign to the next: a%%b gives a%b, and an unknown name such as %X% is
    // copied unchanged. A percent sign with no partner stays. Inserted text is not scanned again,
    // so percent signs in the module path survive.
    std::wstring substitute(const std::wstring &in) const
    {
        std::wstring out;
        for (size_t i = 0; i < in.size(); i++) {
            if (in[i] != L'%') {
                out += in[i];
                continue;
            }
            size_t end = in.find(L'%', i + 1);
            if (end == std::wstring::npos) {
                out += in[i];
                continue;
            }
            std::wstring var = in.substr(i + 1, end - i - 1);
            if (var.empty())
                out += L'%';
            else if (!lstrcmpiW(var.c_str(), L"MODULE"))
                out += module;
            else
                out += in.substr(i, end - i + 1);
            i = end;
        }
        return out;
    }

    // After "=": a type letter and the value.
    bool parseValue(Value &v)
    {
        if (lex.next() != TkWord)
            return false;
        std::wstring type = lex.word;
        if (lex.next() != TkWord)
            return false;
        std::wstring text = substitute(lex.word);
        if (!lstrcmpiW(type.c_str(), L"s")) {
            v.text = text;
        } else if (!lstrcmpiW(type.c_str(), L"d")) {
            v.isNumber = true;
            // Base 0 lets the prefix choose: 0x10 is 16, 010 is 8 and 10 is 10. Text that starts
            // with no number gives 0.
            v.number = wcstoul(text.c_str(), NULL, 0);
        } else {
            return false;
        }
        return true;
    }

    // Keys and values up to the closing brace.
    bool parseBlock(std::vector<Key> &keys, Key *owner)
    {
        // Each round starts with t holding a token already read. Children are parsed into the
        // local key, which joins keys only once it is complete, so the owner pointer passed down
        // never points into a vector that may still grow and move its elements.
        Token t = lex.next();
        for (;;) {
            if (t == TkClose)
                return true;
            if (t != TkWord)
                return false;
            if (!lstrcmpiW(lex.word.c_str(), L"val")) {
                if (!owner || lex.next() != TkWord)
                    return false;
                Value v;
                v.name = substitute(lex.word);
                if (lex.next() != TkEquals || !parseValue(v))
                    return false;
                owner->values.push_back(v);
                t = lex.next();
                continue;
            }
            Key key;
            for (;;) {
                if (!lstrcmpiW(lex.word.c_str(), L"ForceRemove"))
                    key.forceRemove = true;
                else if (!lstrcmpiW(lex.word.c_str(), L"NoRemove"))
                    key.noRemove = true;
                else if (!lstrcmpiW(lex.word.c_str(), L"Delete"))
                    key.deleteKey = true;
                else
                    break;
                if (lex.next() != TkWord)
                    return false;
            }
            key.name = substitute(lex.word);
            // One token of lookahead: if it is neither an equals sign nor an opening brace, it
            // belongs to the next entry or closes this block, and the loop handles it.
            t = lex.next();
            if (t == TkEquals) {
                key.hasDefault = true;
                if (!parseValue(key.defaultValue))
                    return false;
                t = lex.next();
            }
            if (t == TkOpen) {
                if (!parseBlock(key.subkeys, &key))
                    return false;
                t = lex.next();
            }
            keys.push_back(key);
        }
    }
};

LONG setValue(HKEY key, const Value &v)
{
    const WCHAR *name = v.name.empty() ? NULL : v.name.c_str();
    if (v.isNumber)
        return RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE *)&v.number, sizeof(DWORD));
    // The size is in bytes and counts the terminator: abc takes (3 + 1) * 2 = 8.
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE *)v.text.c_str(),
                          (DWORD)((v.text.size() + 1) * sizeof(WCHAR)));
}

// Writes the default value, the named values and then the subkeys, depth first. The first error
// ends the walk and is returned, but what was already written stays.
LONG registerKey(HKEY parent, const Key &k)
{
    if (k.forceRemove || k.deleteKey) {
        LONG rc = RegDeleteTreeW(parent, k.name.c_str());
        if (rc == ERROR_SUCCESS)
            RegDeleteKeyW(parent, k.name.c_str());
        // Delete ends here with success whatever the deletion returned, so a key that was never
        // there is no error.
        if (k.deleteKey)
            return ERROR_SUCCESS;
    }
    HKEY created;
    // Opens the key if it already exists, so registering again overwrites values rather than
    // failing.
    LONG rc = RegCreateKeyExW(parent, k.name.c_str(), 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &created, NULL);
    if (rc != ERROR_SUCCESS)
        return rc;
    UniqueKey key(created);
    if (k.hasDefault)
        rc = setValue(key.get(), k.defaultValue);
    for (size_t i = 0; rc == ERROR_SUCCESS && i < k.values.size(); i++)
        rc = setValue(key.get(), k.values[i]);
    for (size_t i = 0; rc == ERROR_SUCCESS && i < k.subkeys.size(); i++)
        rc = registerKey(key.get(), k.subkeys[i]);
    return rc;
}

void unregisterKey(HKEY parent, const Key &k)
{
    // A Delete entry creates nothing at registration, so there is nothing to undo.
    if (k.deleteKey)
        return;
    // The whole tree goes without visiting the script's subkeys. NoRemove wins over ForceRemove
    // and takes the path below.
    if (k.forceRemove && !k.noRemove) {
        RegDeleteTreeW(parent, k.name.c_str());
        RegDeleteKeyW(parent, k.name.c_str());
        return;
    }
    HKEY opened;
    if (RegOpenKeyExW(parent, k.name.c_str(), 0, KEY_READ | KEY_WRITE, &opened) != ERROR_SUCCESS)
        return;
    DWORD subkeys = 0;
    {
        UniqueKey key(opened);
        // Subkeys go first, so that the count taken below covers only those that remain.
        for (size_t i = 0; i < k.subkeys.size(); i++)
            unregisterKey(key.get(), k.subkeys[i]);
        for (size_t i = 0; i < k.values.size(); i++)
            RegDeleteValueW(key.get(), k.values[i].name.c_str());
        RegQueryInfoKeyW(key.get(), NULL, NULL, NULL, &subkeys, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    }
    // A key that still holds keys of others stays.
    if (!k.noRemove && subkeys == 0)
        RegDeleteKeyW(parent, k.name.c_str());
}

} // namespace

HRESULT qelComRunScript(UINT resourceId, BOOL doRegister)
{
    HINSTANCE inst = qelComInstance();
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
    if (!res)
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL mem = LoadResource(inst, res);
    const char *bytes = mem ? (const char *)LockResource(mem) : NULL;
    DWORD size = SizeofResource(inst, res);
    if (!bytes)
        return E_FAIL;

    // The first call only measures. The resource is passed with its length, so no terminator is
    // relied on, and the text is then cut at the first NUL so that padding does not reach the
    // lexer.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes, (int)size, NULL, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, (int)size, &text[0], n);
    if (text.find(L'\0') != std::wstring::npos)
        text.resize(text.find(L'\0'));

    WCHAR path[MAX_PATH];
    DWORD len = GetModuleFileNameW(inst, path, MAX_PATH);
    // A return of MAX_PATH means the path was truncated, and a cut path must not be registered.
    if (len == 0 || len >= MAX_PATH)
        return E_FAIL;
    std::wstring module(path, len);

    std::vector<Root> roots;
    // The parser keeps references to text and module, so both must outlive it.
    Parser parser(text, module);
    if (!parser.parse(roots))
        return DISP_E_EXCEPTION;

    for (size_t r = 0; r < roots.size(); r++) {
        for (size_t i = 0; i < roots[r].keys.size(); i++) {
            if (doRegister) {
                LONG rc = registerKey(roots[r].hkey, roots[r].keys[i]);
                if (rc != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(rc);
            } else {
                // Unregistration reports no errors, so this path ends in S_OK even if some keys
                // remain.
                unregisterKey(roots[r].hkey, roots[r].keys[i]);
            }
        }
    }
    return S_OK;
}
