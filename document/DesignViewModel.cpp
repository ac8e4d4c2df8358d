/*
 * Keeps the files of one version of a design document as rows that a view can show, and carries
 * out the edits made on that list. The version's Files own the entries, while rows hold plain
 * pointers to those that passed the document's filter, so a row has to go before its entry is
 * freed. ReloadList builds the rows from the version, and the adding methods put an entry into
 * Files first and then offer it to the rows. Defaults for new files come from m_groups, which
 * RebuildGroups has to bring up to date before a run of adds. Long runs share a working window,
 * the m_cancel flag and an index of the previous version's files, and the outer edit takes the
 * checkpoint once the list has changed.
 */
#include "document/DesignViewModel.h"

#include "controls/ListHelpers.h"
#include "controls/PathUtils.h"
#include "controls/SystemUtils.h"
#include "core/SettingsStore.h"
#include "core/TextFileLines.h"
#include "core/XmlDocument.h"
#include "document/DesignDoc.h"
#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/FolderPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>

using qv::platform::GetServices;
using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::StripTrailingBackslashes;

namespace {

const char kWorkingText[] = "Adding files to project...";
const char kReadyText[] = "Ready";

bool IsExistingFile(const std::string& path) {
    const uint32_t attributes = qv::platform::GetFileAttributes(path);
    // The failure value is ruled out before the directory bit is read, because its bits describe
    // no real item.
    return attributes != qv::platform::kInvalidFileAttributes &&
           !(attributes & qv::platform::kFileAttributeDirectory);
}

bool IsExistingFolder(const std::string& path) {
    const uint32_t attributes = qv::platform::GetFileAttributes(path);
    return attributes != qv::platform::kInvalidFileAttributes && (attributes & qv::platform::kFileAttributeDirectory);
}

// Cuts at the last backslash, so a trailing one has to be stripped first: "C:\App\Data" gives
// "C:\App", but "C:\App\Data\" would give "C:\App\Data". A path without a backslash gives an empty
// string.
std::string ParentFolder(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// An empty folder gives a lone backslash, so callers pass a real folder.
std::string WithBackslash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

} // namespace

CDesignViewModel::CDesignViewModel(CDesignDoc& doc, std::string versionName)
    : m_doc(doc), m_versionName(std::move(versionName)), m_groups(&doc) {}

// Prefers the model the host already holds for this version, so rows and selection are shared with
// it. Otherwise a private model is made in holder, and the returned pointer is good only as long
// as the caller keeps holder alive. That private list is loaded without refreshing the files.
CDesignViewModel* CDesignViewModel::ForVersion(CDesignDoc& doc, const std::string& versionName,
                                               std::unique_ptr<CDesignViewModel>& holder) {
    if (IDocumentHost* host = doc.GetHost())
        if (CDesignViewModel* model = host->GetFileListModel(versionName)) return model;
    holder = std::make_unique<CDesignViewModel>(doc, versionName);
    holder->ReloadList(false);
    return holder.get();
}

// A model the host itself holds stays silent here. Another one, such as the private model
// ForVersion makes, has changed the document without the host's model knowing, so the host is
// asked to refresh.
void CDesignViewModel::NotifyHost() const {
    if (IDocumentHost* host = m_doc.GetHost())
        if (host->GetFileListModel(m_versionName) != this) host->RefreshViews(false, true);
}

int CDesignViewModel::ShowMessage(const std::string& text, const std::string& caption, PromptIcon icon,
                                  PromptButtons buttons) const {
    qv::platform::PromptRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons;
    request.ownedByMainWindow = true;
    return GetServices().Ask(request);
}

// ---------------------------------------------------------------- rows

CSetupFileData* CDesignViewModel::GetEntry(int row) const {
    // An index out of range gives null rather than an error, which lets SortRows pass m_focus
    // while it is -1.
    return row >= 0 && row < GetRowCount() ? m_rows[row].entry : nullptr;
}

bool CDesignViewModel::IsSelected(int row) const { return row >= 0 && row < GetRowCount() && m_rows[row].selected; }

void CDesignViewModel::Select(int row, bool selected) {
    if (row >= 0 && row < GetRowCount()) m_rows[row].selected = selected;
}

void CDesignViewModel::SelectAll() {
    for (Row& r : m_rows) r.selected = true;
}

void CDesignViewModel::SelectInverse() {
    for (Row& r : m_rows) r.selected = !r.selected;
}

void CDesignViewModel::DeselectAll() {
    for (Row& r : m_rows) r.selected = false;
}

std::vector<int> CDesignViewModel::GetSelectedRows() const {
    std::vector<int> out;
    for (int i = 0; i < GetRowCount(); ++i)
        if (m_rows[i].selected) out.push_back(i);
    return out;
}

int CDesignViewModel::GetSelectedCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; }));
}

void CDesignViewModel::SortRows(const std::function<int(const CSetupFileData&, const CSetupFileData&)>& compare) {
    // The focus is an index, so it is remembered as an entry across the sort and looked up again
    // afterwards. The sort moves the rows alone; the order of the version's Files stays as it was.
    // Rows that compare equal keep their order, so sorting by one column and then another combines
    // both.
    const CSetupFileData* focused = GetEntry(m_focus);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        if (!a.entry || !b.entry) return false;
        return compare(*a.entry, *b.entry) < 0;
    });
    if (focused)
        for (int i = 0; i < GetRowCount(); ++i)
            if (m_rows[i].entry == focused) m_focus = i;
}

// ---------------------------------------------------------------- the version

CPatchVersion* CDesignViewModel::GetVersion() const { return m_doc.FindVersion(m_versionName); }

