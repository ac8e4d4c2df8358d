#pragma once
// The main window's arithmetic without windows: the status bar's texts,
// the saved window placement and its default, the order of the version
// tabs, and the recent-file list.

#include <cstdint>
#include <string>
#include <vector>

// ITEMS field: rows, or "selected / rows"; " (Filtered)" while filtering.
// Without a view "0".
std::string FormatItemsStatus(bool hasView, uint32_t rows, uint32_t selected, bool filtered);
// One size as the SIZE field shows it: "%1.0f KB" above 1023 bytes,
// "%2.2f MB" above 0xFFFFF, else "n bytes" grouped by commas.
std::string FormatStatusSize(uint64_t bytes);
// SIZE field: the total, or "selected / total" while rows are selected.
// Without a view "0 KB".
std::string FormatSizeStatus(bool hasView, uint64_t total, bool anySelected, uint64_t selectedSize);

struct PlacementRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const PlacementRect&) const = default;
};

// The 44-byte window placement of the settings store.
struct WindowPlacementRecord {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 5;
    int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    PlacementRect normal;

    std::string ToBytes() const;
    // False for anything but 44 bytes of length 44 with a normal rectangle
    // of positive size and a known show command.
    bool FromBytes(const std::string& bytes);
};

constexpr uint32_t kShowNormal = 1;
constexpr uint32_t kShowMinimized = 2;
constexpr uint32_t kShowMaximized = 3;
constexpr uint32_t kShowDefault = 5;

// 800 x 600 centred in the work area; a dimension of 800 (600) or less
// takes the whole work area.
PlacementRect DefaultFramePlacement(const PlacementRect& workArea);

// The saved placement ("Settings"/"Window Position"); false when missing
// or damaged.
bool LoadFramePlacement(WindowPlacementRecord& record);
bool SaveFramePlacement(const WindowPlacementRecord& record);

// The order in which the version tabs are made: last to first with
// VersionOrder set, else first to last.
std::vector<std::string> VersionTabOrder(const std::vector<std::string>& versions, int32_t versionOrder);

// The most recently used projects, newest first, at most 16, kept in the
// settings store ("Recent File List", "File1".."File16") in Windows form.
class CRecentFileList {
public:
    static constexpr size_t kMaxEntries = 16;

    void Load();
    bool Save() const;
    // Puts the path (made Windows form and absolute) at the head; a path
    // already listed (letter case ignored) moves up.
    void Add(const std::string& path);
    void Remove(size_t index);
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};
