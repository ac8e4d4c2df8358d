#pragma once
// Reads, writes, deletes, counts and walks registry keys and values below a
// root key, over the installed registry backend (platform/Registry.h).
// Paths are sub-key paths below the root. Results are true on success; no
// operation shows a message or throws. Every operation closes the keys it
// opened; the root stays open (a connected root is the caller's to close).

#include "controls/RegValueBuffer.h"
#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

class CRegistryKeyAccess {
public:
    // Flags of Enumerate.
    enum : uint32_t { kEnumValues = 1, kEnumKeys = 2 };

    explicit CRegistryKeyAccess(qv::platform::RegKey root) : m_root(root) {}
    CRegistryKeyAccess(const CRegistryKeyAccess&) = default;
    CRegistryKeyAccess& operator=(const CRegistryKeyAccess&) = default;
    virtual ~CRegistryKeyAccess() = default;

    // The walk's hooks: false ends the whole walk with false. The bases
    // return false.
    virtual bool OnValue(const std::string& path, const std::string& valueName, CRegValueBuffer& value,
                         int depth);
    virtual bool OnKey(const std::string& path, const std::string& subKeyName, int depth);

    // Stores a new root and returns the previous one.
    qv::platform::RegKey SetRoot(qv::platform::RegKey root);
    qv::platform::RegKey GetRoot() const { return m_root; }
    // Connects to a predefined root of the named computer (null or empty:
    // this one); the connected key becomes the root. On failure the root
    // stays.
    bool Connect(const char* computer, qv::platform::RegKey predefinedRoot);

    // A failed read leaves the buffer freed.
    bool ReadValue(const std::string& path, const std::string& name, CRegValueBuffer& value);
    bool ReadNumber(const std::string& path, const std::string& name, uint32_t& number);
    bool ReadText(const std::string& path, const std::string& name, std::string& text);
    bool ReadMultiText(const std::string& path, const std::string& name, std::vector<std::string>& texts);
    bool ReadBinary(const std::string& path, const std::string& name, void* bytes, uint32_t expectedCount);

    // Creates the key when needed and sets the value with the buffer's type.
    bool WriteValue(const std::string& path, const std::string& name, const CRegValueBuffer& value);
    bool WriteNumber(const std::string& path, const std::string& name, const uint32_t* number);
    bool WriteText(const std::string& path, const std::string& name, const std::string& text);
    bool WriteBinary(const std::string& path, const std::string& name, const void* bytes, uint32_t count);
    bool WriteMultiText(const std::string& path, const std::string& name, const std::vector<std::string>& texts);

    // With a value name: deletes that value. Without: deletes the key with
    // everything below it. An empty path names the root itself, which is
    // never deleted this way (false).
    bool Delete(const std::string& path, const char* valueName);

    // Both counts (when given) are set to 0 first; true when the key has at
    // least one sub-key or value.
    bool QueryInfo(const std::string& path, uint32_t* subKeyCount, uint32_t* valueCount);

    // Walks the key (the root itself when path is null) and everything below
    // it, depth first: the key's values (flag kEnumValues, OnValue), then
    // for each sub-key OnKey (flag kEnumKeys) and the walk of that sub-key
    // with depth + 1. Paths given to the hooks are relative to the root
    // ("" for the root itself, no leading backslash).
    bool Enumerate(const char* path, uint32_t flags);

private:
    bool DeleteTree(qv::platform::RegKey parent, const std::string& subKey);
    bool Walk(qv::platform::RegKey key, const std::string& path, uint32_t flags, int depth);

    qv::platform::RegKey m_root;
};
