#pragma once
// Copies or moves one file, or the files of a folder matching a pattern
// (optionally through its subfolders), to a folder or a file, with
// progress by bytes, status texts and a cancel flag.
//
// Every file is written to a temporary file beside its target and renamed
// over the target once complete, so a failed or cancelled copy leaves no
// partial file and an existing target whole.

#include "core/FileInfoList.h"
#include "core/WindowSinks.h"
#include "platform/FileAttributes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CFileCopyEngine {
public:
    enum Result {
        kSuccess = 0,
        kInvalidSource = 1,
        kInvalidDestination = 2,
        kNoSourceFile = 3,
        kDestinationFolderMissing = 4,
        kCopyFailed = 5,
    };

    CFileCopyEngine() = default;
    virtual ~CFileCopyEngine() = default;

    int Run();
    // Paths or wildcard patterns of files to leave out.
    void SetExclusions(const std::vector<std::string>& exclusions) { m_exclusions = exclusions; }
    // Receives every status text of a run; does nothing here.
    virtual void OnStatusText(const std::string& text);

    std::string m_source;       // a file, or a folder followed by a pattern ("C:\x\*.*")
    std::string m_destination;  // a folder or a file
    bool m_recurse = false;
    bool m_overwrite = false;
    bool m_move = false;
    bool m_continueAfterFailure = false;
    bool m_includeHiddenSystem = true;
    CProgressBarSink* m_progressBar = nullptr;
    CTextWindowSink* m_sourceNameWindow = nullptr;
    const std::atomic<int32_t>* m_cancelFlag = nullptr;
    CTextWindowSink* m_targetNameWindow = nullptr;
    int32_t m_displayWidth = 50;
    bool m_stampTimes = false;  // copied files get the run's start time
    std::string m_failedList;   // comma-separated paths
    CFileInfoList m_fileList;
    bool m_destinationIsFile = false;
    uint64_t m_totalBytes = 0;
    uint64_t m_bytesDone = 0;
    qv::platform::FileTime m_startTime = 0;
    std::vector<std::string> m_exclusions;

private:
    bool CheckSource();
    bool CheckDestinationFolder();
    bool CheckDestination();
    void Collect();
    bool CopyFiles();
    bool CopyOneFile(const std::string& source, const std::string& target);
    bool CopyContents(const std::string& source, const std::string& target);
    void PassOver(uint64_t size);
    void ShowProgress();
    bool Cancelled() const { return m_cancelFlag && m_cancelFlag->load() != 0; }

    std::string m_sourceFolder;  // of the run, without trailing backslashes
};
