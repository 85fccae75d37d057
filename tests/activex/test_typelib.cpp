// The type library resource of qel.dll, read back with the system's own
// type library reader.
#include "axsupport.h"
#include <map>
#include <vector>

// Reads the built library back through the system and compares its type library, the control's
// late-bound interface and its embedded resources with fixed expectations. The fixture opens the
// type library from the file path of the loaded module, and two tests walk from that to the
// coclass and the dual interface. The dispatch test creates a live control and checks names and a
// call through it instead. The resource test needs no fixture and works on the module handle. Type
// infos, attributes and strings obtained on the way are given back by hand.
class TypeLibTest : public AxTest {
protected:
    ITypeLib *lib = nullptr;
    void SetUp() override
    {
        AxTest::SetUp();
        WCHAR path[MAX_PATH];
        GetModuleFileNameW(axQel(), path, MAX_PATH);
        // REGKIND_NONE reads the library without registering it, so the test leaves the registry
        // as it was.
        ASSERT_EQ(S_OK, LoadTypeLibEx(path, REGKIND_NONE, &lib));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, and lib is then still null.
        if (lib)
            lib->Release();
        AxTest::TearDown();
    }
    // Returns the help text and, on request, the name. An id of -1 asks about the type itself, any
    // other about that member. The caller of GetDocumentation owns both strings, so they are
    // copied first and freed here; a missing help text comes back as an empty string.
    std::string doc(ITypeInfo *info, MEMBERID id, std::string *name = nullptr)
    {
        BSTR n = nullptr, d = nullptr;
        info->GetDocumentation(id, &n, &d, nullptr, nullptr);
        if (name)
            *name = axText(n);
        std::string out = d ? axText(d) : "";
        SysFreeString(n);
        SysFreeString(d);
        return out;
    }
};

TEST_F(TypeLibTest, LibraryAndCoclass)
{
    TLIBATTR *attr = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_VEDULib));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    EXPECT_EQ(1033u, attr->lcid);
    lib->ReleaseTLibAttr(attr);
    BSTR name = nullptr, help = nullptr;
    // Index -1 describes the library itself instead of one of its types.
    lib->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    EXPECT_EQ("VEDULib", axText(name));
    EXPECT_EQ("VEDU OrvexX ActiveX Control", axText(help));
    SysFreeString(name);
    SysFreeString(help);
    // The two are the coclass and the dual interface. The latter's vtable face is reached by
    // reference and does not count separately.
    EXPECT_EQ(2u, lib->GetTypeInfoCount());

    ITypeInfo *coclass = nullptr;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_OrvexX, &coclass));
    TYPEATTR *ta = nullptr;
    coclass->GetTypeAttr(&ta);
    EXPECT_EQ(TKIND_COCLASS, ta->typekind);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ(1, ta->cImplTypes);
    coclass->ReleaseTypeAttr(ta);
    std::string cname;
    EXPECT_EQ("OrvexX ActiveX Class", doc(coclass, -1, &cname));
    EXPECT_EQ("OrvexX", cname);
    INT flags = 0;
    coclass->GetImplTypeFlags(0, &flags);
    EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE ref;
    ITypeInfo *def = nullptr;
    // The reference handle has meaning only to the type info that issued it, so coclass must also
    // resolve it.
    coclass->GetRefTypeOfImplType(0, &ref);
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(ref, &def));
    def->GetTypeAttr(&ta);
    EXPECT_TRUE(IsEqualGUID(ta->guid, IID_IOrvexX));
    def->ReleaseTypeAttr(ta);
    def->Release();
    coclass->Release();
}

