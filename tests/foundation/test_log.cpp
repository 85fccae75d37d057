// The log's exact forms: one call one entry, from threads and processes.
#include "koutil.h"
#include "testsupport.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

// Writes through the log calls, closes the log and compares the file's text. The fixture closes
// before it deletes, so that each test starts without a log file and the first write creates it.
// One test pins the exact text of each call, the other lets threads and a second process write at
// once.
class Log : public testing::Test {
protected:
    void SetUp() override
    {
        ErrLogClose();
        DeleteFileA(tsLogPath().c_str());
    }
};

TEST_F(Log, ExactForms)
{
    ErrOut("Opened(%ld Ext)", 3L);
    ErrFmtOut(0xC0000000u, 0, 0, "ERROR(qelLOAD): %s\n", "Unable to get config");
    // The first argument differs from the call above, yet neither value shows up in the text.
    ErrFmtOut(0, 0, 0, "STATUS(qelLOAD): %s\n", "Checking");
    _DbgOut("\n[%s] %s() ", "qel", "Init");
    ErrLogClose();
    EXPECT_EQ(tsLogText(), "Opened(3 Ext)ERROR(qelLOAD): Unable to get config\nSTATUS(qelLOAD): Checking\n"
                           "\n[qel] Init() ");
    // reopens on the next write after a close
    ErrOut("again\n");
    ErrLogClose();
    EXPECT_EQ(tsLogText().substr(tsLogText().size() - 6), "again\n");
}

TEST_F(Log, EntriesFromThreadsAndProcessesStayWhole)
{
    std::string child = "\"" + tsBinDir() + "cfgchild.exe\" log P";
    // Runs the child from its own thread so that its writes overlap with those below.
    std::thread other([&] { EXPECT_EQ(tsRunChild(child, 60000), 0); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++)
                ErrOut("thread %d line %d\n", t, i);
        });
    for (auto &th : threads)
        th.join();
    other.join();
    ErrLogClose();
    std::string log = tsLogText();
    int lines = 0;
    size_t start = 0;
    for (size_t nl = log.find('\n'); nl != std::string::npos; nl = log.find('\n', start)) {
        std::string line = log.substr(start, nl - start);
        // An entry broken into by another writer would leave a line with neither beginning.
        EXPECT_TRUE(line.rfind("thread ", 0) == 0 || line.rfind("child P line ", 0) == 0) << line;
        lines++;
        start = nl + 1;
    }
    // Four threads with 200 lines each, plus 200 from the child.
    EXPECT_EQ(lines, 1000);
    // Holds only if the log ends with a newline, so no partial entry trails the last line.
    EXPECT_EQ(start, log.size());
}
