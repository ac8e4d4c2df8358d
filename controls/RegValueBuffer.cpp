/*
 * Translates between C++ values and the raw bytes of a registry value, held as one byte vector and
 * a type code. The setters for numbers, texts and binary data replace both together. The getters
 * test the type first and leave the output untouched when they return false.
 */
#include "controls/RegValueBuffer.h"

#include <cstring>

// The pointer leads into the vector, so a later setter, Allocate or Free can invalidate it. The
// type stays as it was; the caller sets it with SetType.
uint8_t* CRegValueBuffer::Allocate(uint32_t size) {
    m_data.assign(size, 0);
    return m_data.empty() ? nullptr : m_data.data();
}

void CRegValueBuffer::Free() {
    // clear() alone keeps the capacity, so the memory is given back by a separate request. The
    // type is not reset.
    m_data.clear();
    m_data.shrink_to_fit();
}

void CRegValueBuffer::SetNumber(uint32_t number) {
    uint8_t* p = Allocate(4);
    // Shifting makes the order little-endian on any host: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(number >> (8 * i));
    m_type = kTypeNumber;
}

void CRegValueBuffer::SetText(const char* text, bool expandable) {
    SetText(std::string(text ? text : ""), expandable);
}

void CRegValueBuffer::SetText(const std::string& text, bool expandable) {
    m_data.assign(text.begin(), text.end());
    m_data.push_back(0);
    m_type = expandable ? kTypeExpandText : kTypeText;
}

void CRegValueBuffer::SetBinary(const void* bytes, uint32_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (p && count) m_data.assign(p, p + count);
    else m_data.clear();
    m_type = kTypeBinary;
}

void CRegValueBuffer::SetMultiText(const char* const* texts, uint32_t count) {
    std::vector<std::string> list;
    for (uint32_t i = 0; texts && i < count; ++i) list.emplace_back(texts[i] ? texts[i] : "");
    SetMultiText(list);
}

void CRegValueBuffer::SetMultiText(const std::vector<std::string>& texts) {
    m_data.clear();
    for (const std::string& t : texts) {
        m_data.insert(m_data.end(), t.begin(), t.end());
        m_data.push_back(0);
    }
    // This zero ends the list: "a" and "b" become a 0 b 0 0. An empty text inside the list looks
    // the same as this end mark, so GetMultiText stops there.
    m_data.push_back(0);
    if (texts.empty()) m_data.push_back(0);
    m_type = kTypeMultiText;
}

void CRegValueBuffer::Assign(uint32_t type, const std::string& bytes) {
    m_data.assign(bytes.begin(), bytes.end());
    m_type = type;
}

bool CRegValueBuffer::GetNumber(uint32_t& number) const {
    if ((m_type != kTypeNumber && m_type != kTypeNumberBigEndian) || m_data.size() < 4) return false;
    number = 0;
    for (int i = 0; i < 4; ++i) {
        // Big-endian data shifts by 24, 16, 8 and 0, so the bytes 00 00 01 02 give 258.
        int shift = m_type == kTypeNumber ? 8 * i : 8 * (3 - i);
        number |= static_cast<uint32_t>(m_data[i]) << shift;
    }
    return true;
}

bool CRegValueBuffer::GetTextPointer(const char*& text) const {
    if (m_type != kTypeText && m_type != kTypeExpandText && m_type != kTypeLink && m_type != kTypeMultiText)
        return false;
    text = reinterpret_cast<const char*>(GetData());
    return true;
}

bool CRegValueBuffer::GetText(std::string& text) const {
    if (m_type != kTypeText && m_type != kTypeExpandText && m_type != kTypeLink) return false;
    // Bounded by the size as well, because Assign stores bytes as delivered and adds no closing
    // zero.
    size_t n = 0;
    while (n < m_data.size() && m_data[n] != 0) ++n;
    text.assign(reinterpret_cast<const char*>(m_data.data()), n);
    return true;
}

bool CRegValueBuffer::GetMultiText(std::vector<std::string>& texts) const {
    if (m_type != kTypeMultiText) return false;
    texts.clear();
    size_t pos = 0;
    // An empty text ends the list; a last text without its zero is still taken, up to the end of
    // the data.
    while (pos < m_data.size() && m_data[pos] != 0) {
        size_t end = pos;
        while (end < m_data.size() && m_data[end] != 0) ++end;
        texts.emplace_back(reinterpret_cast<const char*>(m_data.data()) + pos, end - pos);
        pos = end + 1;
    }
    return true;
}

bool CRegValueBuffer::GetBinary(void* bytes, uint32_t expectedCount) const {
    if (m_type != kTypeBinary && m_type != kTypeResourceList && m_type != kTypeFullResourceDescriptor)
        return false;
    // A null target is accepted only when no bytes are expected.
    if (m_data.size() != expectedCount || (!bytes && expectedCount)) return false;
    if (expectedCount) std::memcpy(bytes, m_data.data(), expectedCount);
    return true;
}
