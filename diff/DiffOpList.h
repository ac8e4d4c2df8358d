#pragma once
// The queue of add and copy operations of a creation pass: first in, first
// out, bounded by the op queue length; the newest can be read, removed or
// replaced.

#include "diff/AddDataRing.h"

#include <cstdint>
#include <deque>

struct DiffOp {
    enum Kind : uint32_t { kAdd = 0, kCopy = 1, kNone = 2 };
    uint32_t kind = kNone;
    uint32_t codeSize = 0;
    uint32_t hit = 0;          // copy: where the index hit was; add: its start
    uint32_t start = 0;        // first target byte covered
    uint32_t end = 0;          // last target byte covered (inclusive)
    uint32_t offset = 0;       // copy: first source byte
    uint32_t length = 0;
    RingSpan literal;          // add: its literal bytes in the ring, or empty
};

class CDiffOpList {
public:
    explicit CDiffOpList(uint32_t bound = 4096) : m_bound(bound ? bound : 1) {}

    bool Empty() const { return m_ops.empty(); }
    uint32_t Count() const { return static_cast<uint32_t>(m_ops.size()); }
    uint32_t Bound() const { return m_bound; }
    bool Full() const { return m_ops.size() >= m_bound; }

    void Append(const DiffOp& op) { m_ops.push_back(op); }
    DiffOp& Newest() { return m_ops.back(); }
    void RemoveNewest() { m_ops.pop_back(); }
    DiffOp RemoveOldest() {
        DiffOp op = m_ops.front();
        m_ops.pop_front();
        return op;
    }
    void Clear() { m_ops.clear(); }

private:
    uint32_t m_bound;
    std::deque<DiffOp> m_ops;
};
