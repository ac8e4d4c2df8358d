/*
 * Keeps the versions of a patch behind an editable list, and the fields of the dialog that adds or
 * edits one. The version objects are owned by m_versions while the list rows hold bare pointers to
 * them, so both must keep the same order. A successful edit ends in Snapshot, which records a
 * state for UndoRows and RedoRows; these rebuild the rows afterwards. The dialog model copies a
 * row in through BeginEdit, tests its fields in Check and builds a row with MakeRow, the form that
 * AddRow and EditSelected take.
 */
#include "settings/VersionListModel.h"

#include "controls/ListHelpers.h"
#include "core/XmlDocument.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <cstdio>

using qv::platform::GetServices;
using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::StripTrailingBackslashes;

namespace {

// Comparing directly avoids std::isdigit, whose behaviour is undefined for negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text counted up by one, keeping at least its width: "09" gives "10",
// "9" gives "10", "007" gives "008".
std::string CountUp(const std::string& digits) {
    std::string out = digits;
    size_t i = out.size();
    while (i > 0) {
        --i;
        if (out[i] != '9') {
            ++out[i];
            return out;
        }
        // A nine becomes zero and the carry moves left: "199" turns into "190", then "100", then
        // "200".
        out[i] = '0';
    }
    // Reached when there were only nines: "99" has become "00" and grows to "100". Counting in
    // text cannot overflow, however long the number is.
    return "1" + out;
}

std::string TrimLeadingBackslashes(const std::string& text) {
    const size_t first = text.find_first_not_of('\\');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The colon counts as a separator too, so "C:app.exe" gives "app.exe". A path ending in a
// separator gives an empty name.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Ask(const std::string& text, PromptButtons buttons, PromptIcon icon, int defaultAnswer) {
    qv::platform::PromptRequest request;
    request.text = text;
    request.caption = "Notice";
    request.buttons = buttons;
    request.icon = icon;
    request.defaultAnswer = defaultAnswer;
    request.ownedByMainWindow = true;
    return GetServices().Ask(request);
}

} // namespace

// A file below the folder wins: "C:\v1\" and "\bin\app.exe" give "C:\v1\bin\app.exe" if that file
// exists. Otherwise the key file comes back unchanged, which is how a full path gets through, as
// joining it to the folder names no file.
std::string ResolveVersionKeyFile(const std::string& folder, const std::string& keyFile) {
    const std::string below = StripTrailingBackslashes(folder) + "\\" + TrimLeadingBackslashes(keyFile);
    return qv::platform::IsExistingFile(below) ? below : keyFile;
}

// ---------------------------------------------------------------- the list

CVersionListModel::CVersionListModel() {
    ItemList = &m_adapter;
    // GetItemText compares its heading with these same texts, so a column renamed here must be
    // renamed there as well.
    ColumnNames = {"Version", "Source Folder", "Key File"};
    ColumnWidths = {kColumnWidth, kColumnWidth, kColumnWidth};
    ProfileSection = kProfileSection;
}

// The rows are emptied while the objects they point to still exist; the members are destroyed only
// after this body.
CVersionListModel::~CVersionListModel() { Rows().DeleteAll(); }

void CVersionListModel::Initialize() {
    InitColumns();
    RebuildItems();
    // The old history is dropped before the snapshot, so that the rows present now become the
    // first recorded state.
    ClearUndo();
    TakeSnapshot();
}

CVersionListObject* CVersionListModel::GetRow(int row) const {
    return row >= 0 && static_cast<size_t>(row) < m_versions.size() ? m_versions[row].get() : nullptr;
}

// The cell is chosen by heading, not by column number. A null object or one of another type gives
// empty text.
std::string CVersionListModel::GetItemText(CArchivable* object, int, const std::string& heading) {
    const auto* row = dynamic_cast<const CVersionListObject*>(object);
    if (!row) return {};
    if (heading == "Version") return row->VersionName;
    if (heading == "Source Folder") return row->BaseDirectory;
    if (heading == "Key File") return row->KeyFile;
    return {};
}

void CVersionListModel::Snapshot() { TakeSnapshot(); }