// Looked up by name on each call instead of being kept, so no stale pointer remains when versions
// change. Null means the version was not found, and callers have to handle it.
CPatchVersion::FileList* CDesignViewModel::GetFileList() const {
    CPatchVersion* version = GetVersion();
    return version ? &version->Files : nullptr;
}

std::string CDesignViewModel::GetVersionBaseDir() const { return m_doc.GetVersionBaseDir(m_versionName); }

void CDesignViewModel::SetVersionBaseDir(const std::string& folder) {
    if (CPatchVersion* version = GetVersion()) version->BaseDir = folder;
}

void CDesignViewModel::RebuildGroups() { m_groups.Rebuild(GetFileList()); }

// ---------------------------------------------------------------- showing

void CDesignViewModel::ComputeIcon(Row& row) const {
    const CSetupFileData& e = *row.entry;
    // A folder reference is shown by its Source, since its FullName ends in a pattern such as
    // "*.*" and names no item on disk. The constants must already be built; ReloadList does that
    // before it inserts rows.
    row.iconPath = m_doc.DesignTimeConstants.Expand(e.FldRef ? e.Source : e.FullName);
    row.iconExt = e.Ext;
    row.iconFolder = e.FldRef != 0;
}

// Returns the new row's index, or -1 when the entry is null or the filter hides it. A hidden entry
// still belongs to the version, so -1 does not mean the add failed. The row keeps the raw pointer
// and takes no ownership.
int CDesignViewModel::InsertFileItem(CSetupFileData* entry, bool refresh, bool select) {
    if (!entry || !m_doc.PassesCurrentFilter(*entry)) return -1;
    Row row;
    row.entry = entry;
    ComputeIcon(row);
    row.selected = select;
    m_rows.push_back(std::move(row));
    const int index = GetRowCount() - 1;
    if (select) m_focus = index;
    // The icon was computed above, so this refresh leaves it alone and just updates the file's
    // data and its Missing mark.
    if (refresh) RefreshItem(index, true, false);
    return index;
}

void CDesignViewModel::RefreshItem(int row, bool redraw, bool updateIcon) {
    (void)redraw;  // the view repaints its rows itself
    CSetupFileData* entry = GetEntry(row);
    if (!entry) return;
    // Missing is the reverse of the refresh result: 1 when the file's data could not be refreshed,
    // 0 when it could.
    entry->Missing = m_doc.RefreshFileEntry(entry, m_versionName) ? 0 : 1;
    if (updateIcon) ComputeIcon(m_rows[row]);
}

void CDesignViewModel::RefreshSelectedItems() { RefreshRows(GetSelectedRows()); }

void CDesignViewModel::RefreshRows(const std::vector<int>& rows) {
    if (rows.empty()) return;
    // The constants are made once for all the rows.
    CDesignDoc::FileRefresh refresh;
    m_doc.PrepareFileRefresh(refresh, m_versionName);
    // Files of the same folders: each folder is looked at once.
    qv::platform::ScopedHostPathCache folders;
    for (int row : rows) {
        CSetupFileData* entry = GetEntry(row);
        if (!entry) continue;
        entry->Missing = m_doc.RefreshFileEntry(entry, refresh) ? 0 : 1;
        ComputeIcon(m_rows[row]);
    }
}

void CDesignViewModel::RefreshAllItems() {
    // An unattended build skips the refresh, and with it the working window, so the rows keep the
    // data they had.
    if (m_doc.IsUnattendedBuild()) return;
    const int n = GetRowCount();
    if (n == 0) return;
    GetServices().ShowWaitCursor(true);
    // The window is opened and closed here only when no caller has one open. Inside a longer
    // operation the caller's window stays up and merely shows this text for a while.
    const bool own = !m_working;
    if (own) ShowWorkingDialog(true);
    // A cancel left from earlier work would end the loop before its first row. After a cancel
    // during the loop, the rows not yet reached keep their old Missing mark and icon.
    m_cancel = 0;
    if (m_working) m_working->SetCancelFlag(&m_cancel);
    // The constants are made once for the whole list, not for every row.
    CDesignDoc::FileRefresh refresh;
    m_doc.PrepareFileRefresh(refresh, m_versionName);
    qv::platform::ScopedHostPathCache folders;
    for (int i = 0; i < n && !m_cancel; ++i) {
        // The window shows the first and the last row and some between, a
        // few times a second: drawing and pumping for every row took longer
        // than reading it. Cancel is seen each time.
        if (i == 0 || i + 1 == n || WorkingTextDue()) {
            char text[64];
            // Rows count from 0 but are shown from 1: for i = 0 and n = 3 the text is " - File 1
            // of 3...".
            std::snprintf(text, sizeof text, " - File %d of %d...", i + 1, n);
            SetWorkingText("Refreshing \"" + m_versionName + "\"" + text);
        }
        if (CSetupFileData* entry = GetEntry(i)) {
            entry->Missing = m_doc.RefreshFileEntry(entry, refresh) ? 0 : 1;
            ComputeIcon(m_rows[i]);
        }
    }
    m_cancel = 0;
    if (own) ShowWorkingDialog(false);
    GetServices().ShowWaitCursor(false);
}

