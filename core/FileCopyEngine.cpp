/*
 * Validates a source and a destination, lists the matching files and copies or moves them one by
 * one. Run goes through the checks, Collect and CopyFiles in that order, and a failed check
 * reports its problem and ends the run early. CopyFiles works out each target path, CopyOneFile
 * decides whether the file is passed over, refused, copied or moved, and CopyContents does the
 * byte work. The steps share member state: m_fileList links Collect to CopyFiles,
 * m_destinationIsFile chooses between one target file and a target folder, and m_totalBytes and
 * m_bytesDone drive the progress bar.
 */
#include "core/FileCopyEngine.h"

#include "core/CreateDirectoryPath.h"
#include "core/FileStatus.h"
#include "core/PathHelpers.h"
#include "core/StringMatch.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace qv::platform;

namespace {

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A file whose status cannot be read adds 0 to the byte total; ShowProgress copes with a total
// that is too small.
uint64_t StatusSize(const std::string& path) {
    CFileStatus st;
    return GetFileStatus(path, st) ? st.m_size : 0;
}

} // namespace

void CFileCopyEngine::OnStatusText(const std::string&) {}

// The first problem found is the one reported, and the length test has to come before s[1] is
// read. "C:\" is refused for having only 3 characters, while "C:\*.*" passes because * and ? are
// allowed in a source.
bool CFileCopyEngine::CheckSource() {
    const std::string& s = m_source;
    const char* problem = nullptr;
    if (s.empty()) problem = "Source was empty";
    else if (s.size() < 4) problem = "Source was less than 4 characters";
    else if (s[1] != ':' && s.compare(0, 2, "\\\\") != 0) problem = "Source did not have drive specifier";
    else if (s.back() == '\\') problem = "Source ends with a slash";
    else if (s.find_first_of("/\"<>|") != std::string::npos) problem = "Source contains invalid character";
    if (!problem) return true;
    OnStatusText(problem);
    OnStatusText("Invalid source");
    m_failedList = m_source;
    return false;
}

// A trailing backslash demands an existing folder, and an existing path may be a folder or a file.
// Anything else is taken as the name of a new file, which needs an existing parent folder. This
// has to run before CheckDestination and CopyFiles, which read the m_destinationIsFile set here.
bool CFileCopyEngine::CheckDestinationFolder() {
    const std::string& d = m_destination;
    m_destinationIsFile = false;
    bool ok;
    if (d.empty()) {
        ok = false;
    } else if (d.back() == '\\') {
        ok = IsDirectory(d);
    } else if (PathExists(d)) {
        ok = true;
        m_destinationIsFile = !IsDirectory(d);
    } else {
        size_t slash = d.find_last_of('\\');
        // For "C:\new.txt" the last backslash is at index 2, so 3 characters are kept and the root
        // "C:\" is tested, not a bare "C:". For "C:\a\new.txt" it is at index 4 and "C:\a" is
        // tested.
        ok = slash != std::string::npos && IsDirectory(d.substr(0, slash == 2 ? 3 : slash));
        m_destinationIsFile = ok;
    }
    if (ok) return true;
    OnStatusText("The destination directory doesn't exist");
    m_failedList = m_destination;
    return false;
}

bool CFileCopyEngine::CheckDestination() {
    const std::string& d = m_destination;
    const char* problem = nullptr;
    if (d.size() < 2) problem = "Destination was less than 2 characters";
    else if (d[1] != ':' && d.compare(0, 2, "\\\\") != 0) problem = "Destination did not have drive specifier";
    else if (d.find_first_of("/*?<>|") != std::string::npos) problem = "Destination contains invalid character";
    else if (HasWildcards(m_source) && m_destinationIsFile)
        problem = "Source includes wildcards but destination has a file name at the end";
    if (!problem) return true;
    OnStatusText(problem);
    OnStatusText("Invalid destination");
    m_failedList = m_source;
    return false;
}

// A source that cannot be split into folder and name leaves the list empty, which Run reports as
// kNoSourceFile. The scan is asked for no folder records, as CopyFiles derives the target folders
// from the file paths.
void CFileCopyEngine::Collect() {
    m_fileList.SetSize(0);
    std::string folder, name;
    if (!SplitWinPath(m_source, folder, name) || folder.empty() || name.empty()) return;
    folder += '\\';
    if (!HasWildcards(m_source))
        m_fileList.AddFile(m_source, CFileInfoList::kAppend);
    else
        m_fileList.AddDirectory(folder, name, m_recurse, CFileInfoList::kAppend, false, m_cancelFlag);
    // Runs from the end so that RemoveAt does not shift records still to be tested. Exclusions are
    // compared with the whole path, not the bare name, and empty ones are ignored.
    for (int i = m_fileList.GetSize() - 1; i >= 0; --i) {
        const std::string& path = m_fileList.GetAt(i)->m_path;
        bool excluded = std::any_of(m_exclusions.begin(), m_exclusions.end(), [&](const std::string& e) {
            return !e.empty() && (EqualsNoCase(path, e) || WildcardMatch(path, e));
        });
        if (excluded) m_fileList.RemoveAt(i);
    }
}

