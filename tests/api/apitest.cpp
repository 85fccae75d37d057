// The channel-interface tests' fixture and journal readers (see apitest.h).
#include "apitest.h"
#include <stdio.h>
#include <string.h>

// Sets up and clears the state around each channel-interface test and turns the journal into
// values a test can compare. SetUp applies the script only in the child process that runs the test
// body, and TearDown undoes it there. The record and handle readers share one filter over the
// journal, so their results match index by index. A separate comparison names the fields in which
// two records differ.
std::string ApiTest::script() const
{
    return "qelint.dll channels 4\nqelext.dll channels 2\n";
}

void ApiTest::SetUp()
{
    // The parent process only launches the child, so it leaves the store, journal and script
    // alone.
    if (!tsIsTestChild())
        return;
    tsResetStore();
    tsJournalStart();
    tsSetModuleScript(script());
}

void ApiTest::TearDown()
{
    if (!tsIsTestChild())
        return;
    // Quitting comes before the script is emptied and the journal cleared, so whatever the quit
    // logs is dropped too.
    qelQuit();
    qelSetUseAbsoluteTC(0);
    tsSetModuleScript("");
    tsJournalClear();
}

void ApiTest::openAll()
{
    ASSERT_GT(qelGetMaxChannels(), 0);
    tsJournalClear();
}

static std::vector<JournalEntry> cmds(const std::string &module, bool withPolls)
{
    std::vector<JournalEntry> out;
    for (auto &e : tsJournalFind(module, "Cmd")) {
        if (!e.hasRecord)
            continue;
        if (!withPolls && e.record.ctCmd == ctGetState)
            continue;
        out.push_back(e);
    }
    return out;
}

std::vector<Orvex> sentRecords(const std::string &module, bool withPolls)
{
    std::vector<Orvex> out;
    for (auto &e : cmds(module, withPolls))
        out.push_back(e.record);
    return out;
}

std::vector<int64_t> sentHandles(const std::string &module, bool withPolls)
{
    std::vector<int64_t> out;
    for (auto &e : cmds(module, withPolls))
        out.push_back(e.arg(0));
    return out;
}

size_t cmdCount()
{
    // Unlike the filtered readers, this also counts polls and entries without a record.
    return tsJournalFind("", "Cmd").size();
}

std::string recordDiff(const Orvex &expected, const Orvex &actual)
{
    // Offsets 32 to 35 are absent from the table: that is dwChannel.
    struct Field {
        const char *name;
        size_t offset, width;
    };
    static const Field fields[] = {
        {"qwReserved", 0, 24},      {"dwMagic", 24, 4},         {"dwSize", 28, 4},
        {"ctCmd", 36, 4},           {"cfFlags", 40, 4},         {"lSpeed", 44, 4},
        {"dwVideoChannels", 48, 4}, {"dwAudioChannels", 52, 4}, {"dwInfoChannels", 56, 4},
        {"dwCmdAlt", 60, 4},        {"dwPosition", 64, 4},      {"dwStart", 68, 4},
        {"dwEnd", 72, 4},           {"arbID", 76, 9},           {"szFileName", 85, 1031},
    };
    const unsigned char *e = (const unsigned char *)&expected;
    const unsigned char *a = (const unsigned char *)&actual;
    std::string out;
    for (auto &f : fields) {
        // The whole width is compared, so two texts can print alike yet differ after their
        // terminator.
        if (memcmp(e + f.offset, a + f.offset, f.width) == 0)
            continue;
        char buf[160];
        if (f.width == 4) {
            uint32_t x, y;
            memcpy(&x, e + f.offset, 4);
            memcpy(&y, a + f.offset, 4);
            snprintf(buf, sizeof(buf), "%s: expected 0x%X got 0x%X; ", f.name, x, y);
        } else {
            snprintf(buf, sizeof(buf), "%s: expected \"%.40s\" got \"%.40s\"; ", f.name,
                     (const char *)e + f.offset, (const char *)a + f.offset);
        }
        out += buf;
    }
    return out;
}
