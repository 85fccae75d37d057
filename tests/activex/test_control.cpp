// The control as a C++ client sees it: its interfaces, aggregation, the
// native methods after the dual interface, out-parameters and conversions,
// checked against what the channel modules received.
#include "axsupport.h"
#include "qelapi.h"
#include "records.h"
#include "simlib.h"
#include <math.h>
#include <algorithm>
#include <vector>

// Fixture for the tests that need no channels of their own making. The control comes straight from
// axCreate with one reference, which the fixture holds. A test gives back the interfaces it
// queried but not ctl itself, or TearDown would release the object twice.
class ControlTest : public AxTest {
protected:
    IOrvexX *ctl = nullptr;
    void SetUp() override
    {
        AxTest::SetUp();
        ctl = axCreate();
        // A fatal failure here skips the test body, but TearDown still runs. That is why ctl
        // starts as null and is tested before its release.
        ASSERT_NE(nullptr, ctl);
    }
    void TearDown() override
    {
        if (ctl)
            ctl->Release();
        // The base goes last, the reverse of SetUp, so the control is released while what the base
        // set up still stands.
        AxTest::TearDown();
    }
};

// Checks two COM rules of QueryInterface: an answered interface leads back to the same IUnknown
// pointer, and a refused one gives E_NOINTERFACE with the out-pointer nulled.
TEST_F(ControlTest, AnswersTheControlInterfaces)
{
    const IID *iids[] = {&IID_IUnknown, &IID_IDispatch, &IID_IOrvexX, &IID_IViewObjectEx,
                         &IID_IViewObject2, &IID_IViewObject, &IID_IOleInPlaceObjectWindowless,
                         &IID_IOleInPlaceObject, &IID_IOleWindow, &IID_IOleInPlaceActiveObject,
                         &IID_IOleControl, &IID_IOleObject, &IID_IPersistStreamInit, &IID_IPersist,
                         &IID_ISpecifyPropertyPages, &IID_IQuickActivate, &IID_IPersistStorage,
                         &IID_IDataObject, &IID_IProvideClassInfo, &IID_IProvideClassInfo2};
    IUnknown *identity = nullptr;
    // This reference is held through the loop, so the address compared below belongs to a live
    // object.
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IUnknown, (void **)&identity));
    for (const IID *iid : iids) {
        IUnknown *p = nullptr;
        EXPECT_EQ(S_OK, ctl->QueryInterface(*iid, (void **)&p));
        // Fatal, because p is called on the next lines and a null would crash the whole run.
        ASSERT_NE(nullptr, p);
        IUnknown *back = nullptr;
        p->QueryInterface(IID_IUnknown, (void **)&back);
        EXPECT_EQ(identity, back);   // one object
        back->Release();
        p->Release();
    }
    identity->Release();
    // No connection points goes with the null event GUID that GetGUID answers in the next test: a
    // container has no events to hook up.
    const IID *absent[] = {&IID_IConnectionPointContainer, &IID_ISupportErrorInfo, &IID_IPropertyNotifySink};
    for (const IID *iid : absent) {
        // Starts as a non-null value, so the null check below proves the control wrote the
        // pointer. A pointer left alone would still be 1.
        IUnknown *p = (IUnknown *)1;
        EXPECT_EQ(E_NOINTERFACE, ctl->QueryInterface(*iid, (void **)&p));
        EXPECT_EQ(nullptr, p);
    }
}

