#include "winfile/worker_pool_win.h"

namespace qv {

namespace {

constexpr std::intptr_t kExitMarker = -1;
constexpr std::intptr_t kLastExitMarker = -2;

std::atomic<std::int32_t> g_threadLimit{-1};

// Set on worker threads: close() from a job would wait for its own worker.
thread_local bool t_isWorker = false;

LPOVERLAPPED overlappedOf(std::intptr_t value) { return reinterpret_cast<LPOVERLAPPED>(value); }

// The worker loop. Its argument is the port handle.
DWORD WINAPI workerMain(void* argument) {
    t_isWorker = true;
    HANDLE port = static_cast<HANDLE>(argument);
    if (port == nullptr) return 0;
    for (;;) {
        DWORD transferred = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED overlapped = nullptr;
        if (!GetQueuedCompletionStatus(port, &transferred, &key, &overlapped, INFINITE)) return 0;
        const std::intptr_t value = reinterpret_cast<std::intptr_t>(overlapped);
        if (value == kLastExitMarker) {
            // Every other worker has taken its exit packet before this one
            // (first in, first out), so nothing waits on the port any more.
            CloseHandle(port);
            if (key != 0) SetEvent(reinterpret_cast<HANDLE>(key));
            return 0;
        }
        // An exit packet. (A job procedure lives in the program's image, at a
        // positive address on 32-bit and 64-bit Windows alike.)
        if (value < 0) return 0;
        if (value == 0) continue;  // a packet without a job procedure
        reinterpret_cast<WorkerJob>(value)(static_cast<std::uint32_t>(transferred),
                                           static_cast<std::uintptr_t>(key));
    }
}

// Dispatches the calling thread's pending window messages. A WM_QUIT is
// taken out of the way and noted, for the caller to post again.
void pumpMessages(bool& quit, WPARAM& quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = msg.wParam;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Waits for the event in steps of at most 100 ms, handling the calling
// thread's window messages as soon as they arrive and after each step. A quit
// request met meanwhile is posted again at the end, for the thread's own loop.
void waitPumping(HANDLE event) {
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, 100, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0 + 1 || r == WAIT_TIMEOUT) {
            pumpMessages(quit, quitCode);
            continue;
        }
        break;  // the event is set, or the wait failed
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace

WorkerPool::WorkerPool(const WorkerPool& other)
    : port_(other.port_),
      state_(other.state_.load()),
      job_(other.job_),
      threadCount_(other.threadCount_) {}

WorkerPool& WorkerPool::operator=(const WorkerPool& other) {
    port_ = other.port_;
    state_.store(other.state_.load());
    job_ = other.job_;
    threadCount_ = other.threadCount_;
    return *this;
}

bool WorkerPool::create(WorkerJob job, std::int32_t threadCount) {
    if (state_.load() != kIdle) return false;
    if (threadCount <= 0) threadCount = kDefaultThreadCount;
    port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
    job_ = job;
    threadCount_ = 0;
    // Without a port a worker would end at once: none is started, and every
    // post fails.
    const std::int32_t limit = g_threadLimit.load();
    for (std::int32_t i = 0; port_ != nullptr && i < threadCount; ++i) {
        if (limit >= 0 && i >= limit) break;  // as if CreateThread failed
        HANDLE thread = CreateThread(nullptr, 0, workerMain, port_, 0, nullptr);
        if (thread == nullptr) break;  // the pool has fewer workers
        // Workers run at normal priority: the hashing jobs must not take the
        // processor from the window thread they report to.
        CloseHandle(thread);
        ++threadCount_;
    }
    state_.store(kRunning);
    return true;
}

bool WorkerPool::post(std::uint32_t first, std::uintptr_t second) {
    // Without a worker nobody would ever take the packet: a job posted then
    // would wait for ever.
    if (state_.load() != kRunning || port_ == nullptr || threadCount_ <= 0) return false;
    return PostQueuedCompletionStatus(port_, first, second,
                                      overlappedOf(reinterpret_cast<std::intptr_t>(job_))) != 0;
}

bool WorkerPool::close() {
    if (t_isWorker) return false;
    std::int32_t running = kRunning;
    if (!state_.compare_exchange_strong(running, kClosing)) return false;

    if (port_ != nullptr && threadCount_ == 0) {
        CloseHandle(port_);  // no worker to close it
    } else if (port_ != nullptr) {
        for (std::int32_t i = 0; i < threadCount_ - 1; ++i)
            PostQueuedCompletionStatus(port_, 0, 0, overlappedOf(kExitMarker));
        const std::string name = closeEventName();
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
        if (event != nullptr) ResetEvent(event);  // also when the name found an event
        const BOOL posted = PostQueuedCompletionStatus(
            port_, 0, reinterpret_cast<ULONG_PTR>(event), overlappedOf(kLastExitMarker));
        if (!posted) CloseHandle(port_);  // ends the workers still waiting on it
        else if (event != nullptr) waitPumping(event);
        if (event != nullptr) CloseHandle(event);
    }
    state_.store(kIdle);
    return true;
}

void WorkerPool::limitThreadsForTesting(std::int32_t maxThreads) {
    g_threadLimit.store(maxThreads);
}

std::string WorkerPool::closeEventName() const {
    return "Quorvane pool " + std::to_string(GetCurrentProcessId()) + " " +
           std::to_string(reinterpret_cast<std::uintptr_t>(port_));
}

WorkerPool& programWorkerPool() {
    static WorkerPool pool;
    return pool;
}

}  // namespace qv
