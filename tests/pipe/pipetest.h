// Helpers of the pipe tests: replies read as records, a raw client of the
// concentrator's pipe, a stand-in server the client library talks to, and
// background child processes with a watchdog.
#ifndef PIPETEST_H
#define PIPETEST_H

#include "qel.h"
#include "records.h"
#include <windows.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The record a reply's bytes hold (zero beyond them).
Orvex ptAsRecord(const std::string &bytes);

// True once an instance of the concentrator's pipe accepts a connection.
bool ptWaitForPipe(DWORD timeoutMs);
// True once no instance of the pipe is left.
bool ptWaitForNoPipe(DWORD timeoutMs);
// Sets the named event a serving host (pipehost, qelhost) stops on; false
// when no such event exists.
bool ptAskStop(const std::string &eventName);

// A client of the pipe that speaks bytes, not records.
class RawClient {
public:
    ~RawClient() { close(); }
    bool connect(DWORD timeoutMs = 5000);
    bool send(const void *data, DWORD size);
    // Reads one reply message; its bytes, or an empty string after
    // timeoutMs with nothing (the pipe is then closed).
    std::string receive(DWORD timeoutMs = 3000);
    // send + receive of a whole record's first size bytes.
    std::string transact(const Orvex &record, DWORD size);
    void close();
    HANDLE handle() const { return pipe_; }
private:
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

// A program run on a thread of its own with tsRunChild's watchdog.
class BackgroundChild {
public:
    ~BackgroundChild() { wait(); }
    void start(const std::string &commandLine, DWORD timeoutMs);
    // Waits for the end; the exit code (-999 after the watchdog).
    int wait();
    std::string output() { wait(); return output_; }
private:
    std::thread thread_;
    int rc_ = 0;
    std::string output_;
};

// A stand-in for the concentrator's server, on threads of this process:
// it keeps every message it receives and answers each one through the
// reply function (which may change the reply's bytes; an empty reply sends
// nothing).
class FakeServer {
public:
    typedef std::function<std::string(const std::string &request)> Reply;
    explicit FakeServer(Reply reply);
    ~FakeServer() { stop(); }
    void stop();
    std::vector<std::string> messages();
    size_t count();
    void clear();
    // Ends every connection (the client's next exchange fails).
    void dropConnections();
private:
    void listen();
    void serve(HANDLE pipe);
    Reply reply_;
    std::atomic<bool> run_{true};
    std::atomic<bool> listenerDone_{false};
    std::thread listener_;
    std::mutex lock_;
    std::vector<std::string> messages_;
    std::vector<HANDLE> pipes_;
    std::vector<std::thread> connections_;
};

// The default answer of the stand-in: the request back with dwPosition 0.
std::string ptEchoReply(const std::string &request);

// The full path of a program in build/bin, quoted.
std::string ptProgram(const char *name);

#endif