// The OLE faces a container uses: misc status, the extent from dialog 103
// persisted as _cx/_cy, class info, quick activation.
TEST_F(ControlTest, OleFacesAndPersistedExtent)
{
    IOleObject *ole = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IOleObject, (void **)&ole));
    DWORD misc = 0;
    EXPECT_EQ(S_OK, ole->GetMiscStatus(DVASPECT_CONTENT, &misc));
    // The same number must come back from QuickActivate further down and stand in the registry
    // under MiscStatus\1, where 1 is DVASPECT_CONTENT. A change of the flags has to reach all
    // three places.
    EXPECT_EQ(131473u, misc);
    SIZEL natural = {};
    EXPECT_EQ(S_OK, ole->GetExtent(DVASPECT_CONTENT, &natural));
    // Only the shape is checked, since dialog units turn into a size by way of the dialog's font,
    // which can differ between machines.
    EXPECT_GT(natural.cx, natural.cy);       // 400 by 300 dialog units
    EXPECT_GT(natural.cy, 0);
    CLSID clsid;
    EXPECT_EQ(S_OK, ole->GetUserClassID(&clsid));
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_OrvexX));

    SIZEL size = {12345, 6789};
    EXPECT_EQ(S_OK, ole->SetExtent(DVASPECT_CONTENT, &size));
    IPersistStreamInit *ps = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IPersistStreamInit, (void **)&ps));
    // IsDirty answers S_OK for changed and S_FALSE for unchanged, so the two checks read the other
    // way round from a bool. SetExtent makes the control dirty, and Save with TRUE as its second
    // argument clears that state.
    EXPECT_EQ(S_OK, ps->IsDirty());
    IStream *stream = nullptr;
    // TRUE ties the memory block to the stream: releasing the stream frees it, so the handle
    // fetched below is locked and unlocked but not freed.
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    EXPECT_EQ(S_OK, ps->Save(stream, TRUE));
    EXPECT_EQ(S_FALSE, ps->IsDirty());
    ULARGE_INTEGER max;
    ps->GetSizeMax(&max);
    STATSTG st;
    stream->Stat(&st, STATFLAG_NONAME);
    // GetSizeMax has to cover what Save writes, as a container may reserve that much beforehand.
    // Here the bound is exact: 12 bytes on both sides.
    EXPECT_EQ(max.QuadPart, st.cbSize.QuadPart);
    // the saved form: the format word and the two values, untagged
    {
        // Three DWORDs of 4 bytes. Fatal, because the next lines read words[0] to words[2] from
        // the block.
        ASSERT_EQ(12u, st.cbSize.QuadPart);
        HGLOBAL mem = nullptr;
        ASSERT_EQ(S_OK, GetHGlobalFromStream(stream, &mem));
        const DWORD *words = (const DWORD *)GlobalLock(mem);
        // The layout is pinned value by value because documents saved with the control hold these
        // bytes. With the extent 12345 by 6789 the words are 0x0800, 12345, 6789.
        EXPECT_EQ(0x0800u, words[0]);
        EXPECT_EQ(12345u, words[1]);
        EXPECT_EQ(6789u, words[2]);
        GlobalUnlock(mem);
    }

    // a second control loads the extent
    IOrvexX *other = axCreate();
    ASSERT_NE(nullptr, other);
    IPersistStreamInit *ps2 = nullptr;
    other->QueryInterface(IID_IPersistStreamInit, (void **)&ps2);
    LARGE_INTEGER zero = {};
    // Save left the stream position behind its 12 bytes. Without going back to the start, Load
    // would find nothing to read.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(S_OK, ps2->Load(stream));
    IOleObject *ole2 = nullptr;
    other->QueryInterface(IID_IOleObject, (void **)&ole2);
    SIZEL loaded = {};
    ole2->GetExtent(DVASPECT_CONTENT, &loaded);
    EXPECT_EQ(12345, loaded.cx);
    EXPECT_EQ(6789, loaded.cy);

    // and through a storage
    ILockBytes *bytes = nullptr;
    IStorage *stg = nullptr;
    // The storage lives in memory too, on a byte array that frees its block with its last release,
    // so no file is left behind.
    ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes));
    ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg));
    IPersistStorage *pstg = nullptr;
    ctl->QueryInterface(IID_IPersistStorage, (void **)&pstg);
    EXPECT_EQ(S_OK, pstg->Save(stg, FALSE));
    // In the IPersistStorage protocol a Save is closed by SaveCompleted, and until then the object
    // must not write to its storage. Null names no new storage.
    EXPECT_EQ(S_OK, pstg->SaveCompleted(nullptr));
    // The second control already has 12345 from the stream. Setting 1 by 1 first makes sure that
    // the 12345 read afterwards came from the storage.
    SIZEL reset = {1, 1};
    ole2->SetExtent(DVASPECT_CONTENT, &reset);
    IPersistStorage *pstg2 = nullptr;
    other->QueryInterface(IID_IPersistStorage, (void **)&pstg2);
    EXPECT_EQ(S_OK, pstg2->Load(stg));
    ole2->GetExtent(DVASPECT_CONTENT, &loaded);
    EXPECT_EQ(12345, loaded.cx);
    // Makes the control let go of the storage before the test releases it below.
    pstg2->HandsOffStorage();
    pstg2->Release();
    pstg->Release();
    stg->Release();
    bytes->Release();

    IQuickActivate *qa = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IQuickActivate, (void **)&qa));
    // All zero apart from the size: the container offers no client site, no sinks and no ambient
    // values, and quick activation still has to succeed. Both cbSize fields must be set, since
    // they tell the callee which structure it was given.
    QACONTAINER container = {};
    container.cbSize = sizeof(container);
    QACONTROL control = {};
    control.cbSize = sizeof(control);
    EXPECT_EQ(S_OK, qa->QuickActivate(&container, &control));
    EXPECT_EQ(131473u, control.dwMiscStatus);
    // The control promises to cover its whole area with a solid background, so a container need
    // not paint behind it. The Draw check at the end of the file looks at that background.
    EXPECT_EQ((DWORD)(VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE), control.dwViewStatus);
    qa->Release();

    IProvideClassInfo2 *pci = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IProvideClassInfo2, (void **)&pci));
    ITypeInfo *ci = nullptr;
    ASSERT_EQ(S_OK, pci->GetClassInfo(&ci));
    TYPEATTR *ta = nullptr;
    ci->GetTypeAttr(&ta);
    // The type info has to be that of the coclass, not of its interface, hence the comparison with
    // the CLSID.
    EXPECT_TRUE(IsEqualGUID(ta->guid, CLSID_OrvexX));
    // The attributes belong to the type info and go back through it, so this comes before its
    // release.
    ci->ReleaseTypeAttr(ta);
    ci->Release();
    GUID src;
    EXPECT_EQ(S_OK, pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &src));
    EXPECT_TRUE(IsEqualGUID(src, GUID_NULL));   // no events
    pci->Release();

    ole2->Release();
    ps2->Release();
    other->Release();
    stream->Release();
    ps->Release();
    ole->Release();
}

