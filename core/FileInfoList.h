#pragma once
// A growable, owning list of file records, filled by folder scans that keep
// the user interface alive and honour a cancel flag.

#include "core/FileInfoRecord.h"
#include "core/WindowSinks.h"
#include "platform/FolderWalkGuard.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CFileInfoList {
public:
    enum SortMode { kAppend = 0, kSizeAscending = 2, kSizeDescending = 3, kPathAscending = 4, kPathDescending = 5 };

    CFileInfoList() = default;
    virtual ~CFileInfoList() = default;

    int GetSize() const { return static_cast<int>(m_records.size()); }
    // The caller keeps i within 0..GetSize()-1.
    CFileInfoRecord* GetAt(int i) { return &m_records[static_cast<size_t>(i)]; }
    const CFileInfoRecord* GetAt(int i) const { return &m_records[static_cast<size_t>(i)]; }
    void RemoveAt(int i) { m_records.erase(m_records.begin() + i); }

    // New records are default records; growStep -1 keeps the grow step.
    void SetSize(int newCount, int growStep = -1);

    // Inserts a copy (sorted by the mode: before the first record of an
    // equal or later key; modes other than 2..5 append) and gives its index.
    virtual int AddRecord(const CFileInfoRecord& record, int sortMode);

    // Adds the first match of path, or a default record when nothing matches.
    int AddFile(const std::string& path, int sortMode = kAppend);

    // Scans folder: every subfolder (depth first, before the folder's own
    // files), and the files matching mask in every folder visited. Returns
    // the number of records added, recursion included; each one also
    // increments *counter. A cancel stops the scan before the files of the
    // folder at hand. A subfolder that is already on the scan's path (a link
    // back up: same device and inode) is not entered again, with one warning
    // per scan; a subfolder whose path would pass 255 characters is left out
    // with a warning.
    int AddDirectory(const std::string& folder, const std::string& mask, bool recurse = false,
                     int sortMode = kAppend, bool addFolderRecords = false,
                     const std::atomic<int32_t>* cancelFlag = nullptr, std::atomic<int32_t>* counter = nullptr);

    // Lets pending window messages run, unless m_noPump is set.
    void PumpMessages();

    int32_t m_growStep = 50;  // 0: count/8 clamped to 4..1024
    CTextWindowSink* m_folderWindow = nullptr;
    CTextWindowSink* m_fileWindow = nullptr;
    int32_t m_noPump = 0;

private:
    void Reserve(size_t count);
    struct Walk;
    int AddDirectory(const std::string& folder, Walk& walk);

    std::vector<CFileInfoRecord> m_records;
};
