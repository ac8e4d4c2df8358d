#pragma once
// Small-icon indexes of files and folders, cached by extension (folders by
// their path), and the drive list of the drive combo box. The icons come
// from an icon source (the window layer's image list); the cache only keeps
// the keys.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IFileIconSource {
public:
    virtual ~IFileIconSource() = default;
    // The index of the icon for an existing file or folder; false when
    // there is none.
    virtual bool GetIconIndex(const std::string& winPath, bool folder, int32_t& index) = 0;
    // The index of the generic file icon.
    virtual int32_t GetGenericFileIconIndex() = 0;
};

class CFileIconCache {
public:
    struct Entry {
        std::string key;
        int32_t index = 0;
    };

    explicit CFileIconCache(IFileIconSource& source) : m_source(source) {}

    // The small-icon index of a file (key: its extension) or folder (key:
    // its path with one trailing backslash). Keys ignore letter case; "exe"
    // and "ico" are never cached. A missing file gets the icon of a library
    // file ("dll", taken from the system folder's kernel32.dll, or the
    // generic file icon when that is missing too).
    int32_t GetIconIndex(const std::string& path, std::string key, bool folder);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    const Entry* FindEntry(const std::string& key) const;

private:
    int32_t Lookup(const std::string& path, std::string key, bool folder, bool libraryFallback);

    IFileIconSource& m_source;
    std::vector<Entry> m_entries;
};

// The drive combo box's list: the drive map's letters, each as its letter
// and host folder, all fixed drives.
class CDriveComboModel {
public:
    struct Item {
        std::string displayName;  // "C: (/srv/c)"
        std::string rootPath;     // "C:\"
    };

    // -1 when already filled, else the number of items.
    int FillDrives();
    const std::vector<Item>& GetItems() const { return m_items; }

    int32_t ListFixed = 1;
    int32_t ListNetwork = 1;
    int32_t ListRemovable = 1;
    int32_t ListCdRom = 1;

private:
    bool m_filled = false;
    std::vector<Item> m_items;
};
