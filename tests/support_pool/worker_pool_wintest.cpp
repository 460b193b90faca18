// The worker pool on a real completion port: its states, the number of
// workers, the order of jobs, and close with its exit packets and its event.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "winfile/worker_pool_win.h"

using qv::WorkerPool;

namespace {

// Bound on every wait of these tests: a fault shows as a failure, not a hang.
constexpr DWORD kBoundMs = 10000;

// Ids of the threads of this process now.
std::set<DWORD> threadIds() {
    std::set<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 e;
    e.dwSize = sizeof(e);
    for (BOOL ok = Thread32First(snap, &e); ok; ok = Thread32Next(snap, &e)) {
        if (e.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(e.th32ThreadID);
    }
    CloseHandle(snap);
    return ids;
}

// The threads that are in `after` but not in `before`.
std::set<DWORD> started(const std::set<DWORD>& before, const std::set<DWORD>& after) {
    std::set<DWORD> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(out, out.end()));
    return out;
}

// Polls until `done` holds or the bound passes; true when it held.
bool eventually(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > kBoundMs) return false;
        Sleep(1);
    }
    return true;
}

// True when none of `ids` is a thread of this process any more, within the bound.
bool allEnded(const std::set<DWORD>& ids) {
    return eventually([&] {
        const std::set<DWORD> now = threadIds();
        for (DWORD id : ids) {
            if (now.count(id)) return false;
        }
        return true;
    });
}

struct ManualEvent {
    HANDLE h = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~ManualEvent() { CloseHandle(h); }
    void set() { SetEvent(h); }
};

// What the jobs saw; a job finds it through its second value.
struct Probe {
    std::mutex lock;
    std::vector<std::string> log;
    std::vector<std::uint32_t> firsts;
    WorkerPool* pool = nullptr;
    HANDLE gate = nullptr;       // jobs that wait, wait for this
    bool gateOpened = true;      // every wait for the gate ended with the gate set
    std::atomic<int> arrived{0};
    int together = 0;            // arrivals that open the gate
    std::atomic<bool> closeFromJob{true};

    void note(const std::string& line) {
        std::lock_guard<std::mutex> g(lock);
        log.push_back(line);
    }
    void waitForGate() {
        const bool opened = WaitForSingleObject(gate, kBoundMs) == WAIT_OBJECT_0;
        std::lock_guard<std::mutex> g(lock);
        gateOpened = gateOpened && opened;
    }
    std::uintptr_t value() { return reinterpret_cast<std::uintptr_t>(this); }
};

Probe& probeOf(std::uintptr_t second) { return *reinterpret_cast<Probe*>(second); }

void noteJob(std::uint32_t first, std::uintptr_t second) {
    Probe& p = probeOf(second);
    std::lock_guard<std::mutex> g(p.lock);
    p.firsts.push_back(first);
}

void otherJob(std::uint32_t, std::uintptr_t second) { probeOf(second).note("other"); }

// Waits at the gate, then notes its first value.
void gatedJob(std::uint32_t first, std::uintptr_t second) {
    Probe& p = probeOf(second);
    p.waitForGate();
    noteJob(first, second);
}

// Arrives, opens the gate when `together` jobs have arrived, waits for it.
void meetingJob(std::uint32_t, std::uintptr_t second) {
    Probe& p = probeOf(second);
    if (++p.arrived == p.together) SetEvent(p.gate);
    p.waitForGate();
}

// One link of a chain: posts the next link before it ends.
void chainJob(std::uint32_t first, std::uintptr_t second) {
    Probe& p = probeOf(second);
    p.note("begin " + std::to_string(first));
    if (first < 9) p.pool->post(first + 1, second);
    p.note("end " + std::to_string(first));
}

void closingJob(std::uint32_t, std::uintptr_t second) {
    Probe& p = probeOf(second);
    p.closeFromJob = p.pool->close();
}