// Throws away the rows with their selection and focus and builds them again from the version. The
// constants are built before that, because each inserted row expands its icon path with them.
// Without refreshAll the entries keep the Missing marks they already have.
void CDesignViewModel::ReloadList(bool refreshAll) {
    GetServices().ShowWaitCursor(true);
    IDocumentHost* host = m_doc.GetHost();
    m_doc.BuildDesignTimeConstants();
    m_rows.clear();
    m_focus = -1;
    // The status line names the entry being added, a few times a second:
    // drawing it for every entry cost more than the adding.
    using Clock = std::chrono::steady_clock;
    Clock::time_point shown{};
    bool first = true;
    if (CPatchVersion::FileList* files = GetFileList())
        for (const auto& entry : *files) {
            // InsertFileItem applies the same filter; testing it here as well keeps hidden entries
            // out of the status line.
            if (!entry || !m_doc.PassesCurrentFilter(*entry)) continue;
            if (host && (first || Clock::now() - shown >= std::chrono::milliseconds(100))) {
                host->SetStatusText("Adding to file list: " + entry->FullName);
                shown = Clock::now();
                first = false;
            }
            InsertFileItem(entry.get(), false, false);
        }
    if (host) host->SetStatusText(kReadyText);
    GetServices().ShowWaitCursor(false);
    if (refreshAll) RefreshAllItems();
}

// Counts folder references along with files, each adding the Size stored in its entry, so nothing
// is read from disk here.
void CDesignViewModel::GetSelectionStats(int32_t& count, uint64_t& totalSize) const {
    count = 0;
    totalSize = 0;
    for (const Row& r : m_rows)
        if (r.selected && r.entry) {
            ++count;
            totalSize += r.entry->Size;
        }
}

// Fills in the destination and runtime source a file at this path should get. A true result means
// the path must not be added as it stands: AddFileToList then gives up, while MakeNameUnique tries
// the next name. The answer rests on the groups as last rebuilt.
bool CDesignViewModel::GetDefaultsForNewFile(const std::string& path, std::string& dest, std::string& rtSource) {
    dest.clear();
    return m_groups.GetDefaultsForNewFile(path, GetVersionBaseDir(), dest, rtSource);
}

// ---------------------------------------------------------------- working window

void CDesignViewModel::ShowWorkingDialog(bool show) {
    if (!show) {
        m_working.reset();
        return;
    }
    // A second request to show keeps the window that is already open, so nested operations can ask
    // freely. The first request to hide closes it, though, so the closing belongs to whoever
    // opened it.
    if (m_working) return;
    qv::platform::WorkingRequest request;
    request.text = kWorkingText;
    m_working = GetServices().OpenWorkingWindow(request);
    // The service may give no window; the work then goes on without one, which is why the other
    // methods test m_working before using it.
    if (m_working) {
        m_working->SetCancelFlag(&m_cancel);
        m_working->SetText(kWorkingText);
    }
}

void CDesignViewModel::SetWorkingText(const std::string& text) {
    if (!m_working) return;
    m_working->SetText(text);
    // Restarts the 50 ms wait that WorkingTextDue measures, so texts set close together do not
    // slow the work down.
    m_workingShown = std::chrono::steady_clock::now();
}

bool CDesignViewModel::WorkingTextDue() const {
    return std::chrono::steady_clock::now() - m_workingShown >= std::chrono::milliseconds(50);
}

// With a list, the checkpoint covers just those entries, and an empty list says that no remaining
// entry was altered, as after a delete or a paste. Null asks for a checkpoint of the whole
// document, which is left out while checkpoints are suspended. The document is marked modified in
// each case.
void CDesignViewModel::CheckpointAndModify(const std::vector<const CSetupFileData*>* changed) {
    if (changed) m_doc.CheckpointEntries(*changed);
    else if (m_doc.GetSuspendCount() <= 0) m_doc.Checkpoint();
    m_doc.SetModifiedFlag(true);
}

// ---------------------------------------------------------------- adding

CSetupFileData* CDesignViewModel::AddFileToList(const std::string& path, bool select) {
    CPatchVersion* version = GetVersion();
    if (!version) return nullptr;
    std::string dest, rtSource;
    // Asked before the disk is touched, so a path the groups refuse costs no file lookup.
    if (GetDefaultsForNewFile(path, dest, rtSource)) return nullptr;
    if (!IsExistingFile(path)) return nullptr;
    if (m_working && WorkingTextDue()) SetWorkingText("Adding file to project...\n" + CompactPathText(path, 50));

    auto entry = std::make_unique<CSetupFileData>();
    const size_t slash = path.rfind('\\');
    // For "C:\App\readme.txt" the name is "readme.txt", and Source below becomes "C:\App".
    const std::string fileName = path.substr(slash + 1);

    bool copied = false;
    // A file with the same name and destination in the previous version passes its settings on, so
    // they need not be entered again for the new version.
    if (const CPatchVersion* previous = m_doc.GetPreviousVersion(version))
        if (const CSetupFileData* other = FindPreviousSettings(*previous, fileName, dest)) {
            entry->CopyFrom(*other);
            copied = true;
        }
    // Set after CopyFrom, so the entry names the file being added now and not the one its settings
    // came from. The extension, destination and runtime source are filled in below only when
    // nothing was copied, which leaves copied values in force.
    entry->FullName = path;
    entry->FileName = fileName;
    entry->Source = path.substr(0, slash);
    if (!copied) {
        entry->Ext = GetFileExtensionLower(entry->FileName);
        entry->Dest = dest;
        entry->RTSource = rtSource;
    }
    m_doc.RefreshFileEntry(entry.get());
    // The pointer is taken before the move, which leaves the local owner empty. It stays valid
    // because Files now owns the entry, and it is returned even if the filter gave the entry no
    // row. No checkpoint is taken here; the caller does that once for the whole run.
    CSetupFileData* added = entry.get();
    version->Files.push_back(std::move(entry));
    InsertFileItem(added, false, select);
    m_doc.SetModifiedFlag(true);
    return added;
}

namespace {
// The length in front keeps two pairs apart whose joined texts agree: "AB" with "C" gives "2:ABC",
// while "A" with "BC" gives "1:ABC". Upper case on both parts makes the lookup ignore case, as the
// plain search in FindPreviousSettings does.
std::string DestAndNameKey(const std::string& dest, const std::string& fileName) {
    return std::to_string(dest.size()) + ':' + qv::platform::ToUpperAscii(dest) + qv::platform::ToUpperAscii(fileName);
}
} // namespace

