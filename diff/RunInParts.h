#pragma once
// Work cut into parts: part 0 on the calling thread, the others on threads
// of their own (on the calling thread where no thread can be started);
// returns when every part is done.

#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace qv::diff {

template <typename Work>
void RunInParts(uint32_t parts, const Work& work) {
    std::vector<std::thread> threads;
    for (uint32_t k = 1; k < parts; ++k) {
        try {
            threads.emplace_back([&work, k] { work(k); });
        } catch (const std::system_error&) {
            work(k);
        }
    }
    if (parts > 0) work(0);
    for (std::thread& t : threads) t.join();
}

} // namespace qv::diff