// An outer object that counts its own references.
struct Outer : public IUnknown {
    // Begins at 1 for the test's own hold. The object sits on the stack, so Release counts down
    // without deleting, and the test can read the number at any point.
    LONG refs = 1;
    // The control's inner unknown, filled in by CreateInstance with one reference, which the test
    // releases at its end. QueryInterface passes requests on to it, so it must be set before
    // anything but IUnknown is asked for.
    IUnknown *inner = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        // IUnknown is the one interface answered here, which makes this object the identity of the
        // whole. The rest comes from the inner unknown, and what that hands out counts its
        // references here.
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST_F(ControlTest, Aggregation)
{
    IClassFactory *factory = axFactory();
    ASSERT_NE(nullptr, factory);
    Outer outer;
    // Non-null at first, so that the null after the refusal is seen to be written by the factory.
    void *p = (void *)1;
    // With an outer object the factory must be asked for IUnknown, since that is how the outer
    // gets the inner unknown that does not delegate back to it. Any other interface is refused, as
    // IOrvexX is here.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IOrvexX, &p));
    EXPECT_EQ(nullptr, p);
    // Creating the aggregate leaves the outer count at 1: the control must not hold a reference on
    // its outer object, or the two would keep each other alive. The 2 checked after the next query
    // relies on this.
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, (void **)&outer.inner));
    factory->Release();

    IOrvexX *agg = nullptr;
    ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_IOrvexX, (void **)&agg));
    EXPECT_EQ(2, outer.refs);          // the interface counts on the outer object
    IUnknown *unk = nullptr;
    // The request goes from the control's interface to Outer::QueryInterface and comes back with
    // the outer object. The count goes from 2 to 3 and, after the release, back to 2, so the
    // IOleObject query below makes it 3 again.
    agg->QueryInterface(IID_IUnknown, (void **)&unk);
    EXPECT_EQ(static_cast<IUnknown *>(&outer), unk);
    unk->Release();
    IOleObject *ole = nullptr;
    EXPECT_EQ(S_OK, agg->QueryInterface(IID_IOleObject, (void **)&ole));
    EXPECT_EQ(3, outer.refs);
    ole->Release();
    // Not a value the control would answer, so the 0 below shows that the out-parameter was
    // written through the aggregated interface.
    LONG ch = -5;
    EXPECT_EQ(S_OK, agg->GetCurChannel(&ch));
    EXPECT_EQ(0, ch);
    agg->Release();
    // Back to the test's own hold: every interface handed out was counted, and given back, on the
    // outer object.
    EXPECT_EQ(1, outer.refs);

    // the inner unknown is not the outer one, and owns the object's life
    IUnknown *innerUnk = nullptr;
    outer.inner->QueryInterface(IID_IUnknown, (void **)&innerUnk);
    EXPECT_EQ(outer.inner, innerUnk);
    innerUnk->Release();
    tsJournalClear();
    // The answer 0 means that the interfaces released above left no hidden reference on the inner
    // object. The control is gone after this and outer.inner must not be used again. Outer has no
    // destructor that would touch it.
    EXPECT_EQ(0u, outer.inner->Release());
}

// The first method after the dual interface sits at its fixed slot.
AX_CHANNEL_TEST(ChannelTest, NativeMethodAfterTheDualInterface)
{
    LONG r = 0;
    ctl->GetMaxChannels(&r);   // opens the channels
    ASSERT_GT(r, 0);
    // A request for value 60000, which the simulated recorder answers with its version text. The
    // journal is cleared afterwards, so what opening the channels sent does not count in the check
    // for exactly one request.
    Orvex record = tsRecord(ctGetValue, cfCmdAlt, 60000);
    tsJournalClear();

    // Calls the method as a client without the header would, by slot number. A COM method takes
    // the object as its first argument, so a plain function type with IOrvexX * in front matches
    // it.
    typedef HRESULT(STDMETHODCALLTYPE * OrvexRecordFn)(IOrvexX *, Orvex *, LONG *);
    void **vtbl = *(void ***)ctl;
    // A method added to or removed from the dual interface would move this slot, and clients
    // compiled against the old table would call the wrong function. New native methods have to go
    // behind the existing ones.
    OrvexRecordFn fn = (OrvexRecordFn)vtbl[ORVEXX_FIRST_NATIVE_SLOT];
    LONG result = -7;
    EXPECT_EQ(S_OK, fn(ctl, &record, &result));
    EXPECT_EQ(0, result);
    EXPECT_STREQ("SimRec 4.2.0", record.arbID + 0);   // answered in the caller's record
    EXPECT_EQ(1u, axCmds(ctGetValue, 60000).size());

    // A cast down from the dual interface, not a query: it takes no reference, so there is nothing
    // to release.
    IOrvexXNative *native = static_cast<IOrvexXNative *>(ctl);
    LONG internal = 0;
    EXPECT_EQ(S_OK, native->GetMaxInternalChannels(&internal));
    // The sync channel is not in this number. GetMaxChannels counts it, so there 8 internal
    // channels give 9, as the next test shows.
    EXPECT_EQ(4, internal);
    EXPECT_EQ(S_OK, native->GetMaxInternalChannels(nullptr));   // null out-pointer skipped
}