// A free name comes back unchanged. Otherwise its trailing number is counted up until the name is
// free: with "1.0" and "1.1" in the list, "1.0" gives "1.2". Names are compared exactly, including
// letter case.
std::string CVersionListModel::NextVersionName(const std::string& proposed) const {
    std::string name = proposed;
    if (name.empty() && !m_versions.empty()) name = m_versions.back()->VersionName;
    if (name.empty()) name = "1.0";
    auto used = [this](const std::string& candidate) {
        return std::any_of(m_versions.begin(), m_versions.end(),
                           [&](const auto& row) { return row && row->VersionName == candidate; });
    };
    if (!used(name)) return name;

    // Moves back to the first trailing digit, so "1.09" splits into "1." and "09"; start stays at
    // the end when there is none.
    size_t start = name.size();
    while (start > 0 && IsDigit(name[start - 1])) --start;
    std::string prefix, digits;
    if (start == name.size()) {
        // No number to count: "name 1" is tried like any other candidate.
        prefix = name + " ";
        digits = "1";
        // The loop below counts before it tests, so "Beta 1" has to be tried here or it would be
        // passed over for "Beta 2".
        if (!used(prefix + digits)) return prefix + digits;
    } else {
        prefix = name.substr(0, start);
        digits = name.substr(start);
    }
    // Every step lengthens or raises the number, so the walk ends after at
    // most one step more than there are rows.
    do {
        digits = CountUp(digits);
    } while (used(prefix + digits));
    return prefix + digits;
}

// The last row holds its own name, so the proposal is a later one: "2.9" leads to "2.10", not
// "3.0".
std::string CVersionListModel::ProposedAddName() const {
    return NextVersionName(m_versions.empty() ? std::string("1.0") : m_versions.back()->VersionName);
}

void CVersionListModel::AddRow(const CVersionListObject& row) {
    auto added = std::make_unique<CVersionListObject>(row);
    // The bare pointer is taken before the move leaves added empty.
    CVersionListObject* object = added.get();
    m_versions.push_back(std::move(added));
    // The row count as index puts the row last, matching push_back.
    InsertItemRow(object, Rows().GetCount());
    Snapshot();
}

// The object is overwritten in place, so its address, and with it the pointer in the list row,
// stays valid. Without a single selected version nothing changes and no undo state is recorded.
bool CVersionListModel::EditSelected(const CVersionListObject& fields) {
    auto* row = dynamic_cast<CVersionListObject*>(GetSingleSelection());
    if (!row) return false;
    *row = fields;
    Snapshot();
    return true;
}

int CVersionListModel::RemoveSelected() {
    const int removed = DeleteSelectedItems();
    // Removing nothing must not leave an undo step that changes nothing.
    if (removed > 0) Snapshot();
    return removed;
}

bool CVersionListModel::MoveUp() {
    if (!MoveSelectedItemUp()) return false;
    Snapshot();
    return true;
}

bool CVersionListModel::MoveDown() {
    if (!MoveSelectedItemDown()) return false;
    Snapshot();
    return true;
}

std::string CVersionListModel::CopyText() const {
    CXmlDocument doc;
    doc.SetDocument(nullptr);
    doc.AddElement(kClipboardRoot);
    int written = 0;
    for (int row : Rows().GetSelectedRows())
        if (const auto* object = dynamic_cast<const CVersionListObject*>(Rows().GetItemData(row)))
            if (object->WriteXml(doc)) ++written;
    // With no row written the result is empty text instead of a bare root element, which Copy
    // takes as nothing to copy.
    return written ? doc.GetDocument() : std::string();
}

bool CVersionListModel::Copy(IClipboard& clip) const {
    const std::string text = CopyText();
    return !text.empty() && CopyTextToClipboard(clip, text, true);
}

void CVersionListModel::Cut(IClipboard& clip) {
    // Copying has to come first, because RemoveSelected takes away the rows that CopyText reads.
    Copy(clip);
    if (Rows().GetSelectedCount() > 0) RemoveSelected();
}