// Indexes the previous version's files while a run of adds lasts, so that each added file costs
// one lookup instead of a pass over the whole list. Batches nest: AddFilesFromDialog opens one and
// AddFolderFiles another inside it, and only the outermost builds and clears the index. The index
// holds raw pointers, so the previous version's files must not be removed while a batch is open.
CDesignViewModel::AddBatch::AddBatch(CDesignViewModel& model) : m_model(model) {
    if (m_model.m_batchDepth++ > 0) return;
    m_model.m_previousIndexed = nullptr;
    m_model.m_previousByDestAndName.clear();
    const CPatchVersion* version = m_model.GetVersion();
    const CPatchVersion* previous = version ? m_model.m_doc.GetPreviousVersion(version) : nullptr;
    if (!previous) return;
    for (const auto& f : previous->Files)
        if (f && !f->FileName.empty()) m_model.m_previousByDestAndName.emplace(DestAndNameKey(f->Dest, f->FileName), f.get());
    // Set last, once the index is filled, because FindPreviousSettings relies on the index as soon
    // as this pointer matches.
    m_model.m_previousIndexed = previous;
}

CDesignViewModel::AddBatch::~AddBatch() {
    if (--m_model.m_batchDepth > 0) return;
    m_model.m_previousIndexed = nullptr;
    m_model.m_previousByDestAndName.clear();
}

// Gives the same answer by two ways: from the index when an open batch has covered this version,
// otherwise by a search through its files. An empty name matches nothing in either case, and the
// index holds no empty names.
const CSetupFileData* CDesignViewModel::FindPreviousSettings(const CPatchVersion& previous,
                                                             const std::string& fileName,
                                                             const std::string& dest) const {
    if (fileName.empty()) return nullptr;
    if (&previous == m_previousIndexed) {
        auto it = m_previousByDestAndName.find(DestAndNameKey(dest, fileName));
        return it == m_previousByDestAndName.end() ? nullptr : it->second;
    }
    for (const auto& f : previous.Files)
        if (f && qv::platform::EqualsNoCase(f->FileName, fileName) && qv::platform::EqualsNoCase(f->Dest, dest))
            return f.get();
    return nullptr;
}

// Takes over the entry; without a version it is dropped after a message. The settings of the
// previous version are copied only when folder, pattern and destination agree. As with files, the
// checkpoint is left to the caller.
void CDesignViewModel::AddFolderReferenceToList(std::unique_ptr<CSetupFileData> entry, bool select) {
    CPatchVersion* version = GetVersion();
    if (!entry || !version) {
        ShowMessage("Error accessing item data.", "AddFolderReferenceToList", PromptIcon::Warning);
        return;
    }
    if (m_working) SetWorkingText("Adding file to project...\n" + CompactPathText(entry->FullName, 50));
    entry->Ext = GetFileExtensionLower(entry->FileName);
    // The trailing backslash has to go before the search below and before Source may become the
    // base folder, so both work with one form of the path.
    entry->Source = StripTrailingBackslashes(entry->Source);
    if (const CPatchVersion* previous = m_doc.GetPreviousVersion(version))
        if (const CSetupFileData* other = previous->FindFolderReference(entry->Source, entry->FileName))
            if (qv::platform::EqualsNoCase(other->Dest, entry->Dest)) entry->CopyFrom(*other);
    m_doc.RefreshFileEntry(entry.get());
    if (version->BaseDir.empty()) version->BaseDir = entry->Source;
    CSetupFileData* added = entry.get();
    version->Files.push_back(std::move(entry));
    InsertFileItem(added, true, select);
    m_doc.SetModifiedFlag(true);
}

// Adds the files lying directly in the folder and leaves its subfolders to AddSubfolderFiles. A
// file that AddFileToList refuses, for example one already listed, is passed over without a
// message. The caller takes the checkpoint, and passes rebuildGroups when it has not rebuilt them
// itself.
void CDesignViewModel::AddFolderFiles(const std::string& folder, bool toggleRedraw, bool rebuildGroups,
                                      bool select) {
    (void)toggleRedraw;  // the view turns its redrawing off around a batch
    AddBatch batch(*this);
    if (rebuildGroups) RebuildGroups();
    std::vector<qv::platform::FindData> items;
    if (!qv::platform::FindFiles(StripTrailingBackslashes(folder), "*.*", items)) {
        ShowMessage(folder, "Could not set cur dir", PromptIcon::Warning);
        return;
    }
    const std::string prefix = WithBackslash(folder);
    for (const auto& item : items) {
        // A cancel ends the loop but undoes nothing: the files added so far stay in the list.
        if (m_cancel) break;
        if (item.attributes & qv::platform::kFileAttributeDirectory) continue;
        AddFileToList(prefix + item.name, select);
    }
}

// Adds the files of the folders below this one, not those of the folder itself, so callers run
// AddFolderFiles on it first. The top folder is entered in the guard too, so that a link further
// down leading back to it is seen as a loop.
void CDesignViewModel::AddSubfolderFiles(const std::string& folder, bool rebuildGroups, bool select) {
    AddBatch batch(*this);
    if (rebuildGroups) RebuildGroups();
    qv::platform::CFolderWalkGuard guard;
    qv::platform::CFolderWalkGuard::Scope top(guard, StripTrailingBackslashes(folder));
    if (top.Result() == qv::platform::CFolderWalkGuard::Entry::Loop) return;
    WalkSubfolders(folder, select, guard);
}

