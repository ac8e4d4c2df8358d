/*
 * Carries out registry operations relative to one root key: a sub-key is opened or created, the
 * backend is called, and a scoped holder closes the key again. Typed reads go through ReadValue
 * and typed writes through WriteValue, while CRegValueBuffer does the conversion and the type
 * check. Deletion and enumeration recurse, holding one open key for each level. The root handle is
 * the only state; SetRoot and Connect replace it without closing the old one.
 */
#include "controls/RegistryKeyAccess.h"

using namespace qv::platform;

namespace {

// Closes a key opened by an operation on every way out.
class OpenedKey {
public:
    // Each object serves for one Open or Create: a second call would overwrite m_key without
    // closing the first key.
    OpenedKey() = default;
    ~OpenedKey() {
        if (m_key) GetRegistry().CloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    bool Open(RegKey parent, const std::string& subKey, uint32_t access) {
        if (GetRegistry().OpenKey(parent, subKey, access, m_key) == kRegOk) return true;
        // Drops whatever the failed call may have left in m_key, so that the destructor closes
        // only a key that was really opened.
        m_key = 0;
        return false;
    }
    bool Create(RegKey parent, const std::string& subKey, uint32_t access) {
        if (GetRegistry().CreateKey(parent, subKey, access, m_key) == kRegOk) return true;
        m_key = 0;
        return false;
    }
    RegKey Get() const { return m_key; }

private:
    RegKey m_key = 0;
};

} // namespace

// Because the base ends the walk at the first value, a class that enumerates with kEnumValues must
// override this; the same holds for OnKey and kEnumKeys.
bool CRegistryKeyAccess::OnValue(const std::string&, const std::string&, CRegValueBuffer&, int) { return false; }

bool CRegistryKeyAccess::OnKey(const std::string&, const std::string&, int) { return false; }

RegKey CRegistryKeyAccess::SetRoot(RegKey root) {
    RegKey old = m_root;
    m_root = root;
    return old;
}

bool CRegistryKeyAccess::Connect(const char* computer, RegKey predefinedRoot) {
    // Connects into a local handle so that a failure cannot disturb m_root. A caller that has to
    // close the previous root must fetch it with GetRoot before the call.
    RegKey key = 0;
    if (GetRegistry().ConnectRegistry(computer ? computer : "", predefinedRoot, key) != kRegOk) return false;
    m_root = key;
    return true;
}

bool CRegistryKeyAccess::ReadValue(const std::string& path, const std::string& name, CRegValueBuffer& value) {
    OpenedKey key;
    uint32_t type = 0;
    std::string data;
    // Asks for the query right alone, so the read also works on keys the user may not change.
    if (!key.Open(m_root, path, KEY_QUERY_VALUE) || GetRegistry().QueryValue(key.Get(), name, type, data) != kRegOk) {
        value.Free();
        return false;
    }
    value.Assign(type, data);
    return true;
}

bool CRegistryKeyAccess::ReadNumber(const std::string& path, const std::string& name, uint32_t& number) {
    CRegValueBuffer v;
    // False covers a missing key, a missing value and a value of another type alike; number is
    // then unchanged.
    return ReadValue(path, name, v) && v.GetNumber(number);
}

bool CRegistryKeyAccess::ReadText(const std::string& path, const std::string& name, std::string& text) {
    CRegValueBuffer v;
    return ReadValue(path, name, v) && v.GetText(text);
}

bool CRegistryKeyAccess::ReadMultiText(const std::string& path, const std::string& name,
                                       std::vector<std::string>& texts) {
    CRegValueBuffer v;
    return ReadValue(path, name, v) && v.GetMultiText(texts);
}

bool CRegistryKeyAccess::ReadBinary(const std::string& path, const std::string& name, void* bytes,
                                    uint32_t expectedCount) {
    CRegValueBuffer v;
    return ReadValue(path, name, v) && v.GetBinary(bytes, expectedCount);
}

bool CRegistryKeyAccess::WriteValue(const std::string& path, const std::string& name, const CRegValueBuffer& value) {
    OpenedKey key;
    // Creating opens the key if it already exists. A key made here stays even when setting the
    // value fails afterwards.
    if (!key.Create(m_root, path, KEY_WRITE)) return false;
    const uint8_t* p = value.GetData();
    // GetData is null for an empty buffer, and a string must not be built from a null pointer;
    // such a value is written with no bytes.
    std::string data = p ? std::string(reinterpret_cast<const char*>(p), value.GetSize()) : std::string();
    return GetRegistry().SetValue(key.Get(), name, value.GetType(), data) == kRegOk;
}

bool CRegistryKeyAccess::WriteNumber(const std::string& path, const std::string& name, const uint32_t* number) {
    if (!number) return false;
    return WriteValue(path, name, CRegValueBuffer(*number));
}

bool CRegistryKeyAccess::WriteText(const std::string& path, const std::string& name, const std::string& text) {
    CRegValueBuffer v;
    // Uses the std::string overload, which keeps the full length; the const char* constructor
    // would stop at the first zero.
    v.SetText(text, false);
    return WriteValue(path, name, v);
}

bool CRegistryKeyAccess::WriteBinary(const std::string& path, const std::string& name, const void* bytes,
                                     uint32_t count) {
    return WriteValue(path, name, CRegValueBuffer(bytes, count));
}

bool CRegistryKeyAccess::WriteMultiText(const std::string& path, const std::string& name,
                                        const std::vector<std::string>& texts) {
    return WriteValue(path, name, CRegValueBuffer(texts));
}

bool CRegistryKeyAccess::Delete(const std::string& path, const char* valueName) {
    // Only a null pointer selects deletion of the whole key. An empty name is not null and means
    // the key's default value, so the two must not be interchanged.
    if (valueName) {
        OpenedKey key;
        return key.Open(m_root, path, KEY_SET_VALUE) && GetRegistry().DeleteValue(key.Get(), valueName) == kRegOk;
    }
    if (path.empty()) return false;
    return DeleteTree(m_root, path);
}

// The registry refuses to delete a key that still has sub-keys, so the children go first. A
// failure part way leaves the sub-keys deleted so far gone.
bool CRegistryKeyAccess::DeleteTree(RegKey parent, const std::string& subKey) {
    RegistryBackend& reg = GetRegistry();
    {
        // This block closes the key before DeleteKey is called; a deleted key lingers until its
        // last handle is closed.
        OpenedKey key;
        if (!key.Open(parent, subKey, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE)) return false;
        // Index 0 is read on each pass because deleting shifts the rest down: with A, B and C, B
        // becomes index 0 once A is gone. Each pass removes one sub-key or returns, so the loop
        // ends.
        for (;;) {
            RegKeyInfo info;
            if (reg.QueryInfoKey(key.Get(), info) != kRegOk) return false;
            if (info.subKeys == 0) break;
            std::string first;
            if (reg.EnumKey(key.Get(), 0, first) != kRegOk) return false;
            if (!DeleteTree(key.Get(), first)) return false;
        }
    }
    return reg.DeleteKey(parent, subKey) == kRegOk;
}

bool CRegistryKeyAccess::QueryInfo(const std::string& path, uint32_t* subKeyCount, uint32_t* valueCount) {
    if (subKeyCount) *subKeyCount = 0;
    if (valueCount) *valueCount = 0;
    OpenedKey key;
    RegKeyInfo info;
    if (!key.Open(m_root, path, KEY_READ) || GetRegistry().QueryInfoKey(key.Get(), info) != kRegOk) return false;
    if (subKeyCount) *subKeyCount = info.subKeys;
    if (valueCount) *valueCount = info.values;
    // False means either that the key could not be read or that it is empty; the counts are 0 in
    // both cases.
    return info.subKeys > 0 || info.values > 0;
}

bool CRegistryKeyAccess::Enumerate(const char* path, uint32_t flags) {
    // The root is walked directly, without an OpenedKey, which would close it on return.
    if (!path) return Walk(m_root, std::string(), flags, 0);
    OpenedKey key;
    if (!key.Open(m_root, path, KEY_READ)) return false;
    return Walk(key.Get(), path, flags, 0);
}

bool CRegistryKeyAccess::Walk(RegKey key, const std::string& path, uint32_t flags, int depth) {
    RegistryBackend& reg = GetRegistry();
    RegKeyInfo info;
    // The counts are taken once, before any hook runs. A hook that adds or deletes entries of this
    // key shifts the indices, and the walk can then miss some.
    if (reg.QueryInfoKey(key, info) != kRegOk) return false;

    if (flags & kEnumValues) {
        // One buffer serves all values of the key, so a hook must copy what it wants to keep.
        // Changes it makes there do not reach the registry.
        CRegValueBuffer value;
        // Indices that fail are skipped; the count read above bounds the loop.
        for (uint32_t i = 0; i < info.values; ++i) {
            std::string name, data;
            uint32_t type = 0;
            int32_t r = reg.EnumValue(key, i, name, type, data);
            if (r == kRegNoMoreItems) break;
            if (r != kRegOk) continue;
            value.Assign(type, data);
            if (!OnValue(path, name, value, depth)) return false;
        }
    }
    for (uint32_t i = 0; i < info.subKeys; ++i) {
        std::string name;
        int32_t r = reg.EnumKey(key, i, name);
        if (r == kRegNoMoreItems) break;
        if (r != kRegOk) continue;
        if ((flags & kEnumKeys) && !OnKey(path, name, depth)) return false;
        OpenedKey sub;
        // A sub-key that cannot be opened is passed over with everything below it, though OnKey
        // has already reported it, and the walk can still return true.
        if (!sub.Open(key, name, KEY_READ)) continue;
        if (!Walk(sub.Get(), path.empty() ? name : path + "\\" + name, flags, depth + 1)) return false;
    }
    return true;
}
