#pragma once
// A map keyed by object address, for indexes of hundreds of thousands of
// objects made and looked up in one pass (an archive's objects): open
// addressing with linear probing in a power-of-two table kept at most half
// full, so an entry costs no allocation of its own. Erase moves the entries
// behind back into the gap and never allocates. Null is not a key.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class V>
class CPointerMap {
public:
    V* Find(const void* key) {
        if (m_slots.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            if (m_slots[i].key == key) return &m_slots[i].value;
            if (!m_slots[i].key) return nullptr;
        }
    }
    const V* Find(const void* key) const { return const_cast<CPointerMap*>(this)->Find(key); }

    // Adds the key with its value, or gives an entry there already the value.
    void Set(const void* key, V value) {
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        size_t i = Home(key);
        while (m_slots[i].key && m_slots[i].key != key) i = (i + 1) & Mask();
        if (!m_slots[i].key) ++m_count;
        m_slots[i].key = key;
        m_slots[i].value = std::move(value);
    }

    bool Erase(const void* key) noexcept {
        if (m_slots.empty()) return false;
        size_t gap = Home(key);
        while (m_slots[gap].key != key) {
            if (!m_slots[gap].key) return false;
            gap = (gap + 1) & Mask();
        }
        // Each entry behind the gap whose home does not lie between the
        // gap and itself would no longer be found: it moves into the gap.
        for (size_t j = (gap + 1) & Mask(); m_slots[j].key; j = (j + 1) & Mask()) {
            const size_t home = Home(m_slots[j].key);
            const bool reachable = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
            if (reachable) continue;
            m_slots[gap] = std::move(m_slots[j]);
            gap = j;
        }
        m_slots[gap] = Slot();
        --m_count;
        return true;
    }

    // Empties the map and gives its table back.
    void Clear() noexcept {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
        m_shift = 64;
    }
    size_t Size() const { return m_count; }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };

    size_t Mask() const { return m_slots.size() - 1; }
    // Fibonacci hashing: the top bits of the address times 2^64 / phi.
    size_t Home(const void* key) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        const size_t size = old.empty() ? 16 : old.size() * 2;
        m_slots.resize(size);
        m_shift = 64;
        for (size_t s = size; s > 1; s >>= 1) --m_shift;
        for (Slot& s : old) {
            if (!s.key) continue;
            size_t i = Home(s.key);
            while (m_slots[i].key) i = (i + 1) & Mask();
            m_slots[i] = std::move(s);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    int m_shift = 64;
};