void CDesignViewModel::WalkSubfolders(const std::string& folder, bool select,
                                      qv::platform::CFolderWalkGuard& guard) {
    std::vector<qv::platform::FindData> items;
    // A folder that cannot be listed was reported when its files were asked.
    if (!qv::platform::FindFiles(StripTrailingBackslashes(folder), "*.*", items)) return;
    const std::string prefix = WithBackslash(folder);
    for (const auto& item : items) {
        if (m_cancel) break;
        if (!(item.attributes & qv::platform::kFileAttributeDirectory)) continue;
        // Leaves out the "." and ".." items, which would lead back to this folder and its parent,
        // and with them folders whose names start with a dot, such as ".git".
        if (!item.name.empty() && item.name[0] == '.') continue;
        const std::string path = prefix + item.name;
        // A longer path would be cut to name another folder.
        if (path.size() > kMaxWalkPath) continue;
        // The scope lives until the end of this pass, so the folder stays entered in the guard
        // while everything below it is walked.
        qv::platform::CFolderWalkGuard::Scope scope(guard, path);
        if (scope.Result() == qv::platform::CFolderWalkGuard::Entry::Loop) continue;
        AddFolderFiles(path + "\\", false, false, select);
        WalkSubfolders(path + "\\", select, guard);
        // The walk runs without returning to the message loop, so messages are pumped after each
        // subfolder to let the window redraw and Cancel be noticed.
        if (m_working) m_working->PumpMessages();
    }
}

void CDesignViewModel::SetFolderReferenceFolder(CSetupFileData& entry, const std::string& folder) const {
    entry.Source = folder;
    entry.RTSource = "Archive";
    entry.Dest = DefaultFolderDestination(m_doc, folder, GetVersionBaseDir());
}

std::string DefaultFolderDestination(const CDesignDoc& doc, const std::string& folder,
                                     const std::string& baseFolder) {
    // Windows and system folders are tested first and keep their meaning through variables, even
    // if they happen to lie within the base folder.
    if (doc.IsInWindowsOrSystemFolder(folder)) return doc.SubstituteSystemFolders(folder);
    // A folder outside the base goes to the application folder itself, never
    // to its own path on this machine.
    if (!IsPathWithinFolder(folder, baseFolder)) return "%AppFolder%";
    return SubstituteFolderVariable(folder, baseFolder, "%AppFolder%");
}

// Changes the entry only when a folder was picked; after a cancel it is as before and the result
// is false.
bool CDesignViewModel::BrowseFolderReference(CSetupFileData& entry) {
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Folder;
    request.title = "Select Folder";
    request.initialFolder = entry.Source;
    const qv::platform::PickerAnswer answer = GetServices().Pick(request);
    if (answer.cancelled) return false;
    SetFolderReferenceFolder(entry, answer.path);
    return true;
}

bool CDesignViewModel::OnEditAddFolderReference() {
    // The probe merely carries the picked folder; AddFolderReference builds the entry that goes
    // into the list.
    CSetupFileData probe;
    if (!BrowseFolderReference(probe)) return false;
    AddFolderReference(probe.Source);
    return true;
}

void CDesignViewModel::AddFolderReference(const std::string& folder) {
    auto entry = std::make_unique<CSetupFileData>();
    entry->FileName = "*.*";
    entry->FldRef = 1;
    SetFolderReferenceFolder(*entry, folder);
    entry->FullName = StripTrailingBackslashes(entry->Source) + "\\" + entry->FileName;
    CPatchVersion::FileList* files = GetFileList();
    // Read before the add, which would make the list non-empty. The first entry of an empty list
    // is therefore added unselected.
    const bool hadEntries = files && !files->empty();
    DeselectAll();
    AddFolderReferenceToList(std::move(entry), hadEntries);
    CheckpointAndModify();
}

// Builds the file dialog's filter from the user's text file when that gives at least one filter,
// otherwise from the built-in list. Bars separate the parts, and a double bar ends the filter made
// from the file. The lines "Text|*.txt|" and "All|*.*" become "Text|*.txt|All|*.*||": trailing
// bars are trimmed from each line so that exactly one joins it to the next.
std::string CDesignViewModel::BuildAddFilesFilter(const std::string& programFolder) {
    CTextFileLines lines;
    const std::string path = programFolder + "\\Data\\_add_files_filters.txt";
    if (qv::platform::PathExists(path) && lines.Load(path) == 0 && lines.GetLineCount() > 0) {
        std::string filter;
        for (int i = 0; i < lines.GetLineCount(); ++i) {
            std::string line = lines.GetLine(i);
            if (line.empty()) continue;
            while (!line.empty() && line.back() == '|') line.pop_back();
            filter += line + "|";
        }
        while (!filter.empty() && filter.back() == '|') filter.pop_back();
        // A file without one filter line would leave the dialog nothing to
        // offer; the built-in filter serves then.
        if (!filter.empty()) return filter + "||";
    }
    static const char* const kBuiltIn[] = {
        "Executable Files (.exe;.dll;.ocx)|*.exe;*.dll;*.ocx",
        "Document Files (.doc;.txt;.wri;.xls;.pdf)|*.doc;*.txt;*.wri;*.xls;*.pdf",
        "Graphic Files (.bmp;.gif;.jpg;.pcx;.tga;.tif)|*.bmp;*.gif;*.jpg;*.pcx;*.tga;*.tif",
        "Web Files (.htm;.html;.htx;.asp;.alx;.stm;.shtml)|*.htm;*.html;*.htx;*.asp;*.alx;*.stm;*.shtml",
    };
    const std::string tabs(6, '\t');
    std::string filter = "All Files (*.*)|*.*|";
    for (const char* entry : kBuiltIn) filter += tabs + entry + "|";
    return filter + tabs + "|";
}

