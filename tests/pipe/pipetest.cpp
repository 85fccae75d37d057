// The pipe tests' shared helpers (see pipetest.h).
#include "pipetest.h"
#include "testsupport.h"
#include <string.h>

// Gives the pipe tests both ends of a message-mode named pipe: a client that sends raw bytes, and
// a server that logs requests and answers through a function the test supplies. The server's
// listener thread makes a fresh pipe instance for each connection and hands it to a thread that
// peeks, reads, logs and replies. The log and the connection lists are shared with the test under
// one lock. Shutdown ends the listener before the connection threads, because the listener is what
// adds them. Child programs run on a background thread whose results are read after joining it.
Orvex ptAsRecord(const std::string &bytes)
{
    Orvex r;
    memset(&r, 0, sizeof(r));
    memcpy(&r, bytes.data(), bytes.size() < sizeof(r) ? bytes.size() : sizeof(r));
    return r;
}

bool ptWaitForPipe(DWORD timeoutMs)
{
    return tsWaitFor(timeoutMs, [] {
        // a pipe that is there but busy times the wait out
        return WaitNamedPipeA(QEL_PIPE_NAME, 50) || GetLastError() == ERROR_SEM_TIMEOUT;
    });
}

// Only ERROR_FILE_NOT_FOUND counts as gone; a busy instance fails the wait with a timeout and
// still exists.
bool ptWaitForNoPipe(DWORD timeoutMs)
{
    return tsWaitFor(timeoutMs,
                     [] { return !WaitNamedPipeA(QEL_PIPE_NAME, 1) && GetLastError() == ERROR_FILE_NOT_FOUND; });
}

bool ptAskStop(const std::string &eventName)
{
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
    if (!stop)
        return false;
    SetEvent(stop);
    CloseHandle(stop);
    return true;
}

bool RawClient::connect(DWORD timeoutMs)
{
    close();
    DWORD start = GetTickCount();
    for (;;) {
        pipe_ = CreateFileA(QEL_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (pipe_ != INVALID_HANDLE_VALUE)
            break;
        // Checked after an attempt, so even a timeout of 0 tries to open the pipe once.
        if (GetTickCount() - start > timeoutMs)
            return false;
        if (GetLastError() == ERROR_PIPE_BUSY)
            WaitNamedPipeA(QEL_PIPE_NAME, 100);
        else
            Sleep(20);
    }
    // An opened client handle starts in byte mode; without this switch ReadFile would not stop at
    // the end of a message.
    DWORD mode = PIPE_READMODE_MESSAGE;
    return SetNamedPipeHandleState(pipe_, &mode, NULL, NULL) != 0;
}

bool RawClient::send(const void *data, DWORD size)
{
    DWORD put = 0;
    return WriteFile(pipe_, data, size, &put, NULL) && put == size;
}

std::string RawClient::receive(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Peeking first keeps the timeout working, since ReadFile on this handle would block until
        // data came.
        DWORD avail = 0;
        if (!PeekNamedPipe(pipe_, NULL, 0, NULL, &avail, NULL))
            return std::string();
        if (avail > 0)
            break;
        if (GetTickCount() - start > timeoutMs) {
            close();
            return std::string();
        }
        Sleep(2);
    }
    std::string data;
    char buf[4096];
    // A message longer than the 4096-byte buffer fails with ERROR_MORE_DATA and is read on in
    // pieces; success marks its last piece.
    for (;;) {
        DWORD got = 0;
        BOOL ok = ReadFile(pipe_, buf, sizeof(buf), &got, NULL);
        data.append(buf, got);
        if (ok || GetLastError() != ERROR_MORE_DATA)
            break;
    }
    return data;
}

std::string RawClient::transact(const Orvex &record, DWORD size)
{
    if (!send(&record, size))
        return std::string();
    return receive();
}

void RawClient::close()
{
    if (pipe_ != INVALID_HANDLE_VALUE)
        CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
}

void BackgroundChild::start(const std::string &commandLine, DWORD timeoutMs)
{
    // The command line is captured by value because the thread can outlive the caller's string.
    // The previous run must have been joined, as assigning over a joinable std::thread terminates
    // the process.
    thread_ = std::thread([this, commandLine, timeoutMs] { rc_ = tsRunChild(commandLine, timeoutMs, &output_); });
}

