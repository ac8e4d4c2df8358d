/*
 * Presents the include scripts as rows and carries out the edits made to them: adding, changing,
 * removing, copying, pasting and the search for duplicates. Rows refer to records that the list
 * owns, so an edit has to change both and keep them in the same order. Editing methods take a
 * snapshot once the records are changed, which serves undo and redo; StartHistory takes the first
 * one. File names are compared without regard to case throughout.
 */
#include "scripting/IncludeScriptListModel.h"

#include "controls/ListHelpers.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SessionVarManager.h"

namespace pf = qv::platform;

CIncludeScriptListModel::CIncludeScriptListModel(CGlobalIncludeScriptList* list) : m_list(list) {
    ColumnNames = {kFilenameHeading, kConfigsHeading};
    ColumnWidths = {406, 108, 0};
    ProfileSection = kProfileSection;
    // A null list is allowed: no adapter is made, and AddRecord and PasteFromText give up at once
    // with -1 and 0.
    if (m_list) {
        m_adapter = std::make_unique<CObjectListAdapter<CGlobalIncludeLuaFile>>(m_list->Files);
        ItemList = m_adapter.get();
    }
}

// Chooses the value by heading text, so the column number is ignored and an unknown heading gives
// an empty cell. The configurations Debug and Release show as Debug,Release.
std::string CIncludeScriptListModel::GetItemText(CArchivable* object, int, const std::string& heading) {
    const auto* record = dynamic_cast<CGlobalIncludeLuaFile*>(object);
    if (!record) return {};
    if (heading == kFilenameHeading) return record->Filename;
    if (heading == kConfigsHeading) return JoinStringList(record->BuildConfigs, ",");
    return {};
}

void CIncludeScriptListModel::OnListChanged() {
    if (onListChanged) onListChanged();
}

void CIncludeScriptListModel::OnItemDoubleClicked(int row, CArchivable* object) {
    if (onItemDoubleClicked) onItemDoubleClicked(row, object);
}

// Null for a row whose data is missing or of another class, which is why callers test the result.
CGlobalIncludeLuaFile* CIncludeScriptListModel::RecordAt(int row) const {
    return dynamic_cast<CGlobalIncludeLuaFile*>(Rows().GetItemData(row));
}

// A negative start means row 0 and a start past the end gives -1, so a caller can go on from the
// last hit plus one, as CheckDuplicates does.
int CIncludeScriptListModel::FindByFilename(const std::string& name, int first) const {
    for (int row = first < 0 ? 0 : first; row < Rows().GetCount(); ++row)
        if (const auto* r = RecordAt(row); r && pf::EqualsNoCase(r->Filename, name)) return row;
    return -1;
}

int CIncludeScriptListModel::FindItem(const CArchivable* record, int first) const {
    for (int row = first < 0 ? 0 : first; row < Rows().GetCount(); ++row)
        if (Rows().GetItemData(row) == record) return row;
    return -1;
}

int CIncludeScriptListModel::CountByFilename(const std::string& name, int first) const {
    int count = 0;
    for (int row = first < 0 ? 0 : first; row < Rows().GetCount(); ++row)
        if (const auto* r = RecordAt(row); r && pf::EqualsNoCase(r->Filename, name)) ++count;
    return count;
}

CIncludeScriptListModel::Buttons CIncludeScriptListModel::GetButtons() const {
    const CListRows& rows = Rows();
    const int selected = rows.GetSelectedCount();
    Buttons b;
    b.remove = b.editScripts = selected > 0;
    b.edit = selected == 1;
    if (selected == 1 && rows.GetCount() >= 2) {
        // The focused selected row; the selected one when the focus is
        // elsewhere.
        int row = rows.GetFirstSelected();
        for (int r = 0; r < rows.GetCount(); ++r)
            if (rows.IsFocused(r) && rows.IsSelected(r)) row = r;
        // With three rows, row 0 can only go down, row 2 only up, and row 1 both ways.
        b.up = row > 0;
        b.down = row < rows.GetCount() - 1;
    }
    return b;
}