void CDesignViewModel::AddFilesFromDialog(int mode, const std::vector<std::string>& paths) {
    CPatchVersion* version = GetVersion();
    if (!version || paths.empty()) return;
    GetServices().ShowWaitCursor(true);
    ShowWorkingDialog(true);
    // The last path stands for the folder of the whole pick. Modes 1 and 2 use nothing else from
    // the list: they add the contents of that folder, and mode 2 its subfolders too.
    const std::string folder = ParentFolder(paths.back());
    GetSettingsStore().WriteProfileString("Preferences", "LastFileAddDir", folder);
    if (version->BaseDir.empty()) version->BaseDir = folder;

    DeselectAll();
    RebuildGroups();
    AddBatch batch(*this);
    // Taken before anything is added, so files put into an empty version are not selected, while
    // later additions stand out from the older rows.
    const bool select = !version->Files.empty();
    if (mode == 0) {
        for (const std::string& path : paths) {
            if (m_cancel) break;
            // Each picked file finds the groups as the files before it left
            // them: its own entry then sets its group's destination and type.
            if (const CSetupFileData* added = AddFileToList(path, select)) m_groups.NoteAddedEntry(*added);
        }
    } else if (mode == 1) {
        AddFolderFiles(folder + "\\", true, false, select);
    } else if (mode == 2) {
        AddFolderFiles(folder + "\\", true, false, select);
        std::string remembered;
        bool changed = false;
        // When the folder lies outside the base, the folder itself serves as base while its
        // subfolders are added, since new files get their defaults by way of the version's base
        // folder. The old base comes back afterwards, unless something else has changed it in the
        // meantime.
        if (!IsPathWithinFolder(folder, version->BaseDir)) {
            remembered = version->BaseDir;
            version->BaseDir = folder;
            changed = true;
        }
        AddSubfolderFiles(folder + "\\", false, select);
        if (changed && version->BaseDir == folder) version->BaseDir = remembered;
    }
    CheckpointAndModify();
    ShowWorkingDialog(false);
    // Cleared once the work is over, so a cancel given here does not stop the next operation at
    // its first file.
    m_cancel = 0;
    GetServices().ShowWaitCursor(false);
}

void CDesignViewModel::AddFolderContents(const std::string& folder, const std::string& parent, bool select) {
    CPatchVersion* version = GetVersion();
    // The version must exist, as BaseDir is read below without a test; OnDropFiles has already
    // returned when there is none.
    AddFolderFiles(folder, false, false, select);
    std::string remembered;
    bool changed = false;
    // Here the parent becomes the temporary base, not the folder itself as in AddFilesFromDialog,
    // so the dropped folder's name counts as part of the relative path. Seen from "D:\Art", the
    // folder "D:\Art\Icons\Small" is "Icons\Small".
    if (!IsPathWithinFolder(parent, version->BaseDir)) {
        remembered = version->BaseDir;
        version->BaseDir = parent;
        changed = true;
    }
    AddSubfolderFiles(folder, false, select);
    if (changed && version->BaseDir == parent) version->BaseDir = remembered;
}

// Adds dropped files and folders to the version, but hands the work back to the caller in two
// cases: cancelled is set when the folder question is cancelled, and projectToOpen when a single
// project file was dropped. Both close the working window and restore the cursor before returning.
// A path that cannot be added is reported and the rest of the drop goes on.
CDesignViewModel::DropResult CDesignViewModel::OnDropFiles(const std::vector<std::string>& paths,
                                                           const DropAssistant& assistant) {
    DropResult result;
    CPatchVersion* version = GetVersion();
    if (!version) return result;
    GetServices().ShowWaitCursor(true);
    RebuildGroups();
    ShowWorkingDialog(true);
    DeselectAll();
    AddBatch batch(*this);
    const bool select = !version->Files.empty();

    for (const std::string& path : paths) {
        // A longer path cut short would name another file or folder.
        if (path.size() > kMaxDropPath) {
            ShowMessage("Failed to add file to list: " + path, "Add File Failed", PromptIcon::Warning);
            continue;
        }
        const bool isFolder = IsExistingFolder(path);
        // The backslash is stripped first, otherwise "D:\Docs\Help\" would give the folder itself
        // instead of "D:\Docs".
        const std::string parent = ParentFolder(StripTrailingBackslashes(path));
        if (version->BaseDir.empty()) version->BaseDir = parent;

        if (isFolder) {
            const std::string folder = WithBackslash(path);
            bool asReference = true;
            // 0 adds a dropped folder as a reference and 1 adds its files, both without asking;
            // other values put the question for each dropped folder.
            const int mode = m_doc.Preferences.DropFolderMode;
            if (mode == 1) {
                asReference = false;
            } else if (mode != 0) {
                DropAnswer answer;
                const std::string text =
                    "Would you like to add this folder as a folder reference?\r\n\r\n" + folder;
                if (assistant) answer = assistant(text);
                // The choice is remembered for Yes and No, which set the mode to 0 and 1, so the
                // next folder in the same drop already goes without a question. A Cancel is never
                // remembered.
                if (answer.dontAskAgain && answer.answer != qv::platform::kIdCancel) {
                    ShowMessage("You can always change this option at any time from Preferences (Edit > Preferences)",
                                "Notice", PromptIcon::Information);
                    if (answer.answer == qv::platform::kIdYes) m_doc.Preferences.DropFolderMode = 0;
                    if (answer.answer == qv::platform::kIdNo) m_doc.Preferences.DropFolderMode = 1;
                }
                if (answer.answer == qv::platform::kIdCancel) {
                    ShowWorkingDialog(false);
                    GetServices().ShowWaitCursor(false);
                    result.cancelled = true;
                    return result;
                }
                asReference = answer.answer != qv::platform::kIdNo;
            }
            if (asReference) {
                auto entry = std::make_unique<CSetupFileData>();
                entry->FileName = "*.*";
                entry->FldRef = 1;
                // The destination is made from the folder without its
                // backslash, so it never ends in one.
                SetFolderReferenceFolder(*entry, StripTrailingBackslashes(folder));
                entry->Source = folder;
                entry->FullName = StripTrailingBackslashes(folder) + "\\" + entry->FileName;
                AddFolderReferenceToList(std::move(entry), select);
            } else {
                AddFolderContents(folder, parent, select);
            }
            continue;
        }
        // A project file dropped alone is meant to be opened; dropped along with other paths it is
        // added to the list like an ordinary file.
        if (paths.size() == 1 && qv::platform::EqualsNoCase(GetFileExtensionLower(path), "qv2")) {
            ShowWorkingDialog(false);
            GetServices().ShowWaitCursor(false);
            result.projectToOpen = path;
            return result;
        }
        if (!AddFileToList(path, select))
            ShowMessage("Failed to add file to list: " + path, "Add File Failed", PromptIcon::Warning);
    }
    ShowWorkingDialog(false);
    CheckpointAndModify();
    GetServices().ShowWaitCursor(false);
    return result;
}