int CFileCopyEngine::Run() {
    // Taken once, so that the files stamped in this run share one time.
    if (m_stampTimes) m_startTime = CurrentFileTime();
    OnStatusText(m_move ? "Start moving files" : "Start copying files");
    if (m_progressBar) {
        m_progressBar->SetRange(0, 100);
        m_progressBar->SetPos(0);
    }
    if (!CheckSource()) return kInvalidSource;
    if (!CheckDestinationFolder()) return kDestinationFolderMissing;
    if (!CheckDestination()) return kInvalidDestination;

    Collect();
    bool anyFile = false;
    for (int i = 0; i < m_fileList.GetSize(); ++i)
        if (!(m_fileList.GetAt(i)->m_attributes & kFileAttributeDirectory)) anyFile = true;
    if (!anyFile) {
        OnStatusText("The source file(s) doesn't exist");
        m_failedList = m_source;
        return kNoSourceFile;
    }

    int result = CopyFiles() ? kSuccess : kCopyFailed;
    OnStatusText(m_move ? "End moving files" : "End copying files");
    return result;
}

bool CFileCopyEngine::CopyFiles() {
    m_sourceFolder = StripTrailingBackslashes(WinPathFolder(m_source));
    const std::string destFolder = StripTrailingBackslashes(m_destination);
    bool success = true;

    if (m_destinationIsFile) {
        OnStatusText("Copying \"" + m_source + "\"");
        m_totalBytes = StatusSize(m_source);
        if (CopyOneFile(m_source, m_destination)) {
            OnStatusText("Copy successful");
        } else {
            m_failedList += "," + m_source;
            OnStatusText("Copy failed");
            success = false;
        }
    } else {
        // The sizes are added up before the first copy so that the percentage has a steady base;
        // after this only PassOver lowers it.
        m_totalBytes = 0;
        for (int i = 0; i < m_fileList.GetSize(); ++i) m_totalBytes += StatusSize(m_fileList.GetAt(i)->m_path);
        for (int i = 0; i < m_fileList.GetSize(); ++i) {
            const std::string path = m_fileList.GetAt(i)->m_path;
            OnStatusText("Copying \"" + path + "\"");
            std::string rel = path;
            // With m_sourceFolder "C:\src" and destination "D:\out", the path "C:\src\sub\a.txt"
            // loses the prefix and then its leading backslash. That leaves "sub\a.txt" and gives
            // the target "D:\out\sub\a.txt", which is how the subfolder layout is kept.
            if (rel.size() >= m_sourceFolder.size() && EqualsNoCase(rel.substr(0, m_sourceFolder.size()), m_sourceFolder)) {
                rel.erase(0, m_sourceFolder.size());
                rel.erase(0, rel.find_first_not_of('\\') == std::string::npos ? rel.size() : rel.find_first_not_of('\\'));
            }
            const std::string target = destFolder + "\\" + rel;
            const std::string targetFolder = WinPathFolder(target);
            // Target folders are made only when a file needs them, so a source subfolder without
            // matching files gets no counterpart.
            bool ok = IsDirectory(targetFolder) || CreateDirectoryPath(targetFolder) != 0;
            ok = ok && CopyOneFile(path, target);
            bool stop = false;
            if (ok) {
                OnStatusText("Copy successful");
                // Has to follow the copy, because CopyContents gives the new file its source's
                // times, which this replaces.
                if (m_stampTimes) SetFileTimes(target, &m_startTime, &m_startTime, &m_startTime);
            } else {
                OnStatusText("Copy failed");
                success = false;
                stop = !m_continueAfterFailure;
                m_failedList += "," + path;
            }
            // Tested once the file is dealt with: a file that completed despite the cancel is
            // still reported as successful, yet the run as a whole fails.
            if (Cancelled()) {
                success = false;
                stop = true;
            }
            if (stop) break;
        }
    }

    // Failures were added with a comma in front, so ",C:\a,C:\b" becomes "C:\a,C:\b" here. With no
    // failures the search gives npos and the list stays empty.
    size_t lead = m_failedList.find_first_not_of(',');
    m_failedList.erase(0, lead == std::string::npos ? m_failedList.size() : lead);
    if (m_progressBar && m_progressBar->IsLive()) m_progressBar->SetPos(100);
    PumpOneMessage();
    return success;
}

// Takes a file that will not be copied out of the total, so that the bar can still reach 100. The
// min keeps the unsigned total from wrapping: taking 300 from 100 leaves 0.
void CFileCopyEngine::PassOver(uint64_t size) { m_totalBytes -= std::min(size, m_totalBytes); }