// Inserts the versions found in the text as one block, selects them and returns their number; text
// that does not parse or lacks the expected root gives 0 and leaves the list alone.
int CVersionListModel::PasteText(const std::string& text) {
    CXmlDocument doc;
    if (!doc.SetDocument(text) || !doc.FindElement(kClipboardRoot)) return 0;
    int insert = GetInsertIndex();
    DeselectAll();
    int pasted = 0;
    while (doc.FindChildElement(CVersionListObject::kElementName)) {
        auto row = std::make_unique<CVersionListObject>();
        // An element that cannot be read is skipped and the others still come in.
        if (!row->ReadXml(doc)) continue;
        // Each row joins m_versions before the next is named, so copies within the text are told
        // apart too: two rows "1.0" pasted beside an existing "1.0" become "1.1" and "1.2".
        row->VersionName = NextVersionName(row->VersionName);
        CVersionListObject* object = row.get();
        const size_t at = std::min(static_cast<size_t>(insert), m_versions.size());
        m_versions.insert(m_versions.begin() + static_cast<long>(at), std::move(row));
        Rows().InsertRow(insert, object);
        Rows().SelectAndFocus(insert);
        ++insert;
        ++pasted;
    }
    if (pasted == 0) return 0;
    // insert now stands one past the last pasted row. After pasting at the end of the list it
    // equals the row count, hence the limit to the last row.
    Rows().EnsureVisible(std::min(insert, Rows().GetCount() - 1));
    // One snapshot covers the whole paste, so a single undo step takes back all its rows.
    Snapshot();
    return pasted;
}

bool CVersionListModel::CanPaste(IClipboard& clip) const { return ClipboardHasXmlRoot(clip, kClipboardRoot); }

int CVersionListModel::Paste(IClipboard& clip) {
    if (!CanPaste(clip)) return 0;
    // No return may be put between the two cursor calls, or the wait cursor would stay on.
    GetServices().ShowWaitCursor(true);
    const int pasted = PasteText(GetClipboardText(clip));
    GetServices().ShowWaitCursor(false);
    return pasted;
}

bool CVersionListModel::UndoRows() {
    if (!CanUndo()) return false;
    const bool done = Undo();
    // Rebuilding happens whatever Undo answers, so the visible rows follow the versions as they
    // now stand.
    RebuildItems();
    return done;
}

bool CVersionListModel::RedoRows() {
    if (!CanRedo()) return false;
    const bool done = Redo();
    RebuildItems();
    return done;
}

CVersionListModel::CommandStates CVersionListModel::GetCommandStates(IClipboard* clip) const {
    CommandStates s;
    const CListRows& rows = Rows();
    const int selected = rows.GetSelectedCount();
    const int count = rows.GetCount();
    const int first = rows.GetFirstSelected();
    s.remove = s.cut = s.copy = s.deselectAll = selected > 0;
    s.properties = selected == 1;
    s.moveUp = selected == 1 && count >= 2 && first > 0;
    // With three rows and the last selected, first is 2 and 2 < 2 fails, so only moving up is
    // offered.
    s.moveDown = selected == 1 && count >= 2 && first < count - 1;
    // False for an empty list as well as for one that is fully selected.
    s.selectAll = selected < count;
    s.paste = clip && CanPaste(*clip);
    s.undo = CanUndo();
    s.redo = CanRedo();
    return s;
}

// True lets the wizard go on. An empty list goes on only if the user answers Yes; two versions
// sharing a source folder, letter case ignored, bring a warning and false.
bool CVersionListModel::CheckBeforeNext() const {
    if (m_versions.empty()) {
        return Ask("You have not defined any versions for your patch.\r\n"
                   "Do you want to skip this step and add your versions and files later?",
                   PromptButtons::YesNo, PromptIcon::Question, qv::platform::kIdYes) == qv::platform::kIdYes;
    }
    for (size_t i = 0; i < m_versions.size(); ++i) {
        for (size_t j = 0; j < m_versions.size(); ++j) {
            if (i == j) continue;
            if (!qv::platform::EqualsNoCase(m_versions[i]->BaseDirectory, m_versions[j]->BaseDirectory)) continue;
            const std::string text = "The following versions use the same source folder:\r\n\r\n" +
                                     m_versions[j]->VersionName + "\r\n" + m_versions[i]->VersionName +
                                     "\r\n\r\n(Source folder is: \"" + m_versions[j]->BaseDirectory +
                                     "\")\r\n\r\nThis will not create a proper patch for your software.";
            // Only the first pair found is reported. If rows 0 and 2 share a folder, i is 0 and j
            // is 2, so the later version is named first.
            Ask(text, PromptButtons::Ok, PromptIcon::Warning, qv::platform::kIdOk);
            return false;
        }
    }
    return true;
}