// Follows the index through four cases: set before the channels are open, set to one that exists,
// refused by the module, and used by a later request. The HRESULT is S_OK in all of them, so a
// caller has to look at the result parameter.
AX_CHANNEL_TEST(ChannelTest, CurrentChannel)
{
    // In place before GetMaxChannels opens the channels below: the module reports eight, and a
    // command to channel 5 answers 1.
    tsSetModuleScript("qelint.dll channels 8\nqelint.dll Cmd:5 return 1\n");
    LONG r = 7, cur = -1;
    // no channel table yet: the status update answers -1, the index is kept
    EXPECT_EQ(S_OK, ctl->SetCurChannel(99, &r));
    // The -1 of the status update is not passed on. A result of 0 therefore does not prove that
    // the channel exists.
    EXPECT_EQ(0, r);
    ctl->GetCurChannel(&cur);
    EXPECT_EQ(99, cur);
    // no such channel: its export writes no name, the text is empty
    Bstr noName;
    EXPECT_EQ(S_OK, ctl->GetCurChannelName(noName.out()));
    // No name still means an allocated BSTR of length zero, not a null pointer.
    ASSERT_NE(nullptr, noName.b);
    EXPECT_EQ("", noName.text());
    EXPECT_EQ(S_OK, ctl->SetCurChannel(2, &r));
    EXPECT_EQ(0, r);
    ctl->GetMaxChannels(&r);
    EXPECT_EQ(9, r);   // 8 internal and the sync channel
    // the status update answers 1 for index 5: refused
    EXPECT_EQ(S_OK, ctl->SetCurChannel(5, &r));
    EXPECT_EQ(-1, r);
    ctl->GetCurChannel(&cur);
    // The refused index 5 leaves the channel set before it, 2, in force.
    EXPECT_EQ(2, cur);
    // every request goes to the current channel
    tsJournalClear();
    ctl->Pause(&r);
    auto pauses = axCmds(ctPause);
    ASSERT_EQ(1u, pauses.size());
    // In the journal the first argument of a command is the channel it was sent to.
    EXPECT_EQ(2, pauses[0].arg(0));
}

AX_CHANNEL_TEST(ChannelTest, ClipNamesAndClipList)
{
    LONG r = -9;
    // Ten characters for an id field of eight: ABCDEFGHIJ goes out as ABCDEFGH. The comparison
    // below gives the length 8 because a full id need not be followed by a zero.
    Bstr longName(L"ABCDEFGHIJ");
    tsJournalClear();
    EXPECT_EQ(S_OK, ctl->LoadClip(longName.b, 10, &r));
    // Loading a clip reaches the module as a pause command that carries a clip id, so the journal
    // is searched for ctPause.
    auto loads = axCmds(ctPause);
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ(std::string("ABCDEFGH"), std::string(loads[0].record.arbID, 8));

    Bstr empty(L""), spaces(L"        "), none;
    Bstr a(L"CLIPA"), b(L"CLIPB"), file(L"C:\\media\\a.avi");
    // The -1 after the file name leaves the record position open, and 0 and 100 are the first and
    // last positions of the clip. CLIPB gets 10 and 50, which GetClipInfo has to give back below.
    ASSERT_EQ(S_OK, ctl->Insert(a.b, file.b, -1, 0, 100, -1, -1, -1, 0, &r));
    EXPECT_EQ(0, r);
    ASSERT_EQ(S_OK, ctl->Insert(b.b, file.b, -1, 10, 50, -1, -1, -1, 0, &r));

    // empty and eight spaces both ask for the first clip; the walk ends in ""
    Bstr first, first2;
    EXPECT_EQ(S_OK, ctl->GetNextClip(empty.b, first.out()));
    EXPECT_EQ(S_OK, ctl->GetNextClip(spaces.b, first2.out()));
    // Clip ids come back padded with spaces to eight characters, which is why the list is searched
    // for "CLIPA   " and not "CLIPA".
    EXPECT_EQ(8u, first.text().size());
    EXPECT_EQ(first.text(), first2.text());
    std::vector<std::string> ids;
    // Each answer becomes the next question, from "" for the first clip to "" for the end. The
    // limit of 100 turns stops the test if a channel keeps answering names.
    std::wstring last = L"";
    for (int i = 0; i < 100; i++) {
        Bstr lastB(last.c_str()), next;
        ctl->GetNextClip(lastB.b, next.out());
        ASSERT_NE(nullptr, next.b);
        if (next.text().empty())
            break;
        ids.push_back(next.text());
        // Copied out because next goes out of scope at the end of the turn. The length is taken
        // from the BSTR itself.
        last.assign(next.b, SysStringLen(next.b));
    }
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(first.text(), ids.front());
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), "CLIPA   "));
    EXPECT_EQ("CLIPB   ", ids.back());
    Bstr end;
    // Asked without the padding, the last clip is still recognised, and the answer is the empty
    // text that ends a walk.
    Bstr lastClip(L"CLIPB");
    ctl->GetNextClip(lastClip.b, end.out());
    EXPECT_EQ("", end.text());
    EXPECT_EQ(S_OK, ctl->GetNextClip(none.b, nullptr));

    LONG start = -1, stop = -1, v = 0, au = 0, in = 0;
    Bstr fileName;
    EXPECT_EQ(S_OK, ctl->GetClipInfo(b.b, &start, &stop, &v, &au, &in, fileName.out(), &r));
    EXPECT_EQ(0, r);
    EXPECT_EQ(10, start);
    EXPECT_EQ(50, stop);
    EXPECT_EQ("C:\\media\\a.avi", fileName.text());

    // a clip the channel does not know: starts and ends read 0, the name is untouched
    Bstr unknown(L"NOCLIP"), kept(L"kept");
    // Set to 77 so that a 0 afterwards shows the call wrote them. The three nulls stand for values
    // the caller does not want and are skipped.
    start = stop = 77;
    // The address of kept.b is passed directly instead of through out(), so the call gets a BSTR
    // that already holds text and has to leave it alone.
    EXPECT_EQ(S_OK, ctl->GetClipInfo(unknown.b, &start, &stop, nullptr, nullptr, nullptr, &kept.b, &r));
    EXPECT_NE(0, r);
    EXPECT_EQ(0, start);
    EXPECT_EQ(0, stop);
    EXPECT_EQ("kept", kept.text());

    LONG c = 5, m = 5, s = 5, f = 5;
    EXPECT_EQ(S_OK, ctl->GetClipInfoEx(a.b, &c, &m, &s, &f, &r));
    // The method itself succeeds and the refusal is in r. The four values keep their 5, so a
    // caller must test r before reading them.
    EXPECT_EQ(-1, r);
    EXPECT_EQ(5, c);
    EXPECT_EQ(5, m);
    EXPECT_EQ(5, s);
    EXPECT_EQ(5, f);

    // the EDL holds the two inserts
    ctl->EDLResetToStart(&r);
    LONG recIn = -1, playIn = -1, playOut = -1;
    Bstr eclip, efile;
    EXPECT_EQ(S_OK, ctl->EDLGetEdit(&recIn, &playIn, &playOut, nullptr, nullptr, nullptr, eclip.out(),
                                    efile.out(), &r));
    EXPECT_EQ(0, r);
    // The first edit is CLIPA as inserted, 0 to 100. The nulls in the call are outputs this check
    // does not need.
    EXPECT_EQ(0, playIn);
    EXPECT_EQ(100, playOut);
    EXPECT_EQ("C:\\media\\a.avi", efile.text());
}

