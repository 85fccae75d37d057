// Locks, threads, folders, the loader and the small helpers of koutil.dll.
#include "koutil.h"
#include "qelutil.h"
#include "clavis.h"
#include "heapwell.h"
#include "fileward.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string.h>

// Calls the helpers of koutil.dll and its companion libraries directly and checks what they return
// and leave behind. The tests do not depend on each other, but some touch state of the whole
// process, such as the current folder and the counts of frames and open files, and put it back
// before they end. Thread tests use events and bounded waits, so a fault shows as a failure and
// not as a hang.
TEST(Os, CriticalSectionIsReentrant)
{
    CRITICAL_SECTION cs;
    koOSInitializeCriticalSection(&cs);
    koOSEnterCriticalSection(&cs);
    koOSEnterCriticalSection(&cs); // same thread again: no deadlock
    koOSLeaveCriticalSection(&cs);
    // another thread must still wait for the last leave
    struct Ctx { CRITICAL_SECTION *cs; volatile LONG got; } ctx = {&cs, 0};
    HANDLE t = CreateThread(NULL, 0, [](void *p) -> DWORD {
        Ctx *c = (Ctx *)p;
        koOSEnterCriticalSection(c->cs);
        InterlockedExchange(&c->got, 1);
        koOSLeaveCriticalSection(c->cs);
        return 0;
    }, &ctx, 0, NULL);
    // Gives the thread time to reach the lock. If one leave were enough to free it, got would be 1
    // by now.
    Sleep(100);
    EXPECT_EQ(ctx.got, 0);
    koOSLeaveCriticalSection(&cs);
    // The thread uses cs and ctx from this stack frame, so it has to finish before the test
    // returns.
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ctx.got, 1);
    CloseHandle(t);
    koOSDeleteCriticalSection(&cs);
}

// Blocks until the event is set, so the exit code can be queried while the thread still runs. The
// return value 1 would appear only if koOSExitThread came back.
static DWORD WINAPI exitsWith7(void *arg)
{
    WaitForSingleObject((HANDLE)arg, 10000);
    koOSExitThread(7);
    return 1;
}

TEST(Os, ThreadExitCode)
{
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, NULL);
    uint32_t id = 0;
    HANDLE t = koOSCreateThread(0, 0, exitsWith7, go, 0, &id, "ExitSeven");
    ASSERT_NE(t, (HANDLE)NULL);
    EXPECT_NE(id, 0u);
    uint32_t code = 0;
    EXPECT_NE(koOSGetExitCodeThread(t, &code, "ExitSeven"), 0);
    EXPECT_EQ(code, 259u); // still active
    SetEvent(go);
    WaitForSingleObject(t, 10000);
    EXPECT_NE(koOSGetExitCodeThread(t, &code, "ExitSeven"), 0);
    EXPECT_EQ(code, 7u);
    EXPECT_NE(koOSCloseThread(t, "ExitSeven"), 0);
    EXPECT_EQ(koOSCreateThread(0, 0, nullptr, nullptr, 0, &id, "x"), (HANDLE)NULL);
    CloseHandle(go);
}

TEST(Os, LoadsByBareNameFromTheCallersFolder)
{
    char cwd[MAX_PATH];
    koOSGetCWD(cwd);
    // elsewhere, so the plain search path would not find it
    koOSChangeDir(tsConfigDir().c_str());
    HMODULE h = koOSLoadLibrary("tloadme.dll", 2);
    // Restored before the asserts, since a failing ASSERT returns at once and would leave later
    // tests in the wrong folder.
    koOSChangeDir(cwd);
    ASSERT_NE(h, (HMODULE)NULL);
    typedef int (*AnswerFn)(void);
    AnswerFn fn = (AnswerFn)koOSGetProcAddress(h, "tloadmeAnswer");
    ASSERT_NE(fn, nullptr); // loaded as code, not as data
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(koOSGetProcAddress(h, "noSuchEntry"), nullptr);
    EXPECT_NE(koOSFreeLibrary(h), 0);
    EXPECT_EQ(koOSLoadLibrary("nosuchmodule.dll", 2), (HMODULE)NULL);
}