// "C:\v1\App.exe" and "D:\v2\app.exe" give "App.exe", the spelling met first; one differing name
// ends the search with an empty proposal.
std::string CVersionListModel::ProposeCommonKeyFileName() const {
    std::string candidate;
    bool held = false;
    for (const auto& row : m_versions) {
        if (!row) continue;
        const std::string name = FileNamePart(row->KeyFile);
        if (!held) {
            if (name.empty()) continue;
            candidate = name;
            held = true;
        } else if (!qv::platform::EqualsNoCase(name, candidate)) {
            return {};
        }
    }
    return candidate;
}

// ---------------------------------------------------------------- properties

void CVersionPropertiesModel::BeginEdit(const CVersionListObject* row) {
    Editing = true;
    // The pointer is kept so that Check can tell this row from the others. The fields are copies,
    // so typing does not touch the row itself.
    EditedRow = row;
    if (!row) return;
    VersionName = row->VersionName;
    SourceFolder = row->BaseDirectory;
    KeyFile = row->KeyFile;
    Recursive = row->Recursive;
}

CVersionListObject CVersionPropertiesModel::MakeRow() const {
    CVersionListObject row;
    row.VersionName = VersionName;
    row.BaseDirectory = SourceFolder;
    row.KeyFile = KeyFile;
    row.Recursive = Recursive ? 1 : 0;
    return row;
}

// Returns the control id of the first field that fails, with its message, or 0 when all pass. The
// folder is tested before the key file because the key file may be given relative to it.
int CVersionPropertiesModel::Check(std::string& message) const {
    message.clear();
    if (VersionName.empty()) {
        message = "Version name cannot be empty.";
        return kNameEdit;
    }
    if (Owner) {
        for (const auto& row : Owner->Versions()) {
            if (!row || row->VersionName != VersionName) continue;
            // The edited row is recognised by address, so keeping its name is allowed while the
            // same name in another row is still refused.
            if (Editing && row.get() == EditedRow) continue;
            message = "Version name is not unique.";
            return kNameEdit;
        }
    }
    if (SourceFolder.empty()) {
        message = "Source folder cannot be empty.";
        return kFolderEdit;
    }
    if (!qv::platform::PathExists(SourceFolder)) {
        message = "Source folder does not exist.";
        return kFolderEdit;
    }
    if (KeyFile.empty()) {
        message = "Key file cannot be empty.";
        return kKeyFileEdit;
    }
    // The key file may be a path of its own or lie below the source folder, joined in the same way
    // as in ResolveVersionKeyFile.
    if (!qv::platform::IsExistingFile(KeyFile) &&
        !qv::platform::IsExistingFile(StripTrailingBackslashes(SourceFolder) + "\\" + TrimLeadingBackslashes(KeyFile))) {
        message = "Key file does not exist.";
        return kKeyFileEdit;
    }
    return 0;
}

bool CVersionPropertiesModel::OnOK(int* focus) const {
    std::string message;
    const int failed = Check(message);
    // Set on success too, where it becomes 0; a caller not interested in the focus may pass null.
    if (focus) *focus = failed;
    if (failed == 0) return true;
    qv::platform::PromptRequest request;
    request.text = message;
    request.caption = "Error";
    request.icon = PromptIcon::Error;
    request.ownedByMainWindow = true;
    GetServices().Ask(request);
    return false;
}

bool CVersionPropertiesModel::BrowseSourceFolder() {
    std::string start = LastFolderBrowsed.empty() ? SourceFolder : LastFolderBrowsed;
    // This happens before the picker opens, so the source folder is remembered even if the user
    // cancels.
    if (LastFolderBrowsed.empty()) LastFolderBrowsed = SourceFolder;
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Folder;
    request.title = "Select Folder";
    request.initialFolder = start;
    const qv::platform::PickerAnswer answer = GetServices().Pick(request);
    if (answer.cancelled) return false;
    SourceFolder = LastFolderBrowsed = answer.path;
    return true;
}

bool CVersionPropertiesModel::BrowseKeyFile() {
    qv::platform::PickerRequest request;
    request.kind = qv::platform::PickerKind::Open;
    request.filter = "All Files (*.*)|*.*||";
    request.initialFolder = SourceFolder;
    request.mustExist = true;
    const qv::platform::PickerAnswer answer = GetServices().Pick(request);
    if (answer.cancelled) return false;
    // The picked path is stored as it comes, not shortened to a path relative to the source
    // folder.
    KeyFile = answer.path;
    return true;
}