// True also covers files passed over: hidden or system ones that are not wanted, and those whose
// target exists while m_overwrite is off. Both cases return before the move step, so their sources
// stay in place.
bool CFileCopyEngine::CopyOneFile(const std::string& source, const std::string& target) {
    FileInfo info;
    if (!GetFileInfo(source, info)) return false;
    if ((info.attributes & (kFileAttributeHidden | kFileAttributeSystem)) && !m_includeHiddenSystem) {
        PassOver(info.size);
        return true;
    }
    bool copy = true, result = true;
    uint32_t targetAttributes = GetFileAttributes(target);
    if (targetAttributes != kInvalidFileAttributes) {
        if (!m_overwrite) {
            PassOver(info.size);
            copy = false;
        } else if ((targetAttributes & kFileAttributeDirectory) || IsSameFile(source, target)) {
            // Neither can be replaced by a file; a copy onto itself would
            // destroy the source.
            PassOver(info.size);
            copy = result = false;
        }
        // Any other existing target stays until its replacement is complete.
    }
    if (m_sourceNameWindow && m_sourceNameWindow->IsLive())
        m_sourceNameWindow->SetText(ShortenPathForDisplay(source, m_displayWidth));
    if (m_targetNameWindow && m_targetNameWindow->IsLive())
        m_targetNameWindow->SetText(ShortenPathForDisplay(target, m_displayWidth));
    if (!copy) return result;
    if (!CopyContents(source, target)) return false;

    if (m_move) {
        // The target is already complete here. Attributes are reset first because a read-only
        // source could resist removal; if either step fails, the copy remains and the file counts
        // as failed.
        if (!SetFileAttributes(source, kFileAttributeNormal)) {
            OnStatusText("Failed to set source file attribute to normal durign move");
            return false;
        }
        if (!RemoveFile(source)) {
            OnStatusText("Failed to delete file after copy");
            return false;
        }
        // Tried after each moved file, so that a subfolder can go once its last file has left. The
        // run's own source folder is kept.
        std::string folder = StripTrailingBackslashes(WinPathFolder(source));
        if (!folder.empty() && !EqualsNoCase(folder, m_sourceFolder) && IsDirectory(folder)) RemoveEmptyDirectory(folder);
    }
    return true;
}

// The arithmetic is in double, so multiplying by 100 cannot overflow 64 bits, and the cast drops
// the fraction: 1 of 3 bytes shows as 33.
void CFileCopyEngine::ShowProgress() {
    if (!m_progressBar || !m_progressBar->IsLive()) return;
    // Nothing to copy counts as done; a total that files outgrew stops at 100.
    int pos = m_totalBytes == 0 ? 100
                                : static_cast<int>(std::min(100.0, static_cast<double>(m_bytesDone) * 100.0 /
                                                                       static_cast<double>(m_totalBytes)));
    m_progressBar->SetPos(pos);
}

bool CFileCopyEngine::CopyContents(const std::string& source, const std::string& target) {
    FileInfo info;
    if (!GetFileInfo(source, info) || (info.attributes & kFileAttributeDirectory)) return false;
    int in = qv::platform::OpenRegularFileForReading(source);
    if (in < 0) return false;

    // Using the target's own folder means the final rename does not have to cross file systems.
    std::string folder = WinPathFolderWithBackslash(target);
    std::string temp;
    int out = -1;
    if (folder.empty() || !CreateTempFile(folder, ".qvcopy-", ".tmp", temp, &out)) {
        close(in);
        return false;
    }

    constexpr size_t kBlock = 8192;
    std::vector<char> buf(kBlock);
    bool complete = false, failed = false, cancelled = false;
    for (;;) {
        ssize_t n = ReadFull(in, buf.data(), kBlock);
        if (n < 0) {
            failed = true;
            break;
        }
        m_bytesDone += static_cast<uint64_t>(n);
        ShowProgress();
        PumpOneMessage();
        if (Cancelled()) cancelled = true;
        if (!WriteAll(out, buf.data(), static_cast<size_t>(n))) {
            failed = true;
            break;
        }
        // A short block marks the end of the source. A 10000-byte file takes reads of 8192 and
        // 1808; a 16384-byte file needs a third read of 0 bytes to be recognised as complete, and
        // an empty file completes on its first.
        if (static_cast<size_t>(n) < kBlock) {
            complete = true;
            break;
        }
        // Acted on only after the end test, so a cancel that arrives during the last block does
        // not discard a finished copy. Otherwise complete stays false and the temporary file is
        // removed below.
        if (cancelled) break;
    }

    bool ok = complete && !failed;
    if (ok) {
        // The source's attributes and times; failures here do not count.
        CopyPermissions(in, out);
        // Set after the last write, since a later write would change the modification time again.
        SetFileTimes(out, &info.creationTime, &info.lastAccessTime, &info.lastWriteTime);
        // Make sure the data is down before it replaces an existing file.
        if (PathExists(target)) ok = fsync(out) == 0;
    }
    // close stands first in the expression so that it runs even when ok is already false. Its own
    // failure counts too, as it can report a write error that had not shown before.
    ok = close(out) == 0 && ok;
    close(in);
    ok = ok && RenamePath(temp, target);
    // Covers a failed rename as well as a failed or cancelled copy.
    if (!ok) RemoveFile(temp);
    return ok;
}
