#pragma once
// Helpers for the differencing engine's tests: seeded data, seeded edits,
// and a create-then-apply round trip.

#include "diff/DiffEngine.h"
#include "platform/UnbufferedFile.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace difftest {

// The engine's tests use small files: they go through direct transfers
// and their further passes through files too, as a real product's large
// files do (set once for the program; a test of the small files' own road
// sets it back while it runs).
inline const bool kLargeFileRoads = (qv::platform::UnbufferedFile::SetDirectMinimum(0),
                                     CDiffEngine::SetPassInMemoryBytes(0), true);

using Bytes = std::string;

// Random bytes mixed with repeated text and runs, like real files.
inline Bytes MakeData(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n);
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "\x00\x00\x00\x00", "epsilon ", "zeta "};
    while (out.size() < n) {
        switch (rng() % 4) {
        case 0: {  // random bytes
            size_t k = 1 + rng() % 200;
            for (size_t j = 0; j < k; ++j) out.push_back(static_cast<char>(rng()));
            break;
        }
        case 1: {  // words
            size_t k = 1 + rng() % 20;
            for (size_t j = 0; j < k; ++j) {
                size_t w = rng() % 7;
                out.append(words[w], w == 4 ? 4 : std::char_traits<char>::length(words[w]));
            }
            break;
        }
        case 2: {  // run
            out.append(1 + rng() % 64, static_cast<char>(rng() % 4 ? 0 : rng()));
            break;
        }
        default: {  // little-endian counters, as in tables of binaries
            uint32_t v = rng();
            for (int j = 0; j < 16; ++j, v += 16)
                for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(v >> (8 * b)));
            break;
        }
        }
    }
    out.resize(n);
    return out;
}

// Seeded edits: inserts, deletes, replacements and moves of spans.
inline Bytes Edit(const Bytes& src, uint32_t seed, int edits) {
    std::mt19937 rng(seed);
    Bytes t = src;
    for (int e = 0; e < edits; ++e) {
        size_t maxSpan = std::max<size_t>(1, t.size() / 50 + 1);
        size_t pos = t.empty() ? 0 : rng() % (t.size() + 1);
        size_t len = 1 + rng() % std::min<size_t>(maxSpan, 4096);
        switch (rng() % 4) {
        case 0:
            t.insert(pos, MakeData(len, rng()));
            break;
        case 1:
            if (pos < t.size()) t.erase(pos, std::min(len, t.size() - pos));
            break;
        case 2:
            if (pos < t.size()) t.replace(pos, std::min(len, t.size() - pos), MakeData(std::min(len, t.size() - pos), rng()));
            break;
        default:
            if (pos < t.size()) {
                Bytes piece = t.substr(pos, std::min(len, t.size() - pos));
                t.erase(pos, piece.size());
                size_t to = t.empty() ? 0 : rng() % (t.size() + 1);
                t.insert(to, piece);
            }
            break;
        }
    }
    return t;
}

struct RoundTrip {
    int createResult = -1;
    int applyResult = -1;
    Bytes diff;
    Bytes output;
};

// Writes source and target, creates the diff with `creator`, applies it
// with `applier` (a fresh apply-mode engine when null).
inline RoundTrip CreateAndApply(qvtest::TempDir& dir, const Bytes& source, const Bytes& target, CDiffEngine& creator,
                     CDiffEngine* applier = nullptr, const std::string& name = "t") {
    RoundTrip r;
    qvtest::WriteHostFile(dir.hostPath(name + ".src"), source);
    qvtest::WriteHostFile(dir.hostPath(name + ".tgt"), target);
    r.createResult = creator.CreateDiff(dir.winPath(name + ".src"), dir.winPath(name + ".tgt"), dir.winPath(name + ".dif"));
    r.diff = qvtest::ReadHostFile(dir.hostPath(name + ".dif"));
    if (r.createResult != 0) return r;
    CDiffEngine own(false);
    CDiffEngine& a = applier ? *applier : own;
    r.applyResult = a.ApplyDiff(dir.winPath(name + ".src"), dir.winPath(name + ".out"), dir.winPath(name + ".dif"));
    r.output = qvtest::ReadHostFile(dir.hostPath(name + ".out"));
    return r;
}

// Writes every callback into one text: checkpoints, totals and reports,
// and refuses the n-th report when asked.
class SequenceRecorder : public CDiffProgress {
public:
    std::string text;
    int refuseReport = -1;
    int refuseCheckpoint = -1;
    int reports = 0;
    void OnBegin() override { text += "B;"; }
    void OnTotal() override { text += "T" + std::to_string(total) + ";"; }
    bool OnProgress() override {
        text += "P" + std::to_string(position) + ";";
        return ++reports != refuseReport;
    }
    bool OnCheckpoint(int id) override {
        text += "C" + std::to_string(id) + ";";
        return id != refuseCheckpoint;
    }
    void OnAbort() override { text += "A;"; }
};

} // namespace difftest
