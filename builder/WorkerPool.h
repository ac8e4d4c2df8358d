#pragma once
// A fixed set of worker threads taking the queued task of the highest
// priority first, tasks of equal priority in the order they were submitted. The pool is the build's: its threads never call the front-end,
// and none of them outlives the pool (the destructor drops what is queued
// and joins).
//
// A task that throws ends only itself: its worker goes on with the next
// one, and the first such failure is kept for the submitter (Failure). A
// task whose end someone waits for signals that end when it fails too;
// the pool cannot do that for it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    // The task gets the number of the worker running it (0 .. Size() - 1).
    using Task = std::function<void(unsigned worker)>;

    explicit CWorkerPool(unsigned threads);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // priority: the larger, the sooner (callers give the work's size, so
    // that the longest work starts first and nothing waits on the shortest).
    void Submit(Task task, uint64_t priority = 0);
    // Drops the tasks not started yet; running ones finish.
    void DropQueued();
    // Waits until nothing is queued or running.
    void Wait();
    unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }
    // True once a task has thrown.
    bool Failed() const { return m_failed.load(); }
    // The text of the first task that threw ("" when none has), as
    // CurrentExceptionText gave it.
    std::string Failure();

private:
    void Run(unsigned worker);
    void RecordFailure() noexcept;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Keyed by (highest priority first, then submission order).
    std::map<std::pair<uint64_t, uint64_t>, Task> m_queue;
    uint64_t m_submitted = 0;
    size_t m_running = 0;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::string m_failure;  // under m_mutex; empty when no text could be kept
    std::vector<std::thread> m_threads;
};

// Inside a catch block only: what the exception being handled says, for a
// message ("not enough memory" for std::bad_alloc); empty only when there
// was no memory for the text. Never throws.
std::string CurrentExceptionText() noexcept;

// The number of threads the build works with: QUORVANE_BUILD_THREADS when
// it is a positive number, else the machine's cores (at least 1).
unsigned BuildThreadCount();
// The rule above on a given text (null: unset).
unsigned ParseBuildThreadCount(const char* text, unsigned cores);