int BackgroundChild::wait()
{
    if (thread_.joinable())
        thread_.join();
    return rc_;
}

std::string ptEchoReply(const std::string &request)
{
    std::string reply = request;
    // dwPosition fills bytes 64 to 67, so a 40-byte request comes back unchanged while an 85-byte
    // one gets its position zeroed.
    if (reply.size() >= 68) {
        int32_t zero = 0;
        memcpy(&reply[64], &zero, 4);
    }
    return reply;
}

std::string ptProgram(const char *name) { return "\"" + tsBinDir() + name + "\""; }

FakeServer::FakeServer(Reply reply) : reply_(reply)
{
    listener_ = std::thread([this] { listen(); });
    ptWaitForPipe(5000);
}

void FakeServer::listen()
{
    // Sets the flag on both ways out, the early return and the end of the loop. stop() polls it
    // and would otherwise wait forever.
    struct Done {
        std::atomic<bool> &flag;
        ~Done() { flag = true; }
    } done{listenerDone_};
    while (run_) {
        HANDLE pipe = CreateNamedPipeA(QEL_PIPE_NAME, PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                       PIPE_UNLIMITED_INSTANCES, 2232, 2232, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE)
            return;
        // A client may connect between the creation of the instance and this call;
        // ERROR_PIPE_CONNECTED then means success.
        BOOL ok = ConnectNamedPipe(pipe, NULL) || GetLastError() == ERROR_PIPE_CONNECTED;
        if (!run_ || !ok) {
            CloseHandle(pipe);
            continue;
        }
        std::lock_guard<std::mutex> g(lock_);
        pipes_.push_back(pipe);
        connections_.emplace_back([this, pipe] { serve(pipe); });
    }
}

void FakeServer::serve(HANDLE pipe)
{
    // Polls instead of blocking in ReadFile, so that the thread notices run_ turning false.
    while (run_) {
        DWORD avail = 0;
        if (!PeekNamedPipe(pipe, NULL, 0, NULL, &avail, NULL))
            break;
        if (avail == 0) {
            Sleep(2);
            continue;
        }
        std::string data(avail, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, &data[0], avail, &got, NULL))
            break;
        // The peek may count several queued messages, but one read returns one message, so the
        // string is cut to what was read.
        data.resize(got);
        {
            std::lock_guard<std::mutex> g(lock_);
            // Logged before the reply is sent, so a client that has its answer finds the request
            // already in count().
            messages_.push_back(data);
        }
        std::string reply = reply_(data);
        if (!reply.empty()) {
            DWORD put = 0;
            WriteFile(pipe, reply.data(), (DWORD)reply.size(), &put, NULL);
        }
    }
    CloseHandle(pipe);
    std::lock_guard<std::mutex> g(lock_);
    for (auto &p : pipes_)
        if (p == pipe)
            p = NULL;
}

void FakeServer::dropConnections()
{
    std::lock_guard<std::mutex> g(lock_);
    // Disconnecting makes the peek in serve() fail; that thread then closes the handle itself.
    for (HANDLE p : pipes_)
        if (p)
            DisconnectNamedPipe(p);
}

void FakeServer::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (!listener_.joinable())
        return;
    run_ = false;
    // wake the listener inside ConnectNamedPipe
    while (!listenerDone_) {
        HANDLE wake = CreateFileA(QEL_PIPE_NAME, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        Sleep(20);
        if (wake != INVALID_HANDLE_VALUE)
            CloseHandle(wake);
    }
    listener_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> g(lock_);
        // The threads are joined outside the lock because each one takes it on its way out.
        threads.swap(connections_);
    }
    for (auto &t : threads)
        t.join();
    // Waits for the name to vanish so that a following qelInit does not find this server.
    ptWaitForNoPipe(2000);
}

std::vector<std::string> FakeServer::messages()
{
    std::lock_guard<std::mutex> g(lock_);
    return messages_;
}

size_t FakeServer::count()
{
    std::lock_guard<std::mutex> g(lock_);
    return messages_.size();
}

void FakeServer::clear()
{
    std::lock_guard<std::mutex> g(lock_);
    messages_.clear();
}
