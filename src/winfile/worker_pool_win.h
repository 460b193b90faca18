// The worker pool: worker threads that take job packets from one I/O
// completion port, used purely as a thread-safe first-in, first-out queue (no
// file is ever tied to the port). Each packet either names the job procedure
// to call with two values, or tells the worker that takes it to end.
//
// Packets (transferred count, completion key, overlapped value):
//   job        first value, second value, the job procedure's address
//   exit       0, 0, -1
//   last exit  0, the close event's handle, -2: the worker closes the port,
//              then sets the event that close() waits on
// The key and the overlapped value are pointer-sized, so the second value of
// a job and the event handle pass unchanged on 32-bit and 64-bit Windows; the
// first value is the transferred count, 32 bits on both.
//
// Worker threads hold only the port handle; they never touch the pool object.
// Releasing the object leaves the port and the workers as they are, and a
// copy refers to the same port and workers.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace qv {

// A job procedure, called on a worker thread with the two values given to post.
using WorkerJob = void (*)(std::uint32_t first, std::uintptr_t second);

class WorkerPool {
public:
    enum State : std::int32_t { kIdle = 0, kRunning = 1, kClosing = 2 };
    // Workers started for a thread count of 0 or below.
    static constexpr std::int32_t kDefaultThreadCount = 10;

    // Idle, all fields zero.
    WorkerPool() = default;
    ~WorkerPool() = default;
    WorkerPool(const WorkerPool& other);
    WorkerPool& operator=(const WorkerPool& other);

    // The operations in their slot order.

    // Does nothing: the port and the workers outlive the object.
    void release() {}
    // A new object with the same four fields (the same port and workers).
    WorkerPool copy() const { return *this; }
    // Idle only: makes a new port and starts `threadCount` workers on it (10
    // for a count of 0 or below); true when the pool was started, false (and
    // no change) when it was not idle. Not to be called by two threads at once.
    bool create(WorkerJob job, std::int32_t threadCount);
    // Running only, and only while the pool has a worker (a create whose
    // threads could not be started leaves it running without one): queues a
    // job packet; true when the packet was queued. Safe from any thread,
    // workers included.
    bool post(std::uint32_t first, std::uintptr_t second);
    // Running only: ends every worker after the jobs already queued, waiting
    // for the last one while processing the calling thread's window messages,
    // then goes back to idle; true when the pool was running and has been
    // stopped. False at once when not running, or when called from a worker
    // (which would wait for itself).
    bool close();

    HANDLE port() const { return port_; }
    State state() const { return static_cast<State>(state_.load()); }
    WorkerJob jobProcedure() const { return job_; }
    // The number of workers started by the last create.
    std::int32_t threadCount() const { return threadCount_; }
    // Tests of a machine that can start no thread: the most workers a create
    // starts from now on, as if every further CreateThread failed; -1 lifts
    // the limit.
    static void limitThreadsForTesting(std::int32_t maxThreads);

    // The name of the event close() creates: the process id and the decimal
    // value of the port handle, so that pools of two processes never share it.
    std::string closeEventName() const;

private:
    HANDLE port_ = nullptr;
    std::atomic<std::int32_t> state_{kIdle};
    WorkerJob job_ = nullptr;
    std::int32_t threadCount_ = 0;
};

// The program's worker pool object, made idle at start-up and released by the
// exit routine; the filter window's first start creates its single worker.
WorkerPool& programWorkerPool();

}  // namespace qv
