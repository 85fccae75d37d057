// A host process for the core's tests: runs the steps given as arguments
// against qel.dll and prints one line per step, so a test can drive a fresh
// process (the module quit runs once per process) in any folder.
//
//   init initint start quit inproc pid prio
//   open:N  close:N  cfg:N  cmd:N:COMMAND[:FLAGS[:POSITION[:CMDALT[:INFO]]]]
//   term:exit term:ret term:badtext term:badword   sleep:MS
//   hold:NAME   signals event NAME_ready, waits for NAME_go (20 s at most)
#include "qel.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

// Empty fields are kept, so "cmd:2::5" gives "cmd", "2", "" and "5" and later fields hold their
// places. The result has at least one element even for an empty step, which makes p[0] in main
// valid.
static std::vector<std::string> split(const std::string &s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t c = s.find(':', pos);
        out.push_back(s.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
        if (c == std::string::npos)
            break;
        pos = c + 1;
    }
    return out;
}

// A missing or empty field gives def. Base 0 accepts decimal, 0x hexadecimal and leading-zero
// octal; text that is no number gives 0, not def.
static long long num(const std::vector<std::string> &p, size_t i, long long def)
{
    return i < p.size() && !p[i].empty() ? strtoll(p[i].c_str(), NULL, 0) : def;
}

// Builds a terminate record with every guard in place, then spoils one for the "bad" forms. Any
// form other than "exit" leaves dwEnd 0.
static void terminate(const std::string &form)
{
    Orvex r;
    InitCmdRecord(&r, ctTerminate);
    r.dwCmdAlt = QEL_TERMINATE_GUARD1;
    r.dwPosition = (int32_t)QEL_TERMINATE_GUARD2;
    r.dwStart = (int32_t)QEL_TERMINATE_GUARD3;
    strcpy((char *)&r + ORVEX_TEXT_OFFSET, QEL_TERMINATE_GUARD_TEXT);
    r.dwEnd = form == "exit" ? (int32_t)QEL_TERMINATE_EXIT_WORD : 0;
    // Flips one bit of the fourth character, so it must follow the strcpy that writes the text.
    if (form == "badtext")
        ((char *)&r + ORVEX_TEXT_OFFSET)[3] ^= 1;
    if (form == "badword")
        r.dwStart ^= 1;
    int32_t rc = qelCmd(0, &r);
    printf("term %s %ld\n", form.c_str(), (long)rc);
}

int main(int argc, char **argv)
{
    // Unbuffered, so the lines of finished steps are already out if a later step ends the process.
    setvbuf(stdout, NULL, _IONBF, 0);
    for (int i = 1; i < argc; i++) {
        std::string step = argv[i];
        std::vector<std::string> p = split(step);
        const std::string &op = p[0];
        if (op == "init") {
            printf("init %ld\n", (long)qelInit());
        } else if (op == "initint") {
            printf("initint %ld\n", (long)qelInitInt());
        } else if (op == "start") {
            printf("start %ld\n", (long)qelStart());
        } else if (op == "quit") {
            printf("quit %ld\n", (long)qelQuit());
        } else if (op == "inproc") {
            printf("inproc %ld\n", (long)qelIsInProcess());
        } else if (op == "prio") {
            printf("prio 0x%lX\n", (unsigned long)GetPriorityClass(GetCurrentProcess()));
        } else if (op == "pid") {
            printf("pid %lu\n", (unsigned long)GetCurrentProcessId());
        } else if (op == "open") {
            long long n = num(p, 1, 0);
            // The channel is echoed in decimal: "open:0x10000" prints "open 65536 ...", which is
            // the prefix a test has to look for.
            printf("open %lld %lld\n", n, (long long)qelOpen((int32_t)n));
        } else if (op == "close") {
            long long n = num(p, 1, 0);
            printf("close %lld %ld\n", n, (long)qelClose(n));
        } else if (op == "cfg") {
            long long n = num(p, 1, 0);
            printf("cfg %lld %ld\n", n, (long)qelConfigure((int32_t)n, (intptr_t)0x1234));
        } else if (op == "cmd") {
            long long n = num(p, 1, 0);
            Orvex r;
            InitCmdRecord(&r, (uint32_t)num(p, 2, ctGetState));
            r.cfFlags = (uint32_t)num(p, 3, 0);
            r.dwPosition = (int32_t)num(p, 4, -1);
            // Without this field dwCmdAlt keeps what InitCmdRecord left there; a field that is
            // present but empty writes 0.
            if (p.size() > 5)
                r.dwCmdAlt = (uint32_t)num(p, 5, 0);
            if (p.size() > 6)
                r.dwInfoChannels = (uint32_t)num(p, 6, 0);
            int32_t rc = qelCmd(n, &r);
            // Printed from the record after the call, so the line shows whatever the call wrote
            // back into it.
            printf("cmd %lld %ld state=%lu pos=%ld speed=%ld flags=0x%lX alt=%lu\n", n, (long)rc,
                   (unsigned long)r.ctCmd, (long)r.dwPosition, (long)r.lSpeed, (unsigned long)r.cfFlags,
                   (unsigned long)r.dwCmdAlt);
        } else if (op == "term") {
            terminate(p.size() > 1 ? p[1] : "ret");
        } else if (op == "sleep") {
            Sleep((DWORD)num(p, 1, 0));
        } else if (op == "hold") {
            std::string name = p.size() > 1 ? p[1] : "corechild";
            // Both events are manual-reset and opened by name, so whichever process comes first
            // creates them and the other gets the same object. The go event has to exist before
            // ready is signalled: a test that has seen ready can then set go and close its own
            // handle without the event vanishing.
            HANDLE ready = CreateEventA(NULL, TRUE, FALSE, (name + "_ready").c_str());
            HANDLE go = CreateEventA(NULL, TRUE, FALSE, (name + "_go").c_str());
            SetEvent(ready);
            DWORD w = WaitForSingleObject(go, 20000);
            printf("hold %s %s\n", name.c_str(), w == WAIT_OBJECT_0 ? "go" : "timeout");
            CloseHandle(ready);
            CloseHandle(go);
        } else {
            printf("unknown step %s\n", step.c_str());
        }
    }
    // Seen in the output only when the loop got through every step.
    printf("end\n");
    return 0;
}
