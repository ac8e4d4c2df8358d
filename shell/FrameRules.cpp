/*
 * Works out what the main window shows and remembers, without touching a window. The status
 * functions turn counts and sizes into text. The placement code converts a record to and from a
 * fixed run of bytes, which the load and save functions keep in the settings store, and a separate
 * function computes a centred default rectangle. The recent-file list lives in memory between Load
 * and Save, so changes made by Add and Remove reach the store only when Save is called.
 */
#include "shell/FrameRules.h"

#include "controls/TextUtils.h"
#include "core/SettingsStore.h"
#include "platform/WinPath.h"
#include "shell/CommandLineSwitches.h"

#include <cstdio>

std::string FormatItemsStatus(bool hasView, uint32_t rows, uint32_t selected, bool filtered) {
    if (!hasView) return "0";
    // With 3 of 120 rows selected and a filter on, the text is "3 / 120 (Filtered)"; with none
    // selected the count of rows stands alone.
    std::string text = selected ? std::to_string(selected) + " / " + std::to_string(rows) : std::to_string(rows);
    if (filtered) text += " (Filtered)";
    return text;
}

std::string FormatStatusSize(uint64_t bytes) {
    char buf[64];
    // The MB form starts at exactly 1048576 bytes: 1572864 gives "1.50 MB", while 1048575 still
    // takes the KB form and rounds to "1024 KB". 1023 bytes come out as "1,023 bytes".
    if (bytes > 0xFFFFF) std::snprintf(buf, sizeof buf, "%2.2f MB", static_cast<double>(bytes) / 1048576.0);
    else if (bytes > 1023) std::snprintf(buf, sizeof buf, "%1.0f KB", static_cast<double>(bytes) / 1024.0);
    else return FormatNumberWithCommas(bytes) + " bytes";
    return buf;
}

std::string FormatSizeStatus(bool hasView, uint64_t total, bool anySelected, uint64_t selectedSize) {
    if (!hasView) return "0 KB";
    if (anySelected) return FormatStatusSize(selectedSize) + " / " + FormatStatusSize(total);
    return FormatStatusSize(total);
}

namespace {

void Put32(std::string& out, uint32_t v) {
    // The lowest byte goes first whatever the machine's own order is, so 44 is written as 2C 00 00
    // 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t Get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    // The cast to unsigned char matters: a signed char of 0x80 or above would be extended with
    // ones and spoil the higher bytes. The caller makes sure four bytes exist from this position.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

} // namespace

std::string WindowPlacementRecord::ToBytes() const {
    std::string out;
    // Eleven values of four bytes make the 44 bytes. Their order must match the offsets in
    // FromBytes. A corner of -1 is written as FFFFFFFF and becomes -1 again through the cast
    // there.
    for (uint32_t v : {length, flags, showCmd, static_cast<uint32_t>(minX), static_cast<uint32_t>(minY),
                       static_cast<uint32_t>(maxX), static_cast<uint32_t>(maxY), static_cast<uint32_t>(normal.left),
                       static_cast<uint32_t>(normal.top), static_cast<uint32_t>(normal.right),
                       static_cast<uint32_t>(normal.bottom)})
        Put32(out, v);
    return out;
}

bool WindowPlacementRecord::FromBytes(const std::string& bytes) {
    // The size is tested before Get32 reads anything, which keeps all the fixed offsets below
    // inside the string.
    if (bytes.size() != 44 || Get32(bytes, 0) != 44) return false;
    // Parsing fills a local record that is copied over only after the last check, so a refused
    // string leaves the caller's values as they were.
    WindowPlacementRecord r;
    r.flags = Get32(bytes, 4);
    r.showCmd = Get32(bytes, 8);
    r.minX = static_cast<int32_t>(Get32(bytes, 12));
    r.minY = static_cast<int32_t>(Get32(bytes, 16));
    r.maxX = static_cast<int32_t>(Get32(bytes, 20));
    r.maxY = static_cast<int32_t>(Get32(bytes, 24));
    r.normal.left = static_cast<int32_t>(Get32(bytes, 28));
    r.normal.top = static_cast<int32_t>(Get32(bytes, 32));
    r.normal.right = static_cast<int32_t>(Get32(bytes, 36));
    r.normal.bottom = static_cast<int32_t>(Get32(bytes, 40));
    if (r.showCmd > 11 || r.normal.Width() <= 0 || r.normal.Height() <= 0) return false;
    // A damaged record far beyond any screen counts as none.
    if (r.normal.Width() > 100000 || r.normal.Height() > 100000) return false;
    *this = r;
    return true;
}

PlacementRect DefaultFramePlacement(const PlacementRect& work) {
    PlacementRect r = work;
    if (work.Width() > 800) {
        // In a work area 1920 wide starting at 0, left is (1920 - 800) / 2 = 560 and right is
        // 1360. Adding work.left keeps the frame inside an area that does not start at 0.
        r.left = work.left + (work.Width() - 800) / 2;
        r.right = r.left + 800;
    }
    if (work.Height() > 600) {
        r.top = work.top + (work.Height() - 600) / 2;
        r.bottom = r.top + 600;
    }
    return r;
}

bool LoadFramePlacement(WindowPlacementRecord& record) {
    std::string bytes;
    if (!GetSettingsStore().GetProfileBinary("Settings", "Window Position", bytes)) return false;
    return record.FromBytes(bytes);
}

bool SaveFramePlacement(const WindowPlacementRecord& record) {
    return GetSettingsStore().WriteProfileBinary("Settings", "Window Position", record.ToBytes());
}

std::vector<std::string> VersionTabOrder(const std::vector<std::string>& versions, int32_t versionOrder) {
    if (!versionOrder) return versions;
    return std::vector<std::string>(versions.rbegin(), versions.rend());
}

void CRecentFileList::Load() {
    m_entries.clear();
    for (size_t i = 1; i <= kMaxEntries; ++i) {
        std::string path = GetSettingsStore().GetProfileString("Recent File List", "File" + std::to_string(i));
        // Empty slots are skipped, so File1 and File3 without File2 become entries 0 and 1, and
        // the next Save closes the gap.
        if (!path.empty()) m_entries.push_back(path);
    }
}

bool CRecentFileList::Save() const {
    bool ok = true;
    for (size_t i = 1; i <= kMaxEntries; ++i) {
        const std::string key = "File" + std::to_string(i);
        // The write stands before "&& ok" so that it is tried even after an earlier one failed.
        // Slots beyond the list are deleted, or removed projects would return with the next Load.
        if (i <= m_entries.size()) ok = GetSettingsStore().WriteProfileString("Recent File List", key, m_entries[i - 1]) && ok;
        else GetSettingsStore().DeleteProfileKey("Recent File List", key);
    }
    return ok;
}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    // The path gets its final form before the comparison, so one project reached by two spellings
    // does not take two places.
    const std::string win = qv::platform::IsAbsoluteWinPath(path) ? qv::platform::NormalizeWinPath(path)
                                                                  : CommandLinePathToWin(path);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (qv::platform::EqualsNoCase(m_entries[i], win)) {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    m_entries.insert(m_entries.begin(), win);
    // The insert may make seventeen entries; the oldest, at the end, then drops out.
    if (m_entries.size() > kMaxEntries) m_entries.resize(kMaxEntries);
}

void CRecentFileList::Remove(size_t index) {
    if (index < m_entries.size()) m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}