CIncludeScriptListModel::MenuStates CIncludeScriptListModel::GetMenuStates(bool clipboardHasRecords) const {
    const Buttons b = GetButtons();
    const int selected = Rows().GetSelectedCount();
    MenuStates m;
    m.undo = CanUndo();
    m.redo = CanRedo();
    m.cut = m.copy = m.remove = selected > 0;
    m.paste = clipboardHasRecords && m_list;
    m.selectAll = selected < Rows().GetCount();
    m.deselectAll = selected > 0;
    m.up = b.up;
    m.down = b.down;
    m.properties = b.edit;
    return m;
}

// Sets the state from which later edits are recorded, so it belongs before the first edit.
void CIncludeScriptListModel::StartHistory() {
    RebuildItems();
    ClearRedo();
    TakeSnapshot();
}

int CIncludeScriptListModel::AddRecord(const std::string& filename, const ConfigNameSet& configs,
                                       CGlobalIncludeLuaFile* reuse) {
    if (!m_list) return -1;
    CGlobalIncludeLuaFile* record = reuse;
    int row;
    if (!record) {
        m_list->Files.push_back(std::make_unique<CGlobalIncludeLuaFile>());
        record = m_list->Files.back().get();
    }
    // This also clears the mark on a reused record, so ConfirmRemoval no longer asks about it.
    record->QXReq = 0;
    record->Filename = filename;
    record->BuildConfigs = configs;
    if (reuse) {
        // A reused record gets no new row; the first row bearing the name is selected instead, or
        // row 0 when none does.
        row = FindByFilename(filename, 0);
        if (row < 0) row = 0;
    } else {
        row = Rows().GetCount();
        InsertItemRow(record, row);
    }
    DeselectAll();
    Rows().SelectAndFocus(row);
    Rows().EnsureVisible(row);
    TakeSnapshot();
    return row;
}

void CIncludeScriptListModel::ApplyProperties(CGlobalIncludeLuaFile* record, const std::string& filename,
                                              const ConfigNameSet& configs, CGlobalIncludeLuaFile* replaced) {
    if (!record) return;
    record->Filename = filename;
    record->BuildConfigs = configs;
    if (replaced && replaced != record) {
        // Looked up before the deletion, while the pointer still names a live record; the row is
        // then removed by its number.
        const int row = FindItem(replaced, 0);
        DeleteItemObject(replaced);
        if (row >= 0) Rows().DeleteRow(row);
    }
    TakeSnapshot();
    RebuildItems();
    if (const int row = FindItem(record, 0); row >= 0) Rows().SelectAndFocus(row);
}

// Asks about each selected record that has QXReq set and whose name no other row shares. Any
// answer but Yes ends the questions, and RemoveSelected then deletes nothing at all, not even the
// rows already confirmed.
bool CIncludeScriptListModel::ConfirmRemoval() const {
    for (int row : Rows().GetSelectedRows()) {
        const CGlobalIncludeLuaFile* r = RecordAt(row);
        if (!r || !r->QXReq || CountByFilename(r->Filename, 0) != 1) continue;
        const std::string text = "The file '" + r->Filename +
                                 "'\r\nis an automatically included file which should usually not be removed from "
                                 "your project.\r\nRemoving this file may cause your setup to not function "
                                 "properly.\r\n\r\nAre you sure that you want to remove it from your project?";
        if (pf::ShowPrompt(text, "Confirm", pf::PromptButtons::YesNo, pf::PromptIcon::Question, pf::kIdNo) !=
            pf::kIdYes)
            return false;
    }
    return true;
}

int CIncludeScriptListModel::RemoveSelected() {
    if (!ConfirmRemoval()) return 0;
    const int removed = DeleteSelectedItems();
    if (removed > 0) TakeSnapshot();
    return removed;
}