// Walking the EDL: every edit gives its file name, not only one recorded
// at frame 0; after the end the texts stay as the caller passed them.
AX_CHANNEL_TEST(ChannelTest, EdlWalkGivesEveryEditsTexts)
{
    LONG r = 0;
    const wchar_t *clips[] = {L"EDLA", L"EDLB", L"EDLC"};
    const wchar_t *files[] = {L"C:\\media\\a.avi", L"C:\\media\\b.avi", L"C:\\media\\c.avi"};
    for (int i = 0; i < 3; i++) {
        Bstr clip(clips[i]), file(files[i]);
        // The record position is left open with -1, so the three edits of 100 frames are laid end
        // to end and start at 0, 100 and 200, the numbers in the table below.
        ASSERT_EQ(S_OK, ctl->Insert(clip.b, file.b, -1, 0, 100, -1, -1, -1, 0, &r));
        ASSERT_EQ(0, r);
    }
    // The walk has a position of its own, and each EDLGetEdit moves it on by one edit. Rewinding
    // makes the first call return the first insert.
    ctl->EDLResetToStart(&r);
    // The result repeats the edit's record position, except on the last edit, where it is -1
    // although the outputs are filled. A loop that stops at -1 before using the outputs would lose
    // the last edit.
    struct { LONG result, recordIn; const char *file; } walk[] = {
        {0, 0, "C:\\media\\a.avi"}, {100, 100, "C:\\media\\b.avi"}, {-1, 200, "C:\\media\\c.avi"}};
    for (const auto &w : walk) {
        // Set again on every turn, so a call that wrote nothing would show as -5 and not as the
        // position of the edit before.
        LONG recIn = -5;
        Bstr eclip, efile;
        EXPECT_EQ(S_OK, ctl->EDLGetEdit(&recIn, nullptr, nullptr, nullptr, nullptr, nullptr, eclip.out(),
                                        efile.out(), &r));
        EXPECT_EQ(w.result, r);
        EXPECT_EQ(w.recordIn, recIn);
        EXPECT_EQ(w.file, efile.text()) << w.recordIn;
        EXPECT_NE(nullptr, eclip.b);
    }
    // Past the end the result is again -1, as on the last edit. What tells the two apart is that
    // recIn and both texts are left as they were.
    LONG recIn = -5;
    Bstr keptClip(L"kc"), keptFile(L"kf");
    EXPECT_EQ(S_OK, ctl->EDLGetEdit(&recIn, nullptr, nullptr, nullptr, nullptr, nullptr, &keptClip.b,
                                    &keptFile.b, &r));
    EXPECT_EQ(-1, r);
    EXPECT_EQ(-5, recIn);
    EXPECT_EQ("kc", keptClip.text());
    EXPECT_EQ("kf", keptFile.text());
}

// The raw record: fields and text go out, the whole answer comes back.
AX_CHANNEL_TEST(ChannelTest, RawRecordWritesBackEveryField)
{
    LONG r;
    ctl->GetMaxChannels(&r);
    // the simulated recorder shapes its next answer to value code 60000
    LONG cmd = ctSetValue, flags = cfCmdAlt, speed = -1, v = -1, a = -1, i = -1, alt = gsSimNextReply,
         pos = -1, start = -1, end = -1;
    // Every field of the prepared answer has a number of its own, 11 to 18, so two fields swapped
    // on the way back would be noticed. The text travels to the recorder through the same Orvex
    // method that is under test.
    Bstr shape(L"for=60000 flags=0x10040 speed=11 video=12 audio=13 info=14 cmdalt=15 pos=16 start=17 end=18 text='answered'");
    ASSERT_EQ(S_OK, ctl->Orvex(&cmd, &flags, &speed, &v, &a, &i, &alt, &pos, &start, &end, &shape.b, &r));
    ASSERT_EQ(0, r);

    cmd = ctGetValue;
    flags = cfCmdAlt;
    // The -1 values differ from all the prepared answers, so a field that was not written back
    // would fail its check.
    speed = v = a = i = pos = start = end = -1;
    alt = 60000;
    // More than the record's text can hold, so it has to be cut on the way out. 1500 characters go
    // in and 1039 are sent, with the last place left for the zero.
    std::wstring longText(1500, L'x');
    Bstr text(longText.c_str());
    tsJournalClear();
    // Every argument works both ways. The 1500-character BSTR goes in and is replaced by the
    // 8-character answer, so the caller must pass one that it allocated and may be replaced.
    ASSERT_EQ(S_OK, ctl->Orvex(&cmd, &flags, &speed, &v, &a, &i, &alt, &pos, &start, &end, &text.b, &r));
    EXPECT_EQ(0, r);
    EXPECT_EQ(ctGetValue, cmd);
    EXPECT_EQ(0x10040, flags);
    EXPECT_EQ(11, speed);
    EXPECT_EQ(12, v);
    EXPECT_EQ(13, a);
    EXPECT_EQ(14, i);
    EXPECT_EQ(15, alt);
    EXPECT_EQ(16, pos);
    EXPECT_EQ(17, start);
    EXPECT_EQ(18, end);
    EXPECT_EQ("answered", text.text());

    // what went out: the magic, size 1116, at most 1039 characters and a zero
    auto sent = axCmds(ctGetValue, 60000);
    ASSERT_EQ(1u, sent.size());
    // The journal keeps the record as it was sent. The caller's variables already hold the answer
    // by now and could not show this.
    const Orvex &out = sent[0].record;
    EXPECT_EQ(ORVEX_MAGIC, out.dwMagic);
    EXPECT_EQ(ORVEX_SIZE, out.dwSize);
    EXPECT_EQ(1039u, tsText(out).size());
}