// The dual interface: 112 methods, in dispid order, the four without a
// result argument, and the automation signature of a few.
TEST_F(TypeLibTest, DualInterfaceMethods)
{
    ITypeInfo *disp = nullptr;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(IID_IOrvexX, &disp));
    TYPEATTR *ta = nullptr;
    disp->GetTypeAttr(&ta);
    // Asked for by its IID, a dual interface presents its dispatch face, which is why the vtable
    // has to be fetched separately below.
    EXPECT_EQ(TKIND_DISPATCH, ta->typekind);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    disp->ReleaseTypeAttr(ta);
    EXPECT_EQ("IOrvexX Interface", doc(disp, -1));

    // the vtable face of the dual interface
    HREFTYPE ref;
    ITypeInfo *vt = nullptr;
    // Index -1 is the special request for the other half of a dual interface.
    ASSERT_EQ(S_OK, disp->GetRefTypeOfImplType(-1, &ref));
    ASSERT_EQ(S_OK, disp->GetRefTypeInfo(ref, &vt));
    vt->GetTypeAttr(&ta);
    EXPECT_EQ(TKIND_INTERFACE, ta->typekind);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    // Fatal on a mismatch, because the loop below runs over exactly 112 indexes.
    ASSERT_EQ(112, ta->cFuncs);
    vt->ReleaseTypeAttr(ta);

    std::map<std::string, MEMBERID> ids;
    std::vector<std::string> noResult;
    MEMBERID last = 0;
    short lastSlot = -1;
    for (UINT i = 0; i < 112; i++) {
        FUNCDESC *fd = nullptr;
        ASSERT_EQ(S_OK, vt->GetFuncDesc(i, &fd));
        std::string name;
        std::string help = doc(vt, fd->memid, &name);
        // The unsigned type matters: as signed char, a byte above 127 would be negative and pass
        // the test.
        for (unsigned char ch : help)
            EXPECT_LT(ch, 128) << name;
        // Ids must grow but may skip values: RecordAtMs has 0x72, which is 114, although there are
        // only 112 methods.
        EXPECT_GT(fd->memid, last) << name;
        EXPECT_GT(fd->oVft / 8, lastSlot) << name;
        // oVft is a byte offset and a slot is 8 bytes in a 64-bit build. IUnknown takes three
        // slots and IDispatch four, so the first method sits in slot 7, at offset 56, and the last
        // in slot 118.
        EXPECT_EQ(7 + (int)i, fd->oVft / 8) << name;
        last = fd->memid;
        lastSlot = fd->oVft / 8;
        ids[name] = fd->memid;
        // A result travels as the last parameter, marked retval. The count is tested first so that
        // a method without parameters does not index element -1.
        bool retval = fd->cParams > 0 &&
                      (fd->lprgelemdescParam[fd->cParams - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
        if (!retval)
            noResult.push_back(name);
        vt->ReleaseFuncDesc(fd);
    }
    vt->Release();
    disp->Release();

    const std::pair<const char *, MEMBERID> expected[] = {
        {"GetMaxChannels", 0x1}, {"SetCurChannel", 0x2}, {"GetNextClip", 0x24},
        {"GetLastChangeMs", 0x2a}, {"ValueSupported", 0x2f}, {"GetAudioPeakRMS", 0x43},
        {"GetVideoTBCChroma", 0x56}, {"GetQELVersion", 0x62}, {"PercentageToQELSpeed", 0x69},
        {"EnableChannels", 0x6b}, {"ValueSet2", 0x6c}, {"Orvex", 0x6e}, {"PlayAtMs", 0x6f},
        {"PlayFromToAtMs", 0x71}, {"RecordAtMs", 0x72}};
    // Looking up an absent name inserts 0, which no expected id equals, so a missing method fails
    // here under its name.
    for (const auto &e : expected)
        EXPECT_EQ(e.second, ids[e.first]) << e.first;
    // The names were collected in vtable order, so this pins their order as well as the set.
    EXPECT_EQ((std::vector<std::string>{"EnableChannels", "PlayAtMs", "PlayFromToAtMs", "RecordAtMs"}),
              noResult);
}

// Names resolve through the control's IDispatch to the same dispids.
TEST_F(TypeLibTest, ControlDispatchNames)
{
    IOrvexX *ctl = axCreate();
    ASSERT_NE(nullptr, ctl);
    UINT count = 0;
    EXPECT_EQ(S_OK, ctl->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    LPOLESTR names[] = {(LPOLESTR)L"RecordAtMs"};
    DISPID id = 0;
    EXPECT_EQ(S_OK, ctl->GetIDsOfNames(IID_NULL, names, 1, 1033, &id));
    EXPECT_EQ(0x72, id);
    LPOLESTR bad[] = {(LPOLESTR)L"NoSuchMethod"};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, ctl->GetIDsOfNames(IID_NULL, bad, 1, 1033, &id));

    // Invoke: QELSpeedToPercentage(-65520) through the dispatch path
    VARIANT arg, result;
    VariantInit(&arg);
    VariantInit(&result);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = -65520;
    // One positional argument and no named ones.
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    EXPECT_EQ(S_OK, ctl->Invoke(0x68, IID_NULL, 1033, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
    EXPECT_EQ(VT_R8, V_VT(&result));
    // 65520 is full play speed, so its negative is exactly -100 percent and can be compared
    // without a tolerance.
    EXPECT_EQ(-100.0, V_R8(&result));
    ctl->Release();
}

// The resources the control and its registration use.
TEST(ResourceTest, ControlResources)
{
    HMODULE qel = axQel();
    ASSERT_NE(nullptr, qel);
    char text[32] = {0};
    // The returned length leaves out the terminator.
    EXPECT_EQ(4, LoadStringA(qel, 100, text, sizeof(text)));
    EXPECT_STREQ("VEDU", text);
    EXPECT_NE(nullptr, FindResourceA(qel, MAKEINTRESOURCEA(102), "REGISTRY"));
    EXPECT_NE(nullptr, FindResourceA(qel, MAKEINTRESOURCEA(1), "TYPELIB"));

    // A DIB section keeps the colour depth stored in the resource; an ordinary bitmap could take
    // the display's and would not fill the DIBSECTION below.
    HBITMAP bmp = (HBITMAP)LoadImageA(qel, MAKEINTRESOURCEA(101), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(nullptr, bmp);
    DIBSECTION dib = {};
    GetObjectA(bmp, sizeof(dib), &dib);
    EXPECT_EQ(16, dib.dsBmih.biWidth);
    EXPECT_EQ(16, dib.dsBmih.biHeight);
    EXPECT_EQ(4, dib.dsBmih.biBitCount);
    DeleteObject(bmp);

    // dialog 103: an extended template without items, 400 by 300 at 0,0
    HRSRC res = FindResourceA(qel, MAKEINTRESOURCEA(103), (LPCSTR)RT_DIALOG);
    ASSERT_NE(nullptr, res);
    // The pointer leads into the loaded module, so there is nothing to free.
    const BYTE *tpl = (const BYTE *)LockResource(LoadResource(qel, res));
    ASSERT_NE(nullptr, tpl);
    // Version 1 followed by 0xFFFF marks an extended template. In that layout the extended style
    // comes before the style, then the item count, the position and the size.
    EXPECT_EQ(1, *(const WORD *)tpl);
    EXPECT_EQ(0xFFFF, *(const WORD *)(tpl + 2));
    DWORD exStyle = *(const DWORD *)(tpl + 8), style = *(const DWORD *)(tpl + 12);
    EXPECT_EQ((DWORD)WS_EX_CONTROLPARENT, exStyle);
    EXPECT_EQ((DWORD)(WS_CHILD | DS_SETFONT), style);
    EXPECT_EQ(0, *(const WORD *)(tpl + 16));
    EXPECT_EQ(0, *(const short *)(tpl + 18));
    EXPECT_EQ(0, *(const short *)(tpl + 20));
    EXPECT_EQ(400, *(const short *)(tpl + 22));
    EXPECT_EQ(300, *(const short *)(tpl + 24));

    char path[MAX_PATH];
    GetModuleFileNameA(qel, path, MAX_PATH);
    DWORD size = GetFileVersionInfoSizeA(path, nullptr);
    ASSERT_GT(size, 0u);
    // fixed will point into this buffer, which must therefore outlive the checks.
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void **)&fixed, &len));
    // MAKELONG takes the low word first, so this is 4.2; with the next line the file version reads
    // 4.2.0.377.
    EXPECT_EQ(MAKELONG(2, 4), fixed->dwFileVersionMS);
    EXPECT_EQ(MAKELONG(377, 0), fixed->dwFileVersionLS);
    EXPECT_EQ(MAKELONG(2, 4), fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);
}