TEST(Os, FoldersAndFiles)
{
    char app[MAX_PATH];
    ASSERT_NE(koOSGetAppDir(app), 0);
    // Compared without regard to case, as Windows paths are.
    EXPECT_STRCASEEQ(app, tsBinDir().c_str());
    char cfg[MAX_PATH];
    ASSERT_NE(koOSGetConfigDir(cfg), 0);
    EXPECT_STRCASEEQ(cfg, tsConfigDir().c_str());

    std::string sub = tsConfigDir() + "a\\b\\c";
    // None of the three levels need exist beforehand; one call has to create them all.
    koOSMakeDir(sub.c_str(), 511);
    std::string file = sub + "\\f.txt";
    EXPECT_EQ(koOSFileExists(file.c_str()), 0);
    ASSERT_TRUE(tsWriteFile(file, "x"));
    EXPECT_NE(koOSFileExists(file.c_str()), 0);
    koOSDeleteFile(file.c_str());
    EXPECT_EQ(koOSFileExists(file.c_str()), 0);
}

TEST(Os, SmallHelpers)
{
    GUID g;
    ASSERT_EQ(koOSMakeGUID(&g), 0);
    char text[40];
    strSetGUID(text, &g, 0, 0);
    // 32 hex digits and 4 hyphens. A hyphen at index 8 also rules out an opening brace.
    EXPECT_EQ(strlen(text), 36u);
    EXPECT_EQ(text[8], '-');

    char s[16] = "abc   \t";
    strStripEnd(s, (int)sizeof(s));
    EXPECT_STREQ(s, "abc");

    D_LIST list;
    d_ListInit(&list);
    int a = 1, b = 2;
    d_ListAddTail(&list, &a);
    d_ListAddTail(&list, &b);
    EXPECT_EQ(d_ListReCount(&list), 2);
    // The list hands back the very pointers it was given, oldest first, and null once it is empty.
    EXPECT_EQ(d_ListRemoveHead(&list), &a);
    EXPECT_EQ(d_ListRemoveHead(&list), &b);
    EXPECT_EQ(d_ListRemoveHead(&list), nullptr);
    d_ListClose(&list);

    Orvex src, dst;
    // Different fills in the two records make any byte that is not copied show up.
    memset(&src, 0x5A, sizeof(src));
    memset(&dst, 0, sizeof(dst));
    copyOrvex(&dst, &src);
    EXPECT_EQ(memcmp(&src, &dst, sizeof(src)), 0);

    char id[10];
    memset(id, '#', sizeof(id));
    strcpyClip(id, "::Edit");
    // Six characters, two spaces of padding and a terminator at index 8. The # at index 9 shows
    // that nothing was written past it.
    EXPECT_EQ(memcmp(id, "::Edit  \0#", 10), 0);

    EXPECT_NE(hwAllocFrame(1024), nullptr);
    // The count covers the whole process, so no earlier test may leave a frame allocated.
    EXPECT_EQ(hwFrameCount(), 1);
    EXPECT_EQ(hwFrameMemory(hwReleaseAll, 0, 0, 0), 0);
    EXPECT_EQ(hwFrameCount(), 0);

    std::string media = tsConfigDir() + "clip.bin";
    tsWriteFile(media, "data");
    MFHANDLE f = mfOpen(media.c_str(), 0x80000000u, 0, 0, 3, 0, 0);
    EXPECT_NE(f, 0u);
    EXPECT_EQ(mfOpenCount(), 1);
    // Returns how many files it closed.
    EXPECT_EQ(mfCloseAll(), 1);
    EXPECT_EQ(mfOpenCount(), 0);
    EXPECT_EQ(mfOpen("Z:\\no\\such\\file", 0x80000000u, 0, 0, 3, 0, 0), 0u);
}
