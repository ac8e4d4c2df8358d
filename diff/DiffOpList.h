#pragma once
// The queue of add and copy operations of a creation pass: first in, first
// out, bounded by the op queue length; the newest can be read, removed or
// replaced.

#include "diff/AddDataRing.h"

#include <cstdint>
#include <vector>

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

    bool Empty() const { return m_count == 0; }
    uint32_t Count() const { return m_count; }
    uint32_t Bound() const { return m_bound; }
    bool Full() const { return m_count >= m_bound; }

    void Append(const DiffOp& op) {
        if (m_count == m_ops.size()) Grow();
        m_ops[(m_head + m_count) & m_mask] = op;
        ++m_count;
    }
    DiffOp& Newest() { return m_ops[(m_head + m_count - 1) & m_mask]; }
    void RemoveNewest() { --m_count; }
    DiffOp RemoveOldest() {
        const DiffOp op = m_ops[m_head];
        m_head = (m_head + 1) & m_mask;
        --m_count;
        return op;
    }
    void Clear() {
        m_head = 0;
        m_count = 0;
    }

private:
    // A ring of a power of two entries, doubled when full.
    void Grow() {
        std::vector<DiffOp> ops(m_ops.empty() ? 16 : m_ops.size() * 2);
        for (uint32_t k = 0; k < m_count; ++k) ops[k] = m_ops[(m_head + k) & m_mask];
        m_ops.swap(ops);
        m_mask = static_cast<uint32_t>(m_ops.size() - 1);
        m_head = 0;
    }

    uint32_t m_bound;
    std::vector<DiffOp> m_ops;
    uint32_t m_mask = 0, m_head = 0, m_count = 0;
};
