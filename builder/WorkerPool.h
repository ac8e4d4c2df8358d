#pragma once
// A fixed set of worker threads taking tasks in the order they were
// submitted. The pool is the build's: its threads never call the front-end,
// and none of them outlives the pool (the destructor drops what is queued
// and joins).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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

    void Submit(Task task);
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
    std::deque<Task> m_queue;
    size_t m_running = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// The number of threads the build works with: QUORVANE_BUILD_THREADS when
// it is a positive number, else the machine's cores (at least 1).
unsigned BuildThreadCount();
// The rule above on a given text (null: unset).
unsigned ParseBuildThreadCount(const char* text, unsigned cores);