AX_CHANNEL_TEST(ChannelTest, ValuesOutParametersAndTexts)
{
    LONG r = 0, min = -5, max = -5, setting = -5;
    ctl->GetMaxChannels(&r);
    // The lower and upper limits of the value are checked, since they belong to the value itself.
    // The call below shows that a caller may leave out all three outputs.
    EXPECT_EQ(S_OK, ctl->ValueGet(gsTcType, &min, &max, &setting));
    EXPECT_EQ(0, min);
    EXPECT_EQ(127, max);
    EXPECT_EQ(S_OK, ctl->ValueGet(gsTcType, nullptr, nullptr, nullptr));

    tsJournalClear();
    // The two getters differ in nothing but the value code they ask for, so the codes are checked
    // in the journal: hue asks for 502 and chroma for 503, once each.
    ctl->GetVideoTBCHue(&r);
    ctl->GetVideoTBCChroma(&r);
    EXPECT_EQ(1u, axCmds(ctGetValue, 502).size());
    EXPECT_EQ(1u, axCmds(ctGetValue, 503).size());

    Bstr name, state, tc, ver, qn, type;
    EXPECT_EQ(S_OK, ctl->GetCurChannelName(name.out()));
    EXPECT_FALSE(name.text().empty());
    // A stop and a status update first, so that the state text has a known answer.
    ctl->Stop(&r);
    ctl->UpdateStatus(&r);
    ctl->GetCurState(state.out());
    EXPECT_EQ("Stop", state.text());
    ctl->GetCurTC(tc.out());
    EXPECT_FALSE(tc.text().empty());
    ctl->GetQELVersion(ver.out());
    EXPECT_EQ("SimRec 4.2.0", ver.text());
    // a version text longer than 16 characters is cut
    LONG cmd = ctSetValue, flags = cfCmdAlt, sp = -1, v = -1, a = -1, i = -1, alt = gsSimNextReply, pos = -1,
         st = -1, en = -1;
    // Twenty characters for the next answer to value 60000, the code the version text is read
    // from. The caller gets the first 16, so GHIJ is lost. The usual "SimRec 4.2.0" has 12 and
    // fits.
    Bstr shape(L"for=60000 text='0123456789ABCDEFGHIJ'");
    ctl->Orvex(&cmd, &flags, &sp, &v, &a, &i, &alt, &pos, &st, &en, &shape.b, &r);
    Bstr cut;
    ctl->GetQELVersion(cut.out());
    EXPECT_EQ("0123456789ABCDEF", cut.text());
    ctl->GetQNVersion(qn.out());
    EXPECT_EQ("Quorin 2.1", qn.text());
    ctl->GetQELType(type.out());
    EXPECT_EQ("SimRec channel 0", type.text());

    // the file name of a record: the whole of a 100-character name goes out
    IOrvexXNative *native = static_cast<IOrvexXNative *>(ctl);
    // Two characters and 98 letters make the 100.
    std::wstring longFile = L":\\" + std::wstring(98, L'f');
    Bstr clip(L"REC1"), file(longFile.c_str());
    tsJournalClear();
    EXPECT_EQ(S_OK, native->RecordStopFileName(clip.b, file.b, 50, &r));
    auto rs = axCmds(ctRecordStop);
    ASSERT_EQ(1u, rs.size());
    // Searched for inside the sent name and not compared with the whole of it, so text in front of
    // the caller's name is allowed, while a loss at its end is not.
    EXPECT_NE(std::string::npos,
              std::string(rs[0].record.szFileName).find(std::string(":\\") + std::string(98, 'f')))
        << rs[0].record.szFileName;
    // an empty or missing file name is no name: no folder asked, none sent
    Bstr empty(L"");
    // COM treats a null BSTR and an empty one as the same text, so both go through the same
    // checks.
    for (BSTR none : {(BSTR)nullptr, empty.b}) {
        tsJournalClear();
        EXPECT_EQ(S_OK, native->RecordStopFileName(clip.b, none, 50, &r));
        // The folder for recordings is of use only with a name to put behind it. Without one the
        // request for it is left out, but the record stop itself still goes out once.
        EXPECT_TRUE(axCmds(ctGetValue, gsRecordDir).empty());
        rs = axCmds(ctRecordStop);
        ASSERT_EQ(1u, rs.size());
        EXPECT_STREQ("", rs[0].record.szFileName);
    }
}