// Runs pool.close() on another thread.
class CloseOnThread {
public:
    explicit CloseOnThread(WorkerPool& pool)
        : thread_([this, &pool] {
              result_ = pool.close();
              returned_ = true;
          }) {}
    ~CloseOnThread() {
        if (!thread_.joinable()) return;
        if (returned_) {
            thread_.join();
        } else {
            thread_.detach();  // a close that never returns is a failure already
        }
    }
    bool returned() const { return returned_; }
    // Waits, within the bound, for close to return; its result, or false.
    bool join() {
        if (!eventually([this] { return returned_.load(); })) {
            ADD_FAILURE() << "close did not return";
            return false;
        }
        thread_.join();
        return result_;
    }

private:
    std::atomic<bool> returned_{false};
    std::atomic<bool> result_{false};
    std::thread thread_;
};

bool portAcceptsPackets(HANDLE port) {
    return PostQueuedCompletionStatus(port, 0, 0, nullptr) != 0;
}

}  // namespace

TEST(WorkerPool, MadeIdleWithZeroFields) {
    WorkerPool pool;
    EXPECT_EQ(pool.state(), WorkerPool::kIdle);
    EXPECT_EQ(pool.port(), nullptr);
    EXPECT_EQ(pool.jobProcedure(), nullptr);
    EXPECT_EQ(pool.threadCount(), 0);
}

TEST(WorkerPool, CreateStartsTheWorkersAndTenForACountOfZeroOrBelow) {
    const std::pair<std::int32_t, int> cases[] = {{0, 10}, {-1, 10}, {INT32_MIN, 10},
                                                  {1, 1},  {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.first));
        const std::set<DWORD> before = threadIds();
        WorkerPool pool;
        ASSERT_TRUE(pool.create(meetingJob, c.first));
        const std::set<DWORD> workers = started(before, threadIds());
        EXPECT_EQ(pool.state(), WorkerPool::kRunning);
        EXPECT_NE(pool.port(), nullptr);
        EXPECT_EQ(pool.jobProcedure(), &meetingJob);
        EXPECT_EQ(pool.threadCount(), c.second);
        EXPECT_EQ(workers.size(), static_cast<std::size_t>(c.second));

        // As many jobs as workers meet: each waits until all have arrived.
        ManualEvent gate;
        Probe probe;
        probe.gate = gate.h;
        probe.together = c.second;
        for (int i = 0; i < c.second; ++i) EXPECT_TRUE(pool.post(0, probe.value()));
        ASSERT_TRUE(pool.close());
        EXPECT_TRUE(probe.gateOpened) << "fewer workers than jobs at once";
        EXPECT_EQ(probe.arrived, c.second);
        EXPECT_EQ(pool.state(), WorkerPool::kIdle);
        EXPECT_TRUE(allEnded(workers));
    }
}

TEST(WorkerPool, SecondCreateWhileRunningChangesNothing) {
    WorkerPool pool;
    ASSERT_TRUE(pool.create(noteJob, 2));
    const HANDLE port = pool.port();
    const std::set<DWORD> before = threadIds();
    EXPECT_FALSE(pool.create(otherJob, 5));
    EXPECT_EQ(pool.port(), port);
    EXPECT_EQ(pool.jobProcedure(), &noteJob);
    EXPECT_EQ(pool.threadCount(), 2);
    EXPECT_TRUE(started(before, threadIds()).empty());

    Probe probe;
    EXPECT_TRUE(pool.post(42, probe.value()));
    ASSERT_TRUE(pool.close());
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{42}));
    EXPECT_TRUE(probe.log.empty());  // otherJob never ran
}

TEST(WorkerPool, PostAndCloseWorkOnlyWhileRunning) {
    Probe probe;
    WorkerPool pool;
    EXPECT_FALSE(pool.post(1, probe.value()));
    EXPECT_FALSE(pool.close());
    ASSERT_TRUE(pool.create(noteJob, 1));
    EXPECT_TRUE(pool.post(2, probe.value()));
    ASSERT_TRUE(pool.close());
    EXPECT_FALSE(pool.post(3, probe.value()));
    EXPECT_FALSE(pool.close());
    EXPECT_EQ(pool.state(), WorkerPool::kIdle);
    // A new run of the pool sees nothing of the refused posts.
    ASSERT_TRUE(pool.create(noteJob, 1));
    EXPECT_TRUE(pool.post(4, probe.value()));
    ASSERT_TRUE(pool.close());
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{2, 4}));
}

