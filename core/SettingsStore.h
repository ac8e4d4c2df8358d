#pragma once
// The program's own settings: AppData.ini in the settings folder
// (platform/SettingsFolder.h), read and written through the INI engine with
// the rules of the Windows profile functions. Every reader and writer of
// that file goes through the one store of the process.
//
// The file is read once and kept in memory: every read is answered from
// that copy, and every write that changes a value replaces the file at once
// (atomically) from it, so what a call wrote is on disk when it returns and
// a writer that does not change anything writes nothing. Before each call
// the store looks at the file's status (one stat): when another writer has
// replaced or changed it, or the settings folder moved, the file is read
// again. A file whose last change is too recent for its time stamp to tell
// a later change apart is read again on the next call too. A file that is
// there but cannot be read reads as empty and is never written.
//
// Binary values are kept as the Windows profile functions keep a struct:
// two upper-case hex digits per byte, then two more for a checksum (the sum
// of the bytes, modulo 256).

#include "core/IniFile.h"

#include <cstdint>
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

    // How often the file was read so far (tests).
    int LoadCount() const;

private:
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t mtimeNs = 0, ctimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp StampOf(const std::string& path);
    // The copy of the file at the current path, read again when it is not
    // the file's; the mutex is held.
    qv::ini::Document& Current() const;
    // Writes the copy out after a change; on failure the copy is dropped,
    // so the next call reads the file as it is.
    bool SaveChange() const;

    // One caller at a time: reads refresh the copy, writes change it.
    mutable std::mutex m_mutex;
    mutable qv::ini::Document m_doc;
    mutable bool m_loaded = false;
    mutable bool m_readable = true;  // false: the file is there but did not read
    mutable std::string m_path;
    mutable FileStamp m_stamp;
    // The clock when the copy was read, in nanoseconds.
    mutable int64_t m_loadedAtNs = 0;
    mutable int m_loads = 0;
};

// The store of the process.
CSettingsStore& GetSettingsStore();