// ---------------------------------------------------------------- deleting and key files

void CDesignViewModel::DeleteSelected() {
    CPatchVersion* version = GetVersion();
    const std::vector<int> selected = GetSelectedRows();
    if (selected.empty() || !version) return;
    // The lowest selected row, kept because the rows are about to close up and the selection
    // should land near the same place.
    const int first = selected.front();
    // One pass over the rows and one over the version's files, whatever the
    // number removed.
    std::unordered_set<const CSetupFileData*> removed;
    for (int row : selected) removed.insert(m_rows[row].entry);
    // The rows go before the entries: erasing from Files frees them, and a row left behind would
    // point to freed memory. The set is used just to compare addresses, so it may outlive the
    // entries.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; }), m_rows.end());
    auto& files = version->Files;
    files.erase(std::remove_if(files.begin(), files.end(), [&removed](const auto& f) { return removed.count(f.get()) > 0; }),
                files.end());
    // The row that moved up into the first gap is selected, or the last row if the gap was at the
    // end. With 5 rows and rows 3 and 4 deleted, 3 rows remain and min(3, 2) selects row 2. With
    // no rows left this is -1, and the focus stays at -1.
    int next = std::min(first, GetRowCount() - 1);
    m_focus = -1;
    if (next >= 0) {
        m_rows[next].selected = true;
        m_focus = next;
    }
    RebuildGroups();
    // An empty version gives up its base folder, so that the next file or folder added sets a new
    // one.
    if (version->Files.empty()) SetVersionBaseDir("");
    const std::vector<const CSetupFileData*> none;
    CheckpointAndModify(&none);
}

bool CDesignViewModel::SetKeyfile(bool set) {
    std::vector<const CSetupFileData*> changed;
    for (int row : GetSelectedRows()) {
        CSetupFileData* e = m_rows[row].entry;
        // Folder references cannot be key files, and entries already in the wanted state are
        // passed over. The checkpoint thus covers real changes only, and false tells the caller
        // that nothing was altered.
        if (!e || e->FldRef || (e->Key != 0) == set) continue;
        e->Key = set ? 1 : 0;
        changed.push_back(e);
    }
    if (!changed.empty()) {
        m_doc.SetModifiedFlag(true);
        m_doc.CheckpointEntries(changed);
    }
    return !changed.empty();
}

// One selected file without the mark is enough, so with a mixed selection both this and
// CanClearKeyfile are true.
bool CDesignViewModel::CanSetKeyfile() const {
    for (int row : GetSelectedRows())
        if (const CSetupFileData* e = m_rows[row].entry; e && !e->FldRef && !e->Key) return true;
    return false;
}

bool CDesignViewModel::CanClearKeyfile() const {
    for (int row : GetSelectedRows())
        if (const CSetupFileData* e = m_rows[row].entry; e && !e->FldRef && e->Key) return true;
    return false;
}

// ---------------------------------------------------------------- opening and checksums

std::string CDesignViewModel::ExpandWithVersionName(const std::string& text) {
    m_doc.BuildDesignTimeConstants();
    // The version name is lent to the constants for this one expansion and taken out again below,
    // so it does not linger in the document's shared set. It is set after the build so that it
    // goes into the fresh constants.
    m_doc.DesignTimeConstants.Set(kVersionTabName, m_versionName, CSessionVar::kTypeCustom);
    const std::string out = m_doc.DesignTimeConstants.Expand(text);
    while (m_doc.DesignTimeConstants.Find(kVersionTabName)) m_doc.DesignTimeConstants.Remove(kVersionTabName);
    return out;
}

// Gives the file, or the folder of a folder reference, with its constants expanded. An empty
// result means that not exactly one row is selected, and OnOpenSelectedFile then does nothing.
std::string CDesignViewModel::GetOpenSelectedPath() {
    const std::vector<int> selected = GetSelectedRows();
    if (selected.size() != 1) return {};
    const CSetupFileData* e = m_rows[selected[0]].entry;
    if (!e) return {};
    return ExpandWithVersionName(e->FldRef ? e->Source : e->FullName);
}

std::string CDesignViewModel::GetChecksumPath() {
    const std::vector<int> selected = GetSelectedRows();
    if (selected.size() != 1) return {};
    const CSetupFileData* e = m_rows[selected[0]].entry;
    // A folder reference stands for a pattern and not for one file, so there is nothing to take a
    // checksum of.
    if (!e || e->FldRef) return {};
    m_doc.BuildDesignTimeConstants();
    return m_doc.DesignTimeConstants.Expand(e->FullName);
}