// Uses the same root element that PasteFromText looks for, so text copied here can be pasted back.
std::string CIncludeScriptListModel::CopySelectedToText() const {
    return RowsToXmlText(kClipboardRoot, Rows().GetSelectedRows(), [this](int row, CXmlDocument& xml) {
        const CGlobalIncludeLuaFile* r = RecordAt(row);
        return r && r->WriteXml(xml) != 0;
    });
}

int CIncludeScriptListModel::PasteFromText(const std::string& text) {
    if (!m_list) return 0;
    CXmlDocument xml;
    if (!xml.SetDocument(text) || !xml.FindElement(kClipboardRoot)) return 0;
    int position = GetInsertIndex();
    DeselectAll();
    pf::GetServices().ShowWaitCursor(true);
    int pasted = 0;
    while (xml.FindChildElement("GlobalIncludeScriptFile")) {
        auto record = std::make_unique<CGlobalIncludeLuaFile>();
        if (!record->ReadXml(xml)) continue;
        // The address is taken first because the move below empties record, while the new row
        // still needs it.
        CGlobalIncludeLuaFile* added = record.get();
        auto& files = m_list->Files;
        // The rows follow the list's order, so the row position is the
        // list position.
        if (position >= static_cast<int>(files.size()))
            files.push_back(std::move(record));
        else
            files.insert(files.begin() + (position < 0 ? 0 : position), std::move(record));
        InsertItemRow(added, position);
        Rows().SelectAndFocus(position);
        // Moving on keeps the records in the order of the text: two pasted at 3 land at 3 and 4. A
        // record that cannot be read does not advance the position.
        ++position;
        Rows().EnsureVisible(position < Rows().GetCount() ? position : Rows().GetCount() - 1);
        // Taken inside the loop, so each pasted record is a separate step in the history.
        TakeSnapshot();
        ++pasted;
    }
    pf::GetServices().ShowWaitCursor(false);
    return pasted;
}

// Variables are expanded in the returned texts only; the records keep their names as written.
std::vector<std::string> CIncludeScriptListModel::EditScriptArguments(const CSessionVarManager& constants) const {
    std::vector<std::string> args;
    for (int row : Rows().GetSelectedRows())
        if (const CGlobalIncludeLuaFile* r = RecordAt(row)) args.push_back(constants.Expand(r->Filename));
    return args;
}

// Reports only the first repeated name and leaves its rows selected. For a.lua, b.lua, A.lua the
// search from row 1 finds row 2, so rows 0 and 2 end up selected. Another repeated name is
// reported by a later call, once this one is corrected.
bool CIncludeScriptListModel::CheckDuplicates() {
    DeselectAll();
    CListRows& rows = Rows();
    for (int i = 0; i < rows.GetCount(); ++i) {
        const CGlobalIncludeLuaFile* r = RecordAt(i);
        if (!r) continue;
        bool any = false;
        for (int j = FindByFilename(r->Filename, i + 1); j >= 0; j = FindByFilename(r->Filename, j + 1)) {
            rows.SetSelected(j, true);
            any = true;
        }
        if (!any) continue;
        rows.SetSelected(i, true);
        pf::ShowPrompt("The file '" + r->Filename +
                           "'\r\nappears more than once in the list.\r\n\r\nPlease correct the selected items.",
                       "Duplicates Are Not Allowed", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        return false;
    }
    return true;
}

// Skips the edited record by address, so a name left unchanged does not clash with itself. With a
// null edited, every record in the list is compared.
CGlobalIncludeLuaFile* FindOtherIncludeByFilename(const CGlobalIncludeScriptList* list,
                                                  const CGlobalIncludeLuaFile* edited, const std::string& filename) {
    if (!list) return nullptr;
    for (const auto& r : list->Files)
        if (r && r.get() != edited && pf::EqualsNoCase(r->Filename, filename)) return r.get();
    return nullptr;
}