TEST(WorkerPool, JobValuesArriveWhole) {
    Probe probe;
    WorkerPool pool;
    ASSERT_TRUE(pool.create(noteJob, 1));
    for (std::uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_TRUE(pool.post(v, probe.value()));  // the second value is a pointer
    ASSERT_TRUE(pool.close());
    EXPECT_EQ(probe.firsts,
              (std::vector<std::uint32_t>{0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}));
}

// With one worker, a job that posts its successor returns before that one starts.
TEST(WorkerPool, OneWorkerRunsAChainOfJobsOneAfterAnother) {
    Probe probe;
    WorkerPool pool;
    probe.pool = &pool;
    ASSERT_TRUE(pool.create(chainJob, 1));
    ASSERT_TRUE(pool.post(0, probe.value()));
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> g(probe.lock);
        return probe.log.size() == 20;
    }));
    ASSERT_TRUE(pool.close());
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back("begin " + std::to_string(i));
        expected.push_back("end " + std::to_string(i));
    }
    EXPECT_EQ(probe.log, expected);
}

// close posts thread count - 1 exit packets and one last-exit packet behind
// the queued jobs, and returns only when the last worker has closed the port
// and set the event named after the port.
TEST(WorkerPool, CloseRunsQueuedJobsThenEndsEveryWorker) {
    for (std::int32_t workers : {1, 4}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const std::set<DWORD> before = threadIds();
        ManualEvent gate;
        Probe probe;
        probe.gate = gate.h;
        WorkerPool pool;
        ASSERT_TRUE(pool.create(gatedJob, workers));
        const std::set<DWORD> workerIds = started(before, threadIds());
        EXPECT_EQ(workerIds.size(), static_cast<std::size_t>(workers));
        const HANDLE port = pool.port();
        std::vector<std::uint32_t> posted;
        for (std::uint32_t i = 0; i < 20; ++i) {
            ASSERT_TRUE(pool.post(i, probe.value()));
            posted.push_back(i);
        }
        const std::string name = pool.closeEventName();
        EXPECT_NE(name.find(std::to_string(reinterpret_cast<std::uintptr_t>(port))),
                  std::string::npos);

        CloseOnThread closing(pool);
        HANDLE event = nullptr;
        ASSERT_TRUE(eventually([&] { return (event = OpenEventA(SYNCHRONIZE, FALSE,
                                                               name.c_str())) != nullptr; }));
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_FALSE(closing.returned());  // the jobs still hold every worker
        EXPECT_EQ(pool.state(), WorkerPool::kClosing);

        gate.set();
        EXPECT_TRUE(closing.join());
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(event);
        EXPECT_TRUE(probe.gateOpened);
        std::vector<std::uint32_t> ran = probe.firsts;
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, posted);  // every queued job ran before the workers ended
        EXPECT_FALSE(portAcceptsPackets(port));
        EXPECT_EQ(pool.state(), WorkerPool::kIdle);
        EXPECT_TRUE(allEnded(workerIds));
    }
}

// An event of the same name that is already set does not end the wait early.
TEST(WorkerPool, CloseResetsAnEventAlreadySetUnderItsName) {
    ManualEvent gate;
    Probe probe;
    probe.gate = gate.h;
    WorkerPool pool;
    ASSERT_TRUE(pool.create(gatedJob, 1));
    HANDLE stale = CreateEventA(nullptr, TRUE, TRUE, pool.closeEventName().c_str());
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(pool.post(1, probe.value()));

    CloseOnThread closing(pool);
    EXPECT_TRUE(eventually([&] { return WaitForSingleObject(stale, 0) == WAIT_TIMEOUT; }));
    EXPECT_FALSE(closing.returned());
    gate.set();
    EXPECT_TRUE(closing.join());
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(WaitForSingleObject(stale, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(stale);
}

namespace {

HANDLE g_windowGate = nullptr;

LRESULT CALLBACK gateWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) {
        SetEvent(g_windowGate);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// While close waits, the calling thread's windows get their messages: here the
// job that holds the worker is released by a window message. A quit request
// met meanwhile is left for the thread's own loop.
TEST(WorkerPool, CloseHandlesWindowMessagesWhileItWaits) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = gateWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvPoolGateWindow";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);

    ManualEvent gate;
    g_windowGate = gate.h;
    Probe probe;
    probe.gate = gate.h;
    WorkerPool pool;
    ASSERT_TRUE(pool.create(gatedJob, 1));
    ASSERT_TRUE(pool.post(5, probe.value()));
    PostMessageA(hwnd, WM_APP, 0, 0);
    PostQuitMessage(7);

    EXPECT_TRUE(pool.close());
    EXPECT_TRUE(probe.gateOpened) << "the window message was not handled during close";
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{5}));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    DestroyWindow(hwnd);
    g_windowGate = nullptr;
}

