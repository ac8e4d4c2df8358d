#pragma once
// One registry value in memory: its bytes and its registry type.

#include <cstdint>
#include <string>
#include <vector>

class CRegValueBuffer {
public:
    // Registry value types.
    enum : uint32_t {
        kTypeNone = 0,
        kTypeText = 1,
        kTypeExpandText = 2,
        kTypeBinary = 3,
        kTypeNumber = 4,
        kTypeNumberBigEndian = 5,
        kTypeLink = 6,
        kTypeMultiText = 7,
        kTypeResourceList = 8,
        kTypeFullResourceDescriptor = 9,
    };

    CRegValueBuffer() = default;
    explicit CRegValueBuffer(uint32_t number) { SetNumber(number); }
    explicit CRegValueBuffer(const char* text) { SetText(text, false); }
    CRegValueBuffer(const void* bytes, uint32_t size) { SetBinary(bytes, size); }
    explicit CRegValueBuffer(const std::vector<std::string>& texts) { SetMultiText(texts); }
    virtual ~CRegValueBuffer() = default;

    // Frees the old data and makes room for size bytes (zero-filled); the
    // data pointer, null for size 0.
    uint8_t* Allocate(uint32_t size);
    void Free();

    void SetNumber(uint32_t number);                          // 4 bytes, type 4
    // The text and its zero (null gives one zero byte); type 2 when
    // expandable, else 1.
    void SetText(const char* text, bool expandable);
    void SetText(const std::string& text, bool expandable);
    void SetBinary(const void* bytes, uint32_t count);        // type 3
    // Each text with its zero, then one more zero (an empty list is two zero
    // bytes); type 7.
    void SetMultiText(const char* const* texts, uint32_t count);
    void SetMultiText(const std::vector<std::string>& texts);
    // Replaces the bytes and the type at once (what a read delivers).
    void Assign(uint32_t type, const std::string& bytes);

    void SetType(uint32_t type) { m_type = type; }
    uint32_t GetType() const { return m_type; }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_data.size()); }
    // Null when empty.
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    // Types 4 and 5 (taken in its byte order), at least 4 bytes.
    bool GetNumber(uint32_t& number) const;
    // Types 1, 2, 6 and 7: the data pointer (null when empty).
    bool GetTextPointer(const char*& text) const;
    // Types 1, 2 and 6: the text up to its zero (or the end of the data).
    bool GetText(std::string& text) const;
    // Type 7: the list is emptied and every text appended in order.
    bool GetMultiText(std::vector<std::string>& texts) const;
    // Types 3, 8 and 9 when the size is exactly expectedCount: copies the bytes.
    bool GetBinary(void* bytes, uint32_t expectedCount) const;

private:
    std::vector<uint8_t> m_data;
    uint32_t m_type = kTypeNone;
};
