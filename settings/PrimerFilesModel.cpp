/*
 * Keeps the primer file list and its report rows parallel through adding, editing, pasting and
 * removing. Rows hold pointers to the list's entries, so an entry and its row have to be inserted
 * or removed together and at the same position. Open sets the first snapshot, and a completed
 * change adds another for undo. The clipboard carries entries as XML under a root element of their
 * own, which is how foreign text is told apart.
 */
#include "settings/PrimerFilesModel.h"

#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

using qv::platform::GetServices;
using qv::platform::PromptButtons;
using qv::platform::PromptIcon;

// The list belongs to the caller and is edited in place, so it must outlive the model and its
// adapter.
CPrimerFilesModel::CPrimerFilesModel(CPrimerFileList& files) : m_files(&files), m_adapter(files) {
    ItemList = &m_adapter;
    ProfileSection = kColumnSettings;
    ColumnNames = {"Filename", "Build Configurations", "Delete On Exit"};
    ColumnWidths = {232, 149, 133};
}

void CPrimerFilesModel::Open() {
    InitColumns();
    RebuildItems();
    ClearRedo();
    ClearUndo();
    TakeSnapshot();
}

std::string CPrimerFilesModel::GetItemText(CArchivable* object, int column, const std::string&) {
    const auto* file = dynamic_cast<const CPrimerFile*>(object);
    if (!file) return {};
    switch (column) {
    case 0: return file->SourcePath;
    // Two configurations named Debug and Release appear as "Debug,Release".
    case 1: return JoinStringList(file->BuildConfigs, ",");
    case 2: return file->DeleteOnExit ? "True" : "False";
    default: return {};
    }
}

std::string CPrimerFilesModel::FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('\\');
    // "C:\Files\Setup.exe" gives "Setup.exe", and a path that ends in a backslash gives an empty
    // string. A forward slash does not separate, so "Files/Setup.exe" comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int CPrimerFilesModel::FindRowByFileName(int start, const std::string& name) const {
    // A start past the last row skips the loop and gives -1, so a caller can continue from the row
    // after a match without checking the range.
    for (int row = start < 0 ? 0 : start; row < Rows().GetCount(); ++row) {
        const auto* file = dynamic_cast<const CPrimerFile*>(Rows().GetItemData(row));
        if (file && qv::platform::EqualsNoCase(FileNamePart(file->SourcePath), name)) return row;
    }
    return -1;
}

// Compares the pointer rather than the name, because two entries may share a file name. A null
// entry finds nothing.
int CPrimerFilesModel::FindRowOfEntry(int start, const CPrimerFile* entry) const {
    for (int row = start < 0 ? 0 : start; row < Rows().GetCount(); ++row)
        if (entry && Rows().GetItemData(row) == entry) return row;
    return -1;
}

PrimerFileValues CPrimerFilesModel::ValuesOf(const CPrimerFile& entry) {
    return PrimerFileValues{entry.SourcePath, entry.DeleteOnExit, entry.BuildConfigs};
}

namespace {
void Assign(CPrimerFile& entry, const PrimerFileValues& values) {
    entry.SourcePath = values.SourcePath;
    entry.DeleteOnExit = values.DeleteOnExit;
    entry.BuildConfigs = values.BuildConfigs;
}
} // namespace

int CPrimerFilesModel::Add(const PrimerFileValues& values, CPrimerFile* replace) {
    int row = -1;
    // A replace entry that is no longer in the list is treated as none given, and the values go
    // into a new entry instead.
    if (replace && m_adapter.IndexOf(replace) >= 0) {
        Assign(*replace, values);
        row = FindRowByFileName(0, FileNamePart(values.SourcePath));
        if (row < 0) row = 0;
    } else {
        auto entry = std::make_unique<CPrimerFile>();
        Assign(*entry, values);
        // The pointer is kept before ownership moves into the list, as the row needs it
        // afterwards.
        CPrimerFile* added = entry.get();
        m_files->push_back(std::move(entry));
        row = Rows().InsertRow(Rows().GetCount(), added);
    }
    DeselectAll();
    Rows().SelectAndFocus(row);
    Rows().EnsureVisible(row);
    TakeSnapshot();
    return row;
}

CPrimerFile* CPrimerFilesModel::GetEditTarget() const { return dynamic_cast<CPrimerFile*>(GetSingleSelection()); }