TEST(WorkerPool, CreateWorksAgainAfterClose) {
    Probe probe;
    WorkerPool pool;
    std::set<DWORD> before = threadIds();
    ASSERT_TRUE(pool.create(noteJob, 3));
    const std::set<DWORD> first = started(before, threadIds());
    ASSERT_TRUE(pool.post(1, probe.value()));
    const HANDLE firstPort = pool.port();
    ASSERT_TRUE(pool.close());
    EXPECT_FALSE(portAcceptsPackets(firstPort));

    EXPECT_TRUE(allEnded(first));
    before = threadIds();
    ASSERT_TRUE(pool.create(noteJob, 2));
    const std::set<DWORD> second = started(before, threadIds());
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(pool.state(), WorkerPool::kRunning);
    EXPECT_EQ(pool.threadCount(), 2);
    EXPECT_TRUE(portAcceptsPackets(pool.port()));  // a new, open port
    ASSERT_TRUE(pool.post(2, probe.value()));
    ASSERT_TRUE(pool.close());
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(allEnded(second));
}

TEST(WorkerPool, CopiesShareThePortAndReleaseLeavesTheWorkers) {
    Probe probe;
    WorkerPool copy;
    {
        WorkerPool original;
        ASSERT_TRUE(original.create(noteJob, 1));
        copy = original.copy();
        EXPECT_EQ(copy.port(), original.port());
        EXPECT_EQ(copy.jobProcedure(), original.jobProcedure());
        EXPECT_EQ(copy.threadCount(), original.threadCount());
        EXPECT_EQ(copy.state(), WorkerPool::kRunning);
        ASSERT_TRUE(original.post(1, probe.value()));
        original.release();
    }
    ASSERT_TRUE(copy.post(2, probe.value()));  // the worker outlives the original
    ASSERT_TRUE(copy.close());
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{1, 2}));
}

TEST(WorkerPool, CloseFromAJobIsRefused) {
    Probe probe;
    WorkerPool pool;
    probe.pool = &pool;
    ASSERT_TRUE(pool.create(closingJob, 1));
    ASSERT_TRUE(pool.post(0, probe.value()));
    ASSERT_TRUE(pool.close());  // the job ran before the exit packet
    EXPECT_FALSE(probe.closeFromJob);
}

// A create whose threads could not be started leaves a running pool with no
// worker: a post then would wait for ever, so it is refused; close still ends
// the pool, and the next create starts workers again. A pool that started
// some of its threads takes posts as usual.
TEST(WorkerPool, PostIsRefusedWhenNoWorkerRuns) {
    Probe probe;
    WorkerPool pool;
    WorkerPool::limitThreadsForTesting(0);
    const bool created = pool.create(noteJob, 2);
    WorkerPool::limitThreadsForTesting(-1);
    ASSERT_TRUE(created);
    EXPECT_EQ(pool.state(), WorkerPool::kRunning);
    EXPECT_EQ(pool.threadCount(), 0);
    EXPECT_FALSE(pool.post(1, probe.value()));
    EXPECT_TRUE(pool.close());
    EXPECT_EQ(pool.state(), WorkerPool::kIdle);

    WorkerPool::limitThreadsForTesting(1);
    const bool createdOne = pool.create(noteJob, 4);
    WorkerPool::limitThreadsForTesting(-1);
    ASSERT_TRUE(createdOne);
    EXPECT_EQ(pool.threadCount(), 1);
    EXPECT_TRUE(pool.post(2, probe.value()));
    ASSERT_TRUE(pool.close());
    EXPECT_EQ(probe.firsts, (std::vector<std::uint32_t>{2}));
}
