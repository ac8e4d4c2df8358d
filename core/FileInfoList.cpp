/*
 * Keeps file records in a vector and fills it by scanning folders. The public AddDirectory packs
 * the settings of a scan into a Walk, and the private one recurses with it, handing its records to
 * AddRecord, which finds their place and has Reserve make room. A folder is searched first for
 * subfolders and then for files, so a mask such as "*.txt" still reaches files below folders it
 * does not match. Messages pumped between entries give the user interface a chance to set the
 * cancel flag.
 */
#include "core/FileInfoList.h"

#include "core/PathHelpers.h"
#include "platform/FileFind.h"
#include "platform/PathLimit.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <cstring>

using namespace qv::platform;

namespace {
// Search patterns live in path buffers.
constexpr size_t kMaxPattern = kMaxPathLength - 1;
// Subfolders deeper than this are not scanned (their files' paths would not
// fit the buffers either).
constexpr size_t kMaxFolderPath = 255;

bool Cancelled(const std::atomic<int32_t>* flag) { return flag && flag->load() != 0; }
} // namespace

// With a grow step of 50, the first record reserves 50 places, the 51st raises that to 100 and the
// 101st to 200. With a step of 0, 80 records give a step of 10.
void CFileInfoList::Reserve(size_t count) {
    if (count <= m_records.capacity()) return;
    size_t step = m_growStep > 0 ? static_cast<size_t>(m_growStep)
                                 : std::clamp<size_t>(m_records.size() / 8, 4, 1024);
    // At least doubled, so that adding record after record stays linear in
    // the list's size, however small the step.
    m_records.reserve(std::max({count, m_records.capacity() + step, 2 * m_records.capacity()}));
}

// A negative count empties the list. Shrinking keeps the vector's capacity, so refilling the list
// does not have to allocate again at once.
void CFileInfoList::SetSize(int newCount, int growStep) {
    if (growStep != -1) m_growStep = growStep;
    size_t n = newCount > 0 ? static_cast<size_t>(newCount) : 0;
    Reserve(n);
    m_records.resize(n);
}

// The search is linear and expects the list to be in the order of sortMode already. Adding size 20
// to 10, 20, 30 in ascending order gives index 1, ahead of the equal record. Paths compare by
// byte, so "Z.txt" sorts before "a.txt".
int CFileInfoList::AddRecord(const CFileInfoRecord& record, int sortMode) {
    size_t at = m_records.size();
    for (size_t i = 0; i < m_records.size(); ++i) {
        const CFileInfoRecord& r = m_records[i];
        bool here = false;
        switch (sortMode) {
        case kSizeAscending: here = r.m_size >= record.m_size; break;
        case kSizeDescending: here = r.m_size <= record.m_size; break;
        case kPathAscending: here = strcmp(r.m_path.c_str(), record.m_path.c_str()) >= 0; break;
        case kPathDescending: here = strcmp(r.m_path.c_str(), record.m_path.c_str()) <= 0; break;
        default: break;
        }
        if (here) {
            at = i;
            break;
        }
        // Modes without an order need no search; at still holds the end of the list.
        if (sortMode < kSizeAscending || sortMode > kPathDescending) break;
    }
    Reserve(m_records.size() + 1);
    m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(at), record);
    return static_cast<int>(at);
}

int CFileInfoList::AddFile(const std::string& path, int sortMode) {
    CFileInfoRecord record;
    record.SetFromPath(path, 0);
    return AddRecord(record, sortMode);
}

void CFileInfoList::PumpMessages() {
    if (m_noPump) return;
    PumpPendingMessages();
}

// What one scan carries down its recursion.
struct CFileInfoList::Walk {
    std::string mask;
    bool recurse;
    int sortMode;
    bool addFolderRecords;
    const std::atomic<int32_t>* cancelFlag;
    std::atomic<int32_t>* counter;
    // One guard serves the whole scan, since the Walk is passed down by reference; the folders
    // entered so far and the loop count therefore carry across levels.
    CFolderWalkGuard guard;
};

int CFileInfoList::AddDirectory(const std::string& folder, const std::string& mask, bool recurse, int sortMode,
                                bool addFolderRecords, const std::atomic<int32_t>* cancelFlag,
                                std::atomic<int32_t>* counter) {
    Walk walk{mask, recurse, sortMode, addFolderRecords, cancelFlag, counter, {}};
    const std::string dir = qv::platform::WithSingleTrailingBackslash(folder);
    // Registers the starting folder too, so that a link back to it is recognised. The scope has to
    // last until the scan returns.
    CFolderWalkGuard::Scope top(walk.guard, dir);
    return AddDirectory(dir, walk);
}

int CFileInfoList::AddDirectory(const std::string& dir, Walk& walk) {
    int count = 0;
    auto added = [&] {
        ++count;
        if (walk.counter) walk.counter->fetch_add(1);
    };

    std::vector<FindData> entries;
    std::string pattern = dir + "*";
    if (m_folderWindow && m_folderWindow->IsLive()) m_folderWindow->SetText(ShortenPathForDisplay(pattern, 47));
    if (pattern.size() <= kMaxPattern && FindFiles(pattern, entries)) {
        for (const FindData& e : entries) {
            PumpMessages();
            if (e.attributes & kFileAttributeDirectory) {
                const std::string sub = dir + e.name;
                // A 250-character dir with a 5-character name makes 255 and is still taken; a
                // 6-character name is left out, record and contents alike.
                if (sub.size() > kMaxFolderPath) {
                    Warn("\"" + sub + "\" is left out of the folder scan: its path is longer than " +
                         std::to_string(kMaxFolderPath) + " characters");
                } else {
                    // Added before the recursion, so in append mode a folder's record precedes
                    // those of everything below it.
                    if (walk.addFolderRecords) {
                        CFileInfoRecord r;
                        r.SetFromFindData(e, dir, 0);
                        AddRecord(r, walk.sortMode);
                        added();
                    }
                    if (walk.recurse) {
                        CFolderWalkGuard::Scope inside(walk.guard, sub + "\\");
                        if (inside.Entered()) {
                            // The inner call has already raised the shared counter for its
                            // records, so only the local count is added to here.
                            count += AddDirectory(sub + "\\", walk);
                        } else if (inside.Result() == CFolderWalkGuard::Entry::Loop && walk.guard.LoopCount() == 1) {
                            Warn("\"" + sub + "\" is not scanned: it leads back into a folder the scan is already in");
                        }
                    }
                }
            }
            if (Cancelled(walk.cancelFlag)) break;
        }
    }
    // Ends this level with what was added so far; the levels above see the same flag and stop in
    // turn.
    if (Cancelled(walk.cancelFlag)) return count;

    pattern = dir + walk.mask;
    if (pattern.size() > kMaxPattern || !FindFiles(pattern, entries)) return count;
    for (const FindData& e : entries) {
        // The mask can match folders as well, but the first search has already dealt with those.
        if (e.attributes & kFileAttributeDirectory) continue;
        if (m_fileWindow && m_fileWindow->IsLive()) {
            m_fileWindow->SetText(ShortenPathForDisplay(dir + e.name, 47));
            PumpMessages();
        }
        CFileInfoRecord r;
        r.SetFromFindData(e, dir, 0);
        AddRecord(r, walk.sortMode);
        added();
        if (Cancelled(walk.cancelFlag)) break;
    }
    return count;
}
