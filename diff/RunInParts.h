#pragma once
// Work cut into parts: part 0 on the calling thread, the others on threads
// of their own (on the calling thread where no thread can be started);
// returns when every part is done. What a part throws comes out here, on
// the calling thread, once every part has ended (the first part's to
// throw), never in a thread of its own.

#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace qv::diff {

template <typename Work>
void RunInParts(uint32_t parts, const Work& work) {
    std::mutex mutex;
    std::exception_ptr first;
    auto run = [&](uint32_t k) {
        try {
            work(k);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!first) first = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (uint32_t k = 1; k < parts; ++k) {
        try {
            threads.emplace_back([&run, k] { run(k); });
        } catch (const std::system_error&) {
            run(k);
        } catch (const std::bad_alloc&) {
            run(k);
        }
    }
    if (parts > 0) run(0);
    for (std::thread& t : threads) t.join();
    if (first) std::rethrow_exception(first);
}

} // namespace qv::diff
