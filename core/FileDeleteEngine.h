#pragma once
// Deletes one file or the files of a folder matching a pattern, optionally
// through its subfolders and into the recycle bin, with progress, status
// texts and a cancel flag. Emptied folders go too.

#include "core/FileInfoList.h"
#include "core/WindowSinks.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CFileDeleteEngine {
public:
    enum Result { kSuccess = 0, kInvalidSource = 1, kDeleteFailed = 2 };

    CFileDeleteEngine() = default;
    virtual ~CFileDeleteEngine() = default;

    // 0 success, 1 invalid source, 2 one or more files not deleted.
    int Run(bool pumpMessages);

    // Receives every status text of a run; does nothing here.
    virtual void OnStatusText(const std::string& text);

    std::string m_source;  // a file, or a folder followed by a pattern ("C:\x\*.*")
    bool m_recurse = false;
    bool m_continueAfterFailure = false;
    bool m_includeHiddenSystem = true;
    bool m_removeEmptiedFolders = true;
    CProgressBarSink* m_progressBar = nullptr;
    CTextWindowSink* m_statusWindow = nullptr;
    const std::atomic<int32_t>* m_cancelFlag = nullptr;
    int32_t m_displayWidth = 50;
    bool m_useRecycleBin = false;
    std::string m_failedList;  // comma-separated paths
    CFileInfoList m_fileList;
    uint32_t m_total = 0;
    uint32_t m_done = 0;
    bool m_pump = false;

private:
    bool CheckSource();
    bool DeleteCollected();
    void ShowProgress();
    bool Cancelled() const { return m_cancelFlag && m_cancelFlag->load() != 0; }
};