TEST_F(ControlTest, SpeedConversionsAreExact)
{
    // 100 percent is 65520, so 12.5 percent is 8190 and 9000 percent is 5896800. What does not fit
    // a LONG stops at its limit: 1e12 percent would be about 6.5e14 and gives INT32_MAX. NaN has
    // no place in the range and gives 0.
    struct { double pct; LONG speed; } toSpeed[] = {
        {100.0, 65520}, {12.5, 8190}, {-100.0, -65520}, {0.0, 0}, {9000.0, 5896800},
        {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {1e300, INT32_MAX}, {NAN, 0}};
    for (auto &c : toSpeed) {
        // Different from every expected speed, so the 0 for NaN is seen to be written and not left
        // over.
        LONG s = 12345;
        EXPECT_EQ(S_OK, ctl->PercentageToQELSpeed(c.pct, &s));
        EXPECT_EQ(c.speed, s) << c.pct;
    }
    // The way back, compared without a tolerance: 32760 / 65520 is exactly one half, and the other
    // speeds are whole multiples of 65520.
    struct { LONG speed; double pct; } toPct[] = {
        {5896800, 9000.0}, {-65520, -100.0}, {65520, 100.0}, {0, 0.0}, {32760, 50.0}};
    for (auto &c : toPct) {
        double p = -1;
        EXPECT_EQ(S_OK, ctl->QELSpeedToPercentage(c.speed, &p));
        EXPECT_EQ(c.pct, p) << c.speed;
    }
    EXPECT_EQ(S_OK, ctl->PercentageToQELSpeed(1.0, nullptr));
}

// A window handle value with the high bit set reaches the module's
// Configure sign-extended; Transfer's clip id goes out alone (no name read
// past it).
AX_CHANNEL_TEST(ChannelTest, ConfigDialogHandleAndTransferClip)
{
    LONG r = 0;
    tsJournalClear();
    // As a LONG this handle is negative. Windows handles carry 32 significant bits and are widened
    // with their sign, so the module has to see 0xFFFFFFFFFFFF0010. Filled with zeros,
    // 0x00000000FFFF0010 would be a different value.
    EXPECT_EQ(S_OK, ctl->ShowConfigDialog((LONG)0xFFFF0010, &r));
    auto configures = tsJournalFind("qelint.dll", "Configure");
    ASSERT_EQ(1u, configures.size());
    EXPECT_EQ((int64_t)(int32_t)0xFFFF0010, configures[0].arg(1));

    tsJournalClear();
    // Ten characters again for the eight of the id. The 99 that is cut off must not turn up in the
    // file name, which has to stay empty.
    Bstr clip(L"XFERCLIP99");
    EXPECT_EQ(S_OK, ctl->Transfer(1, 10, 20, 30, -1, -1, -1, clip.b, 0, &r));
    auto transfers = axCmds(ctTransfer);
    ASSERT_EQ(1u, transfers.size());
    EXPECT_EQ(std::string("XFERCLIP"), std::string(transfers[0].record.arbID, 8));
    EXPECT_EQ(0, transfers[0].record.szFileName[0]);
    EXPECT_EQ(10, transfers[0].record.dwPosition);
}

// Timecodes through the family's timecode library, when it is installed.
TEST_F(ControlTest, TimecodeConversions)
{
    // A tree without the library reports the test as skipped instead of failing it.
    if (GetFileAttributesA((tsBinDir() + "horolog.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "horolog.dll is not built in this tree";
    LONG max = 0, frames = 0;
    EXPECT_EQ(S_OK, ctl->TCMaxFrame(tctPAL, &max));
    // Frames count from 0, so the last one of a 24-hour day at 25 frames a second is 2160000 - 1.
    EXPECT_EQ(25 * 86400 - 1, max);
    Bstr tc(L"00:00:03:15"), text;
    EXPECT_EQ(S_OK, ctl->TCToFrame(tc.b, tctPAL, &frames));
    // 3 seconds of 25 frames and 15 more make 90. The call below turns 90 back into the same text.
    EXPECT_EQ(90, frames);
    EXPECT_EQ(S_OK, ctl->TCToString(90, tctPAL, text.out()));
    EXPECT_EQ("00:00:03:15", text.text());
    EXPECT_EQ(S_OK, ctl->TCToFrame(tc.b, tctPAL, nullptr));
}

// A small container: a client site that allows in-place activation in
// its window and counts the notifications.
struct TestSite : public IOleClientSite, public IOleInPlaceSite {
    // The site lives on the stack and is not deleted by Release. Starting at 1, the count must be
    // 1 again at the end of the test, which shows that the control kept no reference.
    LONG refs = 1;
    HWND window = nullptr;
    // 200 wide and 150 high, the size the activated window is measured against.
    RECT pos = {10, 20, 210, 170};
    int inPlaceActivated = 0, uiActivated = 0, uiDeactivated = 0, inPlaceDeactivated = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        // Both bases derive from IUnknown, so the cast has to name one of them. IUnknown is
        // answered through the client site whichever base is asked, which keeps the object's
        // identity to one pointer.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite *>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceSite) || IsEqualIID(riid, IID_IOleWindow))
            *ppv = static_cast<IOleInPlaceSite *>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // Reached by the two successful branches alone, since the refusal has already returned.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
    // Out-pointers are nulled even when the call is refused, as COM asks, so the control does not
    // pick up a stray pointer.
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker **mk) override { *mk = nullptr; return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer **c) override { *c = nullptr; return E_NOINTERFACE; }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND *h) override { *h = window; return S_OK; }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { inPlaceActivated++; return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { uiActivated++; return S_OK; }
    // No frame or document window is offered, so the control has to manage without toolbars and
    // menus. The clip rectangle equals the position, so nothing of the control is cut off.
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc, LPRECT p,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO) override
    {
        *frame = nullptr;
        *doc = nullptr;
        *p = pos;
        *clip = pos;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { uiDeactivated++; return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { inPlaceDeactivated++; return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
};

// One run through the life of an embedded control: site, in-place activation, move, UI activation,
// deactivation, then drawing without a window. The counters in TestSite show which notification
// each step caused.
TEST_F(ControlTest, InPlaceActivationShowsTheDialogFace)
{
    TestSite site;
    // Created without WS_VISIBLE, so nothing appears on screen. Parent, size and existence of the
    // child can be checked on a hidden window as well.
    site.window = CreateWindowExA(0, "STATIC", "container", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, site.window);
    IOleObject *ole = nullptr;
    IOleInPlaceObject *inPlace = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IOleObject, (void **)&ole));
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IOleInPlaceObject, (void **)&inPlace));
    // The control takes part in activation through this site, so it is set before the first verb.
    EXPECT_EQ(S_OK, ole->SetClientSite(&site));
    HWND face = nullptr;
    EXPECT_EQ(E_FAIL, inPlace->GetWindow(&face));   // not active yet

    EXPECT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.window, &site.pos));
    EXPECT_EQ(1, site.inPlaceActivated);
    // In-place activation alone must not claim the user interface. That happens with
    // OLEIVERB_UIACTIVATE below.
    EXPECT_EQ(0, site.uiActivated);
    ASSERT_EQ(S_OK, inPlace->GetWindow(&face));
    ASSERT_TRUE(IsWindow(face));
    EXPECT_EQ(site.window, GetParent(face));
    char cls[32] = {0};
    GetClassNameA(face, cls, sizeof(cls));
    EXPECT_STREQ("#32770", cls);   // the dialog face
    RECT rc;
    GetWindowRect(face, &rc);
    // 210 - 10 and 170 - 20 from the site's rectangle. GetWindowRect answers in screen
    // coordinates, so sizes are compared and not positions.
    EXPECT_EQ(200, rc.right - rc.left);
    EXPECT_EQ(150, rc.bottom - rc.top);

    RECT moved = {0, 0, 120, 90};
    EXPECT_EQ(S_OK, inPlace->SetObjectRects(&moved, &moved));
    GetWindowRect(face, &rc);
    EXPECT_EQ(120, rc.right - rc.left);

    EXPECT_EQ(S_OK, ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &site, 0, site.window, &site.pos));
    // The control is already active in place, so this verb adds the UI step alone and the in-place
    // count stays at 1.
    EXPECT_EQ(1, site.uiActivated);
    EXPECT_EQ(1, site.inPlaceActivated);

    // Ends the UI activation as well, without a separate UIDeactivate, and destroys the window:
    // both counters go to 1.
    EXPECT_EQ(S_OK, inPlace->InPlaceDeactivate());
    EXPECT_FALSE(IsWindow(face));
    EXPECT_EQ(1, site.uiDeactivated);
    EXPECT_EQ(1, site.inPlaceDeactivated);

    // drawn for a container that prints or previews: the face colour
    IViewObject *view = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IViewObject, (void **)&view));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen and not from dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it could not show the face colour.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECTL bounds = {0, 0, 8, 8};
    EXPECT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0));
    // The expected colour goes through GetNearestColor because a display with fewer colours stores
    // the closest one it has.
    EXPECT_EQ(GetNearestColor(dc, GetSysColor(COLOR_BTNFACE)), GetPixel(dc, 3, 3));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    view->Release();

    // and the same picture as a metafile of the extent
    IDataObject *data = nullptr;
    ASSERT_EQ(S_OK, ctl->QueryInterface(IID_IDataObject, (void **)&data));
    FORMATETC pictFormat = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    FORMATETC textFormat = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(S_OK, data->QueryGetData(&pictFormat));
    EXPECT_EQ(DV_E_FORMATETC, data->QueryGetData(&textFormat));
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, data->GetData(&pictFormat, &medium));
    EXPECT_EQ((DWORD)TYMED_MFPICT, medium.tymed);
    // The handle is a global memory block with a METAFILEPICT in it, not the metafile itself,
    // hence the lock.
    METAFILEPICT *pict = (METAFILEPICT *)GlobalLock(medium.hMetaFilePict);
    ASSERT_NE(nullptr, pict);
    SIZEL extent = {};
    ole->GetExtent(DVASPECT_CONTENT, &extent);
    // Compared with the extent the control reports now and not with fixed numbers, since its size
    // follows the dialog and the activation above.
    EXPECT_EQ(extent.cx, pict->xExt);
    EXPECT_EQ(extent.cy, pict->yExt);
    EXPECT_NE(nullptr, pict->hMF);
    // Unlocked before ReleaseStgMedium, which frees the metafile and the block around it.
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
    data->Release();

    ole->Close(OLECLOSE_NOSAVE);
    // Taking the site away makes the control drop its reference, which the next line counts. It
    // has to happen before the site goes out of scope.
    ole->SetClientSite(nullptr);
    EXPECT_EQ(1, site.refs);   // the control gave the site back
    inPlace->Release();
    ole->Release();
    DestroyWindow(site.window);
}
