#pragma once
// Made-up file contents for the tests: lines that come back (text that
// compresses and diffs well) and noise (bytes that do not).

#include <cstddef>
#include <random>
#include <string>

namespace qvtest {

// line(0), line(1), ... joined until n bytes; the last line is cut there.
template <class Line>
std::string RepeatedLines(size_t n, Line line) {
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += line(i);
    s.resize(n);
    return s;
}

// n bytes from a Mersenne twister seeded with seed.
inline std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

} // namespace qvtest
