#pragma once
// The program's own settings: AppData.ini in the settings folder
// (platform/SettingsFolder.h), read and written through the INI engine with
// the rules of the Windows profile functions. Every reader and writer of
// that file goes through the one store of the process.
//
// Binary values are kept as the Windows profile functions keep a struct:
// two upper-case hex digits per byte, then two more for a checksum (the sum
// of the bytes, modulo 256).

#include <mutex>
#include <string>

class CSettingsStore {
public:
    CSettingsStore() = default;
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    // AppData.ini in the settings folder, as it is now (the folder follows
    // its environment setting, which tests point elsewhere).
    std::string GetPath() const;

    // The default when the key is missing (also for an empty integer).
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue = {}) const;
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    // False (bytes emptied) when the key is missing or its value is no
    // well-formed binary value.
    bool GetProfileBinary(const std::string& section, const std::string& key, std::string& bytes) const;

    // Each write replaces the file atomically; false when it could not be
    // written or the texts are refused (see core/IniFile.h).
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    bool WriteProfileBinary(const std::string& section, const std::string& key, const std::string& bytes);
    bool DeleteProfileKey(const std::string& section, const std::string& key);

private:
    // One writer at a time: a write reads the file, changes it and replaces it.
    std::mutex m_writeMutex;
};

// The store of the process.
CSettingsStore& GetSettingsStore();
