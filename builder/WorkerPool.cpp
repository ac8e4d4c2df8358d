/*
 * Runs submitted tasks on a fixed set of threads and works out how many threads a build gets.
 * Submit files a task in an ordered map, and Run, the loop of each thread, takes the first one and
 * calls it with the mutex released. That mutex guards the queue, the running count and the stop
 * flag; m_wake signals new work or the stop, m_idle tells Wait that all is done.
 */
#include "builder/WorkerPool.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

CWorkerPool::CWorkerPool(unsigned threads) {
    // With no thread at all, a queued task would keep Wait blocked for ever.
    if (threads == 0)
        threads = 1;
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this, i] { Run(i); });
}

CWorkerPool::~CWorkerPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void CWorkerPool::Submit(Task task, uint64_t priority) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Inverting the priority puts larger ones first in the ascending map: ~5 sorts before ~3.
        // The counter orders equals and keeps keys unique, so emplace drops no task.
        m_queue.emplace(std::make_pair(~priority, m_submitted++), std::move(task));
    }
    m_wake.notify_one();
}

void CWorkerPool::DropQueued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    // Otherwise the last running worker notifies.
    if (m_running == 0)
        m_idle.notify_all();
}

void CWorkerPool::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void CWorkerPool::Run(unsigned worker) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        auto first = m_queue.begin();
        Task task = std::move(first->second);
        m_queue.erase(first);
        // Counted before the unlock, or Wait could see an empty queue and nothing running while
        // this task is starting.
        ++m_running;
        lock.unlock();
        try {
            task(worker);
        } catch (...) {
            RecordFailure();
        }
        // Frees what the task captured before it counts as ended, and outside the lock.
        task = nullptr;
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

void CWorkerPool::RecordFailure() noexcept {
    std::string text = CurrentExceptionText();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed.exchange(true))
        m_failure.swap(text);
}

std::string CWorkerPool::Failure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed.load())
        return {};
    return m_failure.empty() ? std::string("not enough memory") : m_failure;
}

std::string CurrentExceptionText() noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return "not enough memory";
        } catch (const std::exception& e) {
            const char* what = e.what();
            return what && *what ? what : "an unknown failure";
        } catch (...) {
            return "an unknown failure";
        }
    } catch (...) {
        // No memory for the text itself: empty (see Failure).
        return {};
    }
}

unsigned ParseBuildThreadCount(const char* text, unsigned cores) {
    if (cores == 0)
        cores = 1;
    if (!text || !*text)
        return cores;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // "8x" stops at the x and "1025" is out of range: both give cores.
    if (*end != '\0' || n <= 0 || n > 1024)
        return cores;
    return static_cast<unsigned>(n);
}

unsigned BuildThreadCount() {
    return ParseBuildThreadCount(std::getenv("QUORVANE_BUILD_THREADS"), std::thread::hardware_concurrency());
}
