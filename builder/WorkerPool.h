#pragma once
// A fixed set of worker threads taking the queued task of the highest
// priority first, tasks of equal priority in the order they were submitted. The pool is the build's: its threads never call the front-end,
// and none of them outlives the pool (the destructor drops what is queued
// and joins).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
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

private:
    void Run(unsigned worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Keyed by (highest priority first, then submission order).
    std::map<std::pair<uint64_t, uint64_t>, Task> m_queue;
    uint64_t m_submitted = 0;
    size_t m_running = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// The number of threads the build works with: QUORVANE_BUILD_THREADS when
// it is a positive number, else the machine's cores (at least 1).
unsigned BuildThreadCount();
// The rule above on a given text (null: unset).
unsigned ParseBuildThreadCount(const char* text, unsigned cores);