bool CPrimerFilesModel::Edit(const PrimerFileValues& values, CPrimerFile* replace) {
    CPrimerFile* entry = GetEditTarget();
    if (!entry) return false;
    Assign(*entry, values);
    // Replacing the entry with itself must not count here, or the entry just edited would be
    // removed.
    if (replace && replace != entry && m_adapter.IndexOf(replace) >= 0) {
        const int row = FindRowOfEntry(0, replace);
        // The row goes before its entry leaves the list, so no row is left pointing at an entry
        // that is gone.
        if (row >= 0) Rows().DeleteRow(row);
        m_adapter.RemoveObject(replace);
    }
    TakeSnapshot();
    RebuildItems();
    // Removing a replaced entry can shift the edited one: editing row 3 while replacing row 1
    // leaves it at row 2. The row is therefore looked up again by pointer.
    const int row = FindRowOfEntry(0, entry);
    if (row >= 0) Rows().SelectAndFocus(row);
    return true;
}

int CPrimerFilesModel::RemoveSelected() {
    const int deleted = DeleteSelectedItems();
    // Nothing deleted means no snapshot, which avoids an undo step that changes nothing.
    if (deleted > 0) TakeSnapshot();
    return deleted;
}

std::string CPrimerFilesModel::CopySelectedToText() const {
    return RowsToXmlText(kClipboardRoot, Rows().GetSelectedRows(), [this](int row, CXmlDocument& xml) {
        const auto* file = dynamic_cast<const CPrimerFile*>(Rows().GetItemData(row));
        return file && file->WriteXml(xml);
    });
}

bool CPrimerFilesModel::Copy(IClipboard& clip) const {
    const std::string text = CopySelectedToText();
    // Without selected entries the text is empty, and the clipboard keeps what it had.
    return !text.empty() && CopyTextToClipboard(clip, text, true);
}

int CPrimerFilesModel::Cut(IClipboard& clip) {
    Copy(clip);
    return Rows().GetSelectedCount() > 0 ? RemoveSelected() : 0;
}

int CPrimerFilesModel::PasteFromText(const std::string& text) {
    CXmlDocument xml;
    // Text that does not parse or has another root is turned away before the selection is touched.
    if (!xml.SetDocument(text) || !xml.FindElement(kClipboardRoot)) return 0;
    GetServices().ShowWaitCursor(true);
    // The position depends on the selected row, so it has to be read before the selection is
    // cleared.
    int index = GetInsertIndex();
    DeselectAll();
    int pasted = 0;
    while (xml.FindChildElement("PrimerFile")) {
        auto entry = std::make_unique<CPrimerFile>();
        // A skipped entry is freed by its unique_ptr and leaves index alone, so the pasted rows
        // have no gaps.
        if (!entry->ReadXml(xml) || entry->SourcePath.empty()) continue;
        CPrimerFile* added = entry.get();
        // The position is held to the end of the list, and the row below uses the same corrected
        // index.
        if (index >= static_cast<int>(m_files->size())) {
            index = static_cast<int>(m_files->size());
            m_files->push_back(std::move(entry));
        } else {
            m_files->insert(m_files->begin() + index, std::move(entry));
        }
        const int row = Rows().InsertRow(index, added);
        Rows().SetSelected(row, true);
        // Moving on keeps the pasted order: two entries pasted at row 2 land in rows 2 and 3, and
        // the old row 2 becomes row 4.
        ++index;
        ++pasted;
    }
    if (pasted > 0) {
        Rows().EnsureVisible(index - 1);
        // One snapshot covers the whole paste, so a single undo step takes it back.
        TakeSnapshot();
    }
    GetServices().ShowWaitCursor(false);
    return pasted;
}

int CPrimerFilesModel::Paste(IClipboard& clip) {
    if (!CanPaste(clip)) return 0;
    return PasteFromText(GetClipboardText(clip));
}

bool CPrimerFilesModel::UndoStep() {
    if (!CanUndo()) return false;
    const bool done = Undo();
    RebuildItems();
    return done;
}

bool CPrimerFilesModel::RedoStep() {
    if (!CanRedo()) return false;
    const bool done = Redo();
    RebuildItems();
    return done;
}

bool CPrimerFilesModel::CheckLeave() {
    DeselectAll();
    const int count = Rows().GetCount();
    for (int row = 0; row < count; ++row) {
        const auto* file = dynamic_cast<const CPrimerFile*>(Rows().GetItemData(row));
        if (!file) continue;
        const std::string name = FileNamePart(file->SourcePath);
        bool duplicate = false;
        // Searching from the next row is enough, since earlier rows were already compared with
        // this one. With a.exe, b.exe and A.EXE, row 0 finds row 2, and both end up selected.
        for (int later = FindRowByFileName(row + 1, name); later >= 0; later = FindRowByFileName(later + 1, name)) {
            Rows().SetSelected(later, true);
            duplicate = true;
        }
        if (!duplicate) continue;
        Rows().SetSelected(row, true);
        qv::platform::ShowPrompt("There is more than one file named '" + name +
                                     "' in this list.\r\n\r\nPlease correct the selected items.",
                                 "Duplicate Filenames Are Not Allowed", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    return true;
}