void CDesignViewModel::OnOpenSelectedFile() {
    const std::string path = GetOpenSelectedPath();
    if (path.empty()) return;
    const uint32_t result = GetServices().ShellOpen(path, "open");
    // Follows the Windows ShellExecute convention, where values above 32 mean success and lower
    // ones are error codes; 2, for instance, means the file was not found.
    if (result <= 32)
        ShowMessage("Failed to open \"" + path + "\":\n\n" + GetShellExecuteErrorText(result), "Open Failed",
                    PromptIcon::Warning);
}

// ---------------------------------------------------------------- clipboard

std::string CDesignViewModel::CopySelectedToText() const {
    return RowsToXmlText(kClipboardRoot, GetSelectedRows(), [this](int row, CXmlDocument& xml) {
        const CSetupFileData* e = m_rows[row].entry;
        return e && e->WriteXml(xml) != 0;
    });
}

bool CDesignViewModel::OnCopy(IClipboard& clip) const {
    const std::string text = CopySelectedToText();
    // With nothing to copy the clipboard is not written, so its former contents stay.
    return !text.empty() && CopyTextToClipboard(clip, text, true);
}

void CDesignViewModel::OnCut(IClipboard& clip) {
    OnCopy(clip);
    if (GetSelectedCount() > 0) DeleteSelected();
}

// Looks for the root tag near the start alone, so a large foreign text is turned down without
// being parsed. Case is ignored, and the closing bracket must follow the name directly.
bool CDesignViewModel::IsCopiedFilesText(const std::string& text) {
    const std::string head = qv::platform::ToUpperAscii(text.substr(0, kXmlRootSearchLength));
    return head.find("<" + qv::platform::ToUpperAscii(kClipboardRoot) + ">") != std::string::npos;
}

// Tells text of another kind apart from text that carries the right root but could not be pasted,
// so the caller can word its message accordingly.
CDesignViewModel::PasteResult CDesignViewModel::PasteText(const std::string& text) {
    if (!IsCopiedFilesText(text)) return PasteResult::NotCopiedFiles;
    return PasteFromText(text) ? PasteResult::Pasted : PasteResult::Damaged;
}

// The same test as IsCopiedFilesText, on the clipboard's first characters.
bool CDesignViewModel::CanPaste(IClipboard& clip) const { return ClipboardHasXmlRoot(clip, kClipboardRoot); }

void CDesignViewModel::OnPaste(IClipboard& clip) { PasteText(GetClipboardText(clip)); }

bool CDesignViewModel::PasteFromText(const std::string& text) {
    CPatchVersion* version = GetVersion();
    if (!version) return false;
    CXmlDocument xml;
    // Nothing has been changed up to here, so text that cannot be parsed leaves the list and its
    // selection as they were.
    if (!xml.SetDocument(text) || !xml.FindElement(kClipboardRoot)) return false;
    RebuildGroups();  // builds the design-time constants the names are expanded with
    // The constants the pasted files are read with, made once for all.
    CDesignDoc::FileRefresh refresh;
    m_doc.PrepareFileRefresh(refresh, m_versionName);
    GetServices().ShowWaitCursor(true);
    // Each pasted row is selected alone: the rows before the first pasted
    // one, then each pasted one, lose their selection as the next comes.
    bool first = true;
    int lastRow = -1;
    qv::platform::ScopedHostPathCache folders;
    while (xml.FindChildElement("FileData")) {
        auto entry = std::make_unique<CSetupFileData>();
        // An element that gives no name is nothing a list can show.
        if (!entry->ReadXml(xml) || entry->FileName.empty()) continue;
        if (first) DeselectAll();
        else if (lastRow >= 0) m_rows[lastRow].selected = false;
        first = false;
        // Done before the entry joins Files, so the name is checked against the others and not
        // against itself. It relies on the constants built by RebuildGroups above.
        MakeNameUnique(*entry);
        entry->RTSource = "Archive";
        CSetupFileData* added = entry.get();
        version->Files.push_back(std::move(entry));
        lastRow = InsertFileItem(added, false, true);
        // An entry hidden by the filter has no row and is not refreshed here, but it is in the
        // version all the same.
        if (lastRow >= 0) added->Missing = m_doc.RefreshFileEntry(added, refresh) ? 0 : 1;
    }
    GetServices().ShowWaitCursor(false);
    // Only new entries: the others stay as they were.
    const std::vector<const CSetupFileData*> none;
    CheckpointAndModify(&none);
    return true;
}

void CDesignViewModel::MakePastedNameUnique(CSetupFileData& entry) {
    m_doc.BuildDesignTimeConstants();
    MakeNameUnique(entry);
}

// Numbers the name until the groups accept the path: if "a.txt" is taken, "a.txt[1]" is tried,
// then "a.txt[2]". The number is put on the original name each time, so suffixes do not pile up.
// The constants must have been built before; MakePastedNameUnique is the way in for callers that
// have not done so.
void CDesignViewModel::MakeNameUnique(CSetupFileData& entry) {
    const std::string folder = StripTrailingBackslashes(m_doc.DesignTimeConstants.Expand(entry.Source));
    std::string name = entry.FileName;
    std::string candidate = folder + "\\" + m_doc.DesignTimeConstants.Expand(name);
    std::string dest, rtSource;
    for (int n = 1; GetDefaultsForNewFile(candidate, dest, rtSource); ++n) {
        name = entry.FileName + "[" + std::to_string(n) + "]";
        candidate = folder + "\\" + m_doc.DesignTimeConstants.Expand(name);
    }
    // FileName keeps its variables unexpanded, while FullName is the expanded path that was just
    // found to be free.
    entry.FileName = name;
    entry.FullName = candidate;
}
