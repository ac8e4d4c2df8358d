/*
 * Deletes the files a source names, then tries to remove the folders this leaves empty. Run checks
 * the source, fills m_fileList and hands over to DeleteCollected, which makes two passes: files
 * first, then the folder records that a recursive scan added. In the first pass ok holds the
 * result while go says whether to carry on, so a run can continue after a failure and still end as
 * kDeleteFailed.
 */
#include "core/FileDeleteEngine.h"

#include "core/PathHelpers.h"
#include "platform/Trash.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>

using namespace qv::platform;


void CFileDeleteEngine::OnStatusText(const std::string&) {}

// The tests stop at the first problem, and the length test protects the reading of s[1] further
// down.
bool CFileDeleteEngine::CheckSource() {
    const std::string& s = m_source;
    const char* problem = nullptr;
    if (s.empty()) problem = "Source was empty";
    else if (s.size() < 4) problem = "Source was less than 4 characters";
    else if (s.back() == '\\') problem = "Source ends with a slash";
    else if (s[1] != ':' && s.compare(0, 2, "\\\\") != 0) problem = "Source did not have drive specifier";
    else if (s.find_first_of("/\"<>|") != std::string::npos) problem = "Source contains invalid character";
    if (!problem) return true;
    OnStatusText(problem);
    OnStatusText("Invalid source");
    m_failedList = m_source;
    return false;
}

int CFileDeleteEngine::Run(bool pumpMessages) {
    m_pump = pumpMessages;
    // The list gets the same choice, so that the scan does not pump messages either when the
    // caller wants none.
    m_fileList.m_noPump = !pumpMessages;
    OnStatusText("Start deleting files");
    if (m_progressBar) {
        m_progressBar->SetRange(0, 100);
        m_progressBar->SetPos(0);
    }
    if (!CheckSource()) return kInvalidSource;

    m_fileList.SetSize(0);
    std::string folder, name;
    // A source that cannot be split, or a pattern without matches, leaves the list empty;
    // DeleteCollected then has nothing to do and the run ends as kSuccess.
    if (SplitWinPath(m_source, folder, name) && !folder.empty() && !name.empty()) {
        folder += '\\';
        // A recursive scan is also asked for folder records, which the second pass of
        // DeleteCollected needs to find the subfolders.
        if (name.find_first_of("*?") == std::string::npos)
            m_fileList.AddFile(m_source, CFileInfoList::kAppend);
        else
            m_fileList.AddDirectory(folder, name, m_recurse, CFileInfoList::kAppend, m_recurse);
    }

    int result = kSuccess;
    if (!DeleteCollected()) {
        OnStatusText("Failed to delete one or more files");
        result = kDeleteFailed;
    }
    OnStatusText("End deleting files");
    return result;
}

void CFileDeleteEngine::ShowProgress() {
    if (!m_progressBar || !m_progressBar->IsLive()) return;
    // Hidden files passed over shrink the total, down to nothing at all.
    int pos = m_total == 0 ? 100 : static_cast<int>(std::min(100.0, m_done * 100.0 / m_total));
    m_progressBar->SetPos(pos);
}

bool CFileDeleteEngine::DeleteCollected() {
    const std::string sourceFolder = StripTrailingBackslashes(WinPathFolder(m_source));

    m_total = static_cast<uint32_t>(m_fileList.GetSize());
    bool ok = true, go = true;
    for (int i = 0; go && i < m_fileList.GetSize(); ++i) {
        const CFileInfoRecord& rec = *m_fileList.GetAt(i);
        if (rec.m_attributes & kFileAttributeDirectory) continue;
        const std::string& path = rec.m_path;
        OnStatusText(path);
        if (m_statusWindow && m_statusWindow->IsLive())
            m_statusWindow->SetText(ShortenPathForDisplay(path, m_displayWidth));
        ++m_done;
        ShowProgress();
        if (m_pump) PumpPendingMessages();
        // Tested after the pumping, so that a cancel raised by one of those messages takes effect
        // before this file is touched.
        if (Cancelled()) {
            ok = go = false;
            break;
        }
        uint32_t attrs = GetFileAttributes(path);
        if (attrs == kInvalidFileAttributes) {
            ok = go = false;
            OnStatusText("Delete failed");
            break;
        }
        if ((attrs & (kFileAttributeHidden | kFileAttributeSystem)) && !m_includeHiddenSystem) {
            // A file passed over does not fail the run. The guard keeps the unsigned total from
            // wrapping below 0.
            if (m_total > 0) --m_total;
            continue;
        }
        // A read-only file could resist deletion, so its attributes are reset first. If that fails
        // while m_continueAfterFailure is set, the deletion is still tried, but the run counts as
        // failed.
        if (!SetFileAttributes(path, kFileAttributeNormal)) {
            ok = false;
            if (!m_continueAfterFailure) {
                OnStatusText("Delete failed");
                go = false;
                break;
            }
        }
        bool deleted = m_useRecycleBin ? qv::platform::GetServices().MoveToRecycleBin(path) : RemoveFile(path);
        if (!deleted) {
            OnStatusText("Delete failed");
            ok = false;
            if (!m_continueAfterFailure) go = false;
            m_failedList += "," + path;
            continue;
        }
        OnStatusText("Delete successful");
        if (m_removeEmptiedFolders) {
            std::string dir = StripTrailingBackslashes(rec.GetDriveAndDirectory());
            if (!dir.empty() && !EqualsNoCase(dir, sourceFolder) && IsDirectory(dir)) RemoveEmptyDirectory(dir);
        }
    }

    if (go) {
        for (int i = 0; i < m_fileList.GetSize(); ++i) {
            const CFileInfoRecord& rec = *m_fileList.GetAt(i);
            if (!(rec.m_attributes & kFileAttributeDirectory) || rec.m_path.empty()) continue;
            RemoveEmptyDirectory(rec.m_path);
            // The scan lists a parent before its subfolders, so "C:\x\a" was still occupied by
            // "C:\x\a\b" when its own record came up. Climbing from each record tries the parents
            // again: after "C:\x\a\b" comes "C:\x\a", and the length test ends the climb at the
            // source folder "C:\x".
            for (std::string p = WinPathFolder(StripTrailingBackslashes(rec.m_path));
                 p.size() > sourceFolder.size() && !EqualsNoCase(p, sourceFolder); p = WinPathFolder(p))
                RemoveEmptyDirectory(p);
        }
    }

    size_t lead = m_failedList.find_first_not_of(',');
    m_failedList.erase(0, lead == std::string::npos ? m_failedList.size() : lead);
    if (ok) {
        // Folder records count in m_total but not in m_done, so 4 files and 1 folder bring the bar
        // only to 80; a successful run fills it here.
        if (m_progressBar && m_progressBar->IsLive()) m_progressBar->SetPos(100);
        if (m_statusWindow && m_statusWindow->IsLive()) m_statusWindow->SetText("Done");
    } else if (m_statusWindow && m_statusWindow->IsLive()) {
        m_statusWindow->SetText("Error");
    }
    return ok;
}
