#pragma once
// The registry, behind an interface with two backends:
// - none: every open fails, as on a machine without a registry (the default);
// - in memory: keys and values held by the object (tests, and any caller
//   that wants a scratch registry).
//
// Keys are reached through handles: the five root handles are always valid,
// other handles come from OpenKey and CreateKey and are released with
// CloseKey. Key and value names compare without regard to ASCII case and
// keep the case they were created with; sub-keys enumerate in the order of
// their names folded to upper case, values in the order they were first set.
// Results are Windows system error codes (0 success).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::platform {

using RegKey = uintptr_t;

inline constexpr RegKey HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr RegKey HKEY_CURRENT_USER = 0x80000001u;
inline constexpr RegKey HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr RegKey HKEY_USERS = 0x80000003u;
inline constexpr RegKey HKEY_CURRENT_CONFIG = 0x80000005u;

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr uint32_t REG_LINK = 6;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// Access rights.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t KEY_DELETE = 0x10000;  // DELETE
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// Results.
enum RegResult : int32_t {
    kRegOk = 0,
    kRegNotFound = 2,         // ERROR_FILE_NOT_FOUND
    kRegAccessDenied = 5,     // also: deleting a key that has sub-keys
    kRegInvalidHandle = 6,
    kRegInvalidParameter = 87,
    kRegBadPathName = 161,    // empty component or leading backslash
    kRegBadNetPath = 53,      // another computer
    kRegNoMoreItems = 259,
    kRegKeyDeleted = 1018,    // the open key has been deleted
};

struct RegKeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLen = 0;     // characters of the longest sub-key name
    uint32_t values = 0;
    uint32_t maxValueNameLen = 0;  // characters of the longest value name
    uint32_t maxValueLen = 0;      // bytes of the longest value data
};

// Value data is held as bytes, exactly as set: a REG_SZ value carries its
// terminating zero when the writer gave one (see the helpers below).
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // subKey may be empty (a new handle to `parent` itself).
    virtual int32_t OpenKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey& result) = 0;
    // Opens the key, creating it and every missing key on the way.
    virtual int32_t CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey& result,
                              bool* created = nullptr) = 0;
    virtual int32_t CloseKey(RegKey key) = 0;
    // A root of the named computer; an empty name is this machine.
    virtual int32_t ConnectRegistry(const std::string& machine, RegKey root, RegKey& result) = 0;

    virtual int32_t QueryInfoKey(RegKey key, RegKeyInfo& info) = 0;
    // kRegNoMoreItems past the last one.
    virtual int32_t EnumKey(RegKey key, uint32_t index, std::string& name) = 0;
    virtual int32_t EnumValue(RegKey key, uint32_t index, std::string& name, uint32_t& type, std::string& data) = 0;

    // An empty value name is the key's default value.
    virtual int32_t QueryValue(RegKey key, const std::string& name, uint32_t& type, std::string& data) = 0;
    virtual int32_t SetValue(RegKey key, const std::string& name, uint32_t type, const std::string& data) = 0;
    virtual int32_t DeleteValue(RegKey key, const std::string& name) = 0;

    // Deletes a key that has no sub-keys (kRegAccessDenied otherwise).
    virtual int32_t DeleteKey(RegKey key, const std::string& subKey) = 0;
    // Deletes the key with everything below it; with an empty subKey, every
    // sub-key and value of `key` but not the key itself.
    virtual int32_t DeleteTree(RegKey key, const std::string& subKey) = 0;
};

// The backend with no registry: opening, creating and connecting fail with
// kRegNotFound, everything else with kRegInvalidHandle.
class NoRegistry : public RegistryBackend {
public:
    int32_t OpenKey(RegKey, const std::string&, uint32_t, RegKey&) override { return kRegNotFound; }
    int32_t CreateKey(RegKey, const std::string&, uint32_t, RegKey&, bool*) override { return kRegNotFound; }
    int32_t CloseKey(RegKey) override { return kRegInvalidHandle; }
    int32_t ConnectRegistry(const std::string&, RegKey, RegKey&) override { return kRegNotFound; }
    int32_t QueryInfoKey(RegKey, RegKeyInfo&) override { return kRegInvalidHandle; }
    int32_t EnumKey(RegKey, uint32_t, std::string&) override { return kRegInvalidHandle; }
    int32_t EnumValue(RegKey, uint32_t, std::string&, uint32_t&, std::string&) override { return kRegInvalidHandle; }
    int32_t QueryValue(RegKey, const std::string&, uint32_t&, std::string&) override { return kRegInvalidHandle; }
    int32_t SetValue(RegKey, const std::string&, uint32_t, const std::string&) override { return kRegInvalidHandle; }
    int32_t DeleteValue(RegKey, const std::string&) override { return kRegInvalidHandle; }
    int32_t DeleteKey(RegKey, const std::string&) override { return kRegInvalidHandle; }
    int32_t DeleteTree(RegKey, const std::string&) override { return kRegInvalidHandle; }
};

// A registry in memory. Access rights of handles are checked (reading needs
// KEY_QUERY_VALUE, listing sub-keys KEY_ENUMERATE_SUB_KEYS, setting and
// deleting values KEY_SET_VALUE, making a sub-key KEY_CREATE_SUB_KEY), and
// a root can be made read-only, so that no key under it opens for writing.
// Safe to use from several threads.
class MemoryRegistry : public RegistryBackend {
public:
    MemoryRegistry();
    ~MemoryRegistry() override;

    int32_t OpenKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey& result) override;
    int32_t CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey& result,
                      bool* created = nullptr) override;
    int32_t CloseKey(RegKey key) override;
    int32_t ConnectRegistry(const std::string& machine, RegKey root, RegKey& result) override;
    int32_t QueryInfoKey(RegKey key, RegKeyInfo& info) override;
    int32_t EnumKey(RegKey key, uint32_t index, std::string& name) override;
    int32_t EnumValue(RegKey key, uint32_t index, std::string& name, uint32_t& type, std::string& data) override;
    int32_t QueryValue(RegKey key, const std::string& name, uint32_t& type, std::string& data) override;
    int32_t SetValue(RegKey key, const std::string& name, uint32_t type, const std::string& data) override;
    int32_t DeleteValue(RegKey key, const std::string& name) override;
    int32_t DeleteKey(RegKey key, const std::string& subKey) override;
    int32_t DeleteTree(RegKey key, const std::string& subKey) override;

    void SetRootReadOnly(RegKey root, bool readOnly);
    // Handles opened and not yet closed (tests check for leaks with it).
    size_t OpenHandleCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The installed backend (NoRegistry unless another was set). This selects
// a backend, it is no user-interface hook. Safe to call from any thread;
// the caller keeps ownership of what it installs; nullptr restores the
// default.
RegistryBackend& GetRegistry();
void SetRegistry(RegistryBackend* backend);

// Installs a backend for the life of the object.
class ScopedRegistry {
public:
    explicit ScopedRegistry(RegistryBackend* b) : m_old(&GetRegistry()) { SetRegistry(b); }
    ~ScopedRegistry() { SetRegistry(m_old); }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

private:
    RegistryBackend* m_old;
};

// Typed value data.
std::string RegStringData(const std::string& text);  // the text and its zero
std::string RegMultiStringData(const std::vector<std::string>& list);  // each with its zero, then one more
std::string RegDwordData(uint32_t value);             // 4 bytes, little-endian
std::string RegQwordData(uint64_t value);             // 8 bytes, little-endian

// Readers of the installed backend; each opens and closes the key itself.
// A string reads from REG_SZ, REG_EXPAND_SZ (not expanded) and REG_LINK,
// up to the first zero; a number from REG_DWORD (4 bytes) or
// REG_DWORD_BIG_ENDIAN; a list from REG_MULTI_SZ.
bool RegReadString(RegKey root, const std::string& subKey, const std::string& name, std::string& text);
bool RegReadDword(RegKey root, const std::string& subKey, const std::string& name, uint32_t& value);
bool RegReadMultiString(RegKey root, const std::string& subKey, const std::string& name,
                        std::vector<std::string>& list);

} // namespace qv::platform
